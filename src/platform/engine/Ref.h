// A non-owning reference to a scene object or component that scene data wires up. It turns
// empty when its target is destroyed, so a stale reference is a null check, never a dangling
// pointer.
//
//   Ref<TextLabel> ProgressText;        // field set by scene data
//   if (ProgressText) ProgressText->text = "0";
#pragma once

#include <memory>

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T& target) : ptr(std::shared_ptr<T>(target.shared_from_this(), &target)) {}
    Ref(T* target) {
        if (target) {
            ptr = std::shared_ptr<T>(target->shared_from_this(), target);
        }
    }
    Ref(const std::shared_ptr<T>& target) : ptr(target) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : ptr(other.Weak()) {}

    // Null once the target is destroyed, even while the engine still holds it for the frame.
    T* Get() const {
        auto target = ptr.lock();
        if constexpr (requires(const T& t) { t.IsDestroyed(); }) {
            if (target && target->IsDestroyed()) {
                return nullptr;
            }
        }
        return target.get();
    }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    void Reset() { ptr.reset(); }

    const std::weak_ptr<T>& Weak() const { return ptr; }
    bool operator==(const Ref& other) const { return Get() == other.Get(); }
    bool operator==(const T* other) const { return Get() == other; }

private:
    std::weak_ptr<T> ptr;
};
