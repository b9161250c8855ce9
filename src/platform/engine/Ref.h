// References to scene objects and components that a component holds: Ref<T>, RefList<T>, and
// the events and callback slots of Event.h. Each holder enrols itself with the component whose
// storage it lies in while that component is constructed, so a clone remaps every one of them
// without a hand-kept list of fields.
//
//   Ref<TextLabel> ProgressText;        // field set by scene data
//   if (ProgressText) ProgressText->text = "0";
//   RefList<MatchMenuItem> MenuItems;   // a list of them, remapped as one holder
#pragma once

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <new>
#include <type_traits>
#include <unordered_map>
#include <vector>

class Component;
class SceneObject;
class ComponentConstruction;

// Old-to-new mapping of one clone operation.
class CloneMap {
public:
    void AddObject(const SceneObject* from, const std::shared_ptr<SceneObject>& to) {
        objects[from] = to;
    }
    void AddComponent(const Component* from, const std::shared_ptr<Component>& to) {
        components[from] = to;
    }
    std::shared_ptr<Component> Find(const Component* from) const {
        auto it = components.find(from);
        return it == components.end() ? nullptr : it->second;
    }
    std::shared_ptr<SceneObject> Find(const SceneObject* from) const {
        auto it = objects.find(from);
        return it == objects.end() ? nullptr : it->second;
    }

private:
    std::unordered_map<const SceneObject*, std::shared_ptr<SceneObject>> objects;
    std::unordered_map<const Component*, std::shared_ptr<Component>> components;
};

// What a holder points at: an object or a component.
struct ReferenceTarget {
    const SceneObject* object = nullptr;
    const Component* component = nullptr;
    bool operator==(const ReferenceTarget&) const = default;
};

// The base of every reference holder. Construction (also copy or move construction) enrols the
// holder with the component under construction, if any: the engine keeps the ones that lie
// inside the new component's storage and drops the rest (list elements on the heap, temporaries
// of a constructor). Enrolling by address rather than by a pointer handed to the holder keeps
// it right whatever order members are constructed in, and a copy enrols with the copy, never
// with its source. Assignment leaves the enrolment alone: the holder stays where it is.
class ReferenceHolder {
public:
    // In a clone: targets inside the cloned hierarchy move to their copies; others stay.
    virtual void RemapTargets(const CloneMap& map) = 0;
    // The live targets, in a fixed order.
    virtual void CollectTargets(std::vector<ReferenceTarget>& out) const = 0;

protected:
    ReferenceHolder() { Enrol(); }
    ReferenceHolder(const ReferenceHolder&) { Enrol(); }
    ReferenceHolder& operator=(const ReferenceHolder&) { return *this; }
    virtual ~ReferenceHolder() {
        if (enrolledWith || pending) {
            Withdraw();
        }
    }

private:
    friend class Component;
    friend class ComponentConstruction;
    void Enrol();
    void Withdraw();

    Component* enrolledWith = nullptr;
    bool pending = false;
};

// While a component is constructed, the holders constructed meanwhile enrol here; Claim gives
// the ones inside the component's storage to it. Constructions may nest.
class ComponentConstruction {
public:
    ComponentConstruction();
    ~ComponentConstruction();
    ComponentConstruction(const ComponentConstruction&) = delete;
    ComponentConstruction& operator=(const ComponentConstruction&) = delete;

    void Claim(Component& component, const void* storage, std::size_t size);
    // Ends the watch: where the holders constructed inside `storage` lie in it.
    std::vector<std::ptrdiff_t> OffsetsWithin(const void* storage, std::size_t size);

private:
    friend class ReferenceHolder;
    void Release();
    std::vector<ReferenceHolder*> enrolled;
    ComponentConstruction* outer;
};

