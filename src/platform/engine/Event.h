// Events: ordered listener lists. A listener belongs to an owner component and has a name (or is
// a member function of its owner), so it can be removed again. A listener whose owner has been
// destroyed is never called: the event holds its owner weakly and drops it.
//
//   Event<AppStates> changed;
//   changed.Add(*this, &Subscriber::OnAppStatePublished);     // removable by the same pair
//   changed.Add(*this, "log", [](AppStates s) { ... });       // removable by owner and name
//   changed.Invoke(AppStates::MatchListing);
//
// Invoking works on a snapshot of the list: a listener may add or remove listeners; listeners
// added during an invocation run from the next one, listeners removed during it are skipped.
// The snapshot is the list itself, shared until someone changes it, so invoking allocates
// nothing.
#pragma once

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/Component.h"

template <class... Args>
class Event : public ReferenceHolder {
public:
    using Function = std::function<void(Args...)>;

    Event() = default;
    // A copy (the field of a cloned component) has its own list: removing a listener from one
    // leaves the other as it was.
    Event(const Event& other) : ReferenceHolder(other), list(CopyOf(other.list)) {}
    Event& operator=(const Event& other) {
        if (this != &other) {
            list = CopyOf(other.list);
        }
        return *this;
    }
    Event(Event&& other) noexcept : ReferenceHolder(other), list(std::move(other.list)) {}
    Event& operator=(Event&& other) noexcept {
        list = std::move(other.list);
        return *this;
    }
    ~Event() override = default;

    // A listener without owner: it lives as long as the event (tests, host code).
    void Add(Function fn) { Push(nullptr, {}, std::move(fn), nullptr); }

    void Add(Component& owner, std::string name, Function fn) {
        Push(&owner, std::move(name), std::move(fn), nullptr);
    }

    template <class T>
    requires std::is_base_of_v<Component, T>
    void Add(T& owner, void (T::*method)(Args...)) {
        Push(&owner, MethodKey(method), Bind(owner, method),
             [method](Component& to) -> Function { return Bind(static_cast<T&>(to), method); });
    }

    void Remove(const Component& owner, std::string_view name) {
        for (auto& e : Entries()) {
            if (!e->removed && e->ownerKey == &owner && e->name == name) {
                e->removed = true;
                break;
            }
        }
        Prune();
    }

    template <class T>
    requires std::is_base_of_v<Component, T>
    void Remove(const T& owner, void (T::*method)(Args...)) { Remove(owner, MethodKey(method)); }

    void RemoveAll(const Component& owner) {
        for (auto& e : Entries()) {
            if (e->ownerKey == &owner) {
                e->removed = true;
            }
        }
        Prune();
    }

    void Clear() {
        for (auto& e : Entries()) {
            e->removed = true;
        }
        if (list) {
            Mutable().clear();
        }
    }

    void Invoke(Args... args) {
        if (!list || list->empty()) {
            return;
        }
        // The snapshot shares the list instead of copying it: a listener that adds or removes
        // listeners makes the event copy its list first (Mutable), so an event invoked every
        // frame costs no allocation.
        const std::shared_ptr<const List> snapshot = list;
        for (const auto& e : *snapshot) {
            if (e->removed) {
                continue;
            }
            if (e->ownerKey) {
                auto owner = e->owner.lock();
                if (!owner || owner->IsDestroyed()) {
                    e->removed = true;
                    continue;
                }
            }
            e->fn(args...);
        }
        Prune();
    }

    // Listeners that would still be called.
    std::size_t Count() const {
        std::size_t n = 0;
        for (auto& e : Entries()) {
            if (!e->removed && (!e->ownerKey || !e->owner.expired())) {
                ++n;
            }
        }
        return n;
    }
    bool Empty() const { return Count() == 0; }

    bool Has(const Component& owner, std::string_view name) const {
        for (auto& e : Entries()) {
            if (!e->removed && e->ownerKey == &owner && e->name == name) {
                return true;
            }
        }
        return false;
    }
    template <class T>
    bool Has(const T& owner, void (T::*method)(Args...)) const {
        return Has(owner, MethodKey(method));
    }

    // In a cloned component: listeners that belong to a cloned owner move to the clone's copy.
    void RemapTargets(const CloneMap& map) override {
        if (!list) {
            return;
        }
        for (auto& e : Mutable()) {
            if (e->removed || !e->ownerKey || !e->rebind) {
                continue;
            }
            auto to = map.Find(e->ownerKey);
            if (!to) {
                continue;
            }
            auto moved = std::make_shared<Entry>(*e);
            moved->owner = to;
            moved->ownerKey = to.get();
            moved->fn = e->rebind(*to);
            e = moved;
        }
    }
    // The owners of the listeners that would still be called.
    void CollectTargets(std::vector<ReferenceTarget>& out) const override {
        for (auto& e : Entries()) {
            if (!e->removed && e->ownerKey && !e->owner.expired()) {
                out.push_back({nullptr, e->ownerKey});
            }
        }
    }

private:
    struct Entry {
        std::weak_ptr<Component> owner;
        const Component* ownerKey = nullptr;
        std::string name;
        Function fn;
        std::function<Function(Component&)> rebind;
        bool removed = false;
    };