// A non-owning reference to a scene object or component that scene data wires up. It turns
// empty when its target is destroyed, so a stale reference is a null check, never a dangling
// pointer.
template <class T>
class Ref final : public ReferenceHolder {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T& target) : ptr(std::shared_ptr<T>(target.shared_from_this(), &target)), ops(&kOps) {}
    Ref(T* target) {
        if (target) {
            ptr = std::shared_ptr<T>(target->shared_from_this(), target);
            ops = &kOps;
        }
    }
    Ref(const std::shared_ptr<T>& target) : ptr(target), ops(&kOps) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : ptr(other.Weak()), ops(&kOps) {}
    Ref(const Ref& other) : ReferenceHolder(other), ptr(other.ptr), ops(other.ops) {}
    Ref& operator=(const Ref& other) {
        ptr = other.ptr;
        ops = other.ops;
        return *this;
    }
    ~Ref() override = default;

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

    void RemapTargets(const CloneMap& map) override {
        if (ops) {
            ops->remap(*this, map);
        }
    }
    void CollectTargets(std::vector<ReferenceTarget>& out) const override {
        if (ops) {
            ops->collect(*this, out);
        }
    }

private:
    // What needs T complete, taken where a target is set (T is complete there), so that a
    // header may hold a Ref to a type it only declares.
    struct Ops {
        void (*remap)(Ref&, const CloneMap&);
        void (*collect)(const Ref&, std::vector<ReferenceTarget>&);
    };
    static ReferenceTarget TargetOf(const T* target) {
        if constexpr (std::is_base_of_v<Component, T>) {
            return {nullptr, target};
        } else {
            return {target, nullptr};
        }
    }
    static void Remap(Ref& self, const CloneMap& map) {
        T* target = self.Get();
        if (!target) {
            return;
        }
        if constexpr (std::is_base_of_v<Component, T>) {
            if (auto to = map.Find(static_cast<const Component*>(target))) {
                self.ptr = std::dynamic_pointer_cast<T>(to);
            }
        } else {
            if (auto to = map.Find(static_cast<const SceneObject*>(target))) {
                self.ptr = to;
            }
        }
    }
    static void Collect(const Ref& self, std::vector<ReferenceTarget>& out) {
        if (T* target = self.Get()) {
            out.push_back(TargetOf(target));
        }
    }
    static constexpr Ops kOps{&Remap, &Collect};

    std::weak_ptr<T> ptr;
    const Ops* ops = nullptr;
};

// A list of references, or of records that hold references, remapped as one holder: its
// elements lie outside the component, so they cannot enrol with it themselves.
//
//   RefList<MatchMenuItem> MenuItems;
//   HeldList<FilterCategory> filterCategories;   // records with Ref fields
template <class Item>
class HeldList final : public std::vector<Item>, public ReferenceHolder {
    using Base = std::vector<Item>;

public:
    using Base::Base;
    HeldList() = default;
    HeldList(const HeldList& other) : Base(other), ReferenceHolder(other) {}
    HeldList& operator=(const HeldList& other) {
        Base::operator=(other);
        return *this;
    }
    HeldList& operator=(const Base& items) {
        Base::operator=(items);
        return *this;
    }
    HeldList& operator=(std::initializer_list<Item> items) {
        Base::operator=(items);
        return *this;
    }
    ~HeldList() override = default;

    void RemapTargets(const CloneMap& map) override {
        for (auto& item : *this) {
            for (auto* holder : HoldersOf(item)) {
                holder->RemapTargets(map);
            }
        }
    }
    void CollectTargets(std::vector<ReferenceTarget>& out) const override {
        for (auto& item : *this) {
            for (auto* holder : HoldersOf(const_cast<Item&>(item))) {
                holder->CollectTargets(out);
            }
        }
    }

private:
    // The holders inside one element: at the same offsets in every element of the type, found
    // once by watching which holders a copy of an element constructs inside itself.
    static std::vector<ReferenceHolder*> HoldersOf(Item& item) {
        static const std::vector<std::ptrdiff_t> offsets = [&] {
            ComponentConstruction watch;
            alignas(Item) unsigned char storage[sizeof(Item)];
            Item* copy = ::new (static_cast<void*>(storage)) Item(item);
            auto found = watch.OffsetsWithin(storage, sizeof(Item));
            copy->~Item();
            return found;
        }();
        std::vector<ReferenceHolder*> out;
        auto* base = reinterpret_cast<unsigned char*>(&item);
        for (auto offset : offsets) {
            out.push_back(std::launder(reinterpret_cast<ReferenceHolder*>(base + offset)));
        }
        return out;
    }
};

template <class T>
using RefList = HeldList<Ref<T>>;