    template <class T>
    static Function Bind(T& owner, void (T::*method)(Args...)) {
        return [target = &owner, method](Args... args) { (target->*method)(args...); };
    }

    template <class M>
    static std::string MethodKey(M method) {
        std::string key(sizeof(method) + 1, '\0');
        key[0] = '\x01';  // never equal to a listener name a person writes
        std::memcpy(key.data() + 1, &method, sizeof(method));
        return key;
    }

    void Push(Component* owner, std::string name, Function fn,
              std::function<Function(Component&)> rebind) {
        auto e = std::make_shared<Entry>();
        if (owner) {
            e->owner = owner->weak_from_this();
            e->ownerKey = owner;
        }
        e->name = std::move(name);
        e->fn = std::move(fn);
        e->rebind = std::move(rebind);
        Mutable().push_back(std::move(e));
    }

    using List = std::vector<std::shared_ptr<Entry>>;

    const List& Entries() const {
        static const List kNone;
        return list ? *list : kNone;
    }

    // The list to change; while an invocation walks it, a copy (the invocation keeps the old).
    List& Mutable() {
        if (!list) {
            list = std::make_shared<List>();
        } else if (list.use_count() > 1) {
            list = std::make_shared<List>(*list);
        }
        return *list;
    }

    static std::shared_ptr<List> CopyOf(const std::shared_ptr<List>& from) {
        if (!from) {
            return nullptr;
        }
        auto out = std::make_shared<List>();
        for (auto& e : *from) {
            if (!e->removed) {
                out->push_back(std::make_shared<Entry>(*e));
            }
        }
        return out;
    }

    void Prune() {
        const List& current = Entries();
        if (std::none_of(current.begin(), current.end(),
                         [](const std::shared_ptr<Entry>& e) { return e->removed; })) {
            return;
        }
        std::erase_if(Mutable(), [](const std::shared_ptr<Entry>& e) { return e->removed; });
    }

    // Shared with the invocations in progress, which walk it as their snapshot.
    std::shared_ptr<List> list;
};

// A single callback slot: setting it replaces what it held.
template <class... Args>
class CallbackSlot final : public ReferenceHolder {
public:
    using Function = std::function<void(Args...)>;

    CallbackSlot() = default;
    CallbackSlot(const CallbackSlot& other) = default;
    CallbackSlot& operator=(const CallbackSlot& other) = default;
    ~CallbackSlot() override = default;

    void Set(Function fn) {
        Reset();
        function = std::move(fn);
    }
    template <class T>
    requires std::is_base_of_v<Component, T>
    void Set(T& target, void (T::*method)(Args...)) {
        owner = target.weak_from_this();
        ownerKey = &target;
        function = Bind(target, method);
        rebind = [method](Component& to) -> Function { return Bind(static_cast<T&>(to), method); };
    }
    void Reset() {
        function = nullptr;
        rebind = nullptr;
        owner.reset();
        ownerKey = nullptr;
    }
    // Set and its owner, if any, still alive.
    explicit operator bool() const {
        if (!function) {
            return false;
        }
        if (!ownerKey) {
            return true;
        }
        auto o = owner.lock();
        return o && !o->IsDestroyed();
    }
    // Calls the callback if it is set; returns whether it ran.
    bool Invoke(Args... args) const {
        if (!*this) {
            return false;
        }
        auto fn = function;  // the callback may replace the slot
        fn(args...);
        return true;
    }

    // In a cloned component: a method of a cloned owner moves to the owner's copy.
    void RemapTargets(const CloneMap& map) override {
        if (!ownerKey || !rebind || owner.expired()) {
            return;
        }
        if (auto to = map.Find(ownerKey)) {
            owner = to;
            ownerKey = to.get();
            function = rebind(*to);
        }
    }
    void CollectTargets(std::vector<ReferenceTarget>& out) const override {
        if (*this && ownerKey) {
            out.push_back({nullptr, ownerKey});
        }
    }

private:
    template <class T>
    static Function Bind(T& target, void (T::*method)(Args...)) {
        return [t = &target, method](Args... args) { (t->*method)(args...); };
    }

    Function function;
    std::function<Function(Component&)> rebind;
    std::weak_ptr<Component> owner;
    const Component* ownerKey = nullptr;
};
