// The base of every component: a piece of behaviour attached to a scene object.
//
// Lifecycle (the engine calls these; see Engine.h for the order within a frame):
//   OnCreate      once, when the component's object is first active in the hierarchy
//                 (at once when added to an active object at run time)
//   OnActivate    each time it becomes active and enabled (right after OnCreate the first time)
//   OnFirstFrame  once, before its first OnFrame; in the frame's start-up pass
//   OnFrame       every frame while active and enabled
//   OnLateFrame   every frame after every component's OnFrame and the routines
//   OnDeactivate  each time it stops being active and enabled; its routines are stopped first
//   OnDestroy     once, when destroyed, if OnCreate ran
//
// Components are ordered by ExecutionOrder() (lower first, per type), then by scene order: the
// order in which they were added.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"

class SceneObject;
class Engine;

// A class name without namespaces or template arguments' namespaces: "BackendModule".
std::string DemangledTypeName(const std::type_info& type);

// What a press, release, tap or drag on a scene object carries.
struct PointerEvent {
    int finger = 0;
    float x = 0;  // screen pixels, origin bottom left
    float y = 0;
    float deltaX = 0;
    float deltaY = 0;
};

class Component : public std::enable_shared_from_this<Component> {
public:
    Component() = default;
    // A copy takes the configuration (fields, enabled flag, answered operations), never the
    // run-time state: it is a new component that has not been created yet.
    Component(const Component& other);
    Component& operator=(const Component&) = delete;
    virtual ~Component() = default;

    SceneObject& Object() const;
    Engine& GetEngine() const;
    bool HasObject() const { return owner != nullptr; }
    // The class name, without namespaces.
    std::string TypeName() const;

    bool Enabled() const { return enabled; }
    void SetEnabled(bool value);
    bool IsActiveAndEnabled() const { return activated; }
    bool IsDestroyed() const { return destroyed; }
    bool IsCreated() const { return created; }
    // Scene order: the order in which components were added.
    std::uint64_t SceneOrder() const { return sequence; }

    virtual int ExecutionOrder() const { return 0; }

    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(const RoutineHandle& handle);
    void StopAllRoutines();
    // Calls `action` after `seconds` of scaled time, unless the component is deactivated first.
    RoutineHandle CallLater(double seconds, std::function<void()> action);

    // Operations the host may call by name with one text argument.
    template <class T>
    void Answers(std::string operation, void (T::*method)(const std::string&)) {
        operations.emplace_back(std::move(operation),
                                [method](Component& self, const std::string& text) {
                                    (static_cast<T&>(self).*method)(text);
                                });
    }
    template <class T>
    void Answers(std::string operation, void (T::*method)(std::string)) {
        operations.emplace_back(std::move(operation),
                                [method](Component& self, const std::string& text) {
                                    (static_cast<T&>(self).*method)(text);
                                });
    }
    bool AnswersOperation(std::string_view operation) const;
    void HandleMessage(std::string_view operation, const std::string& text);

    // Pointer input on this component's object. Return true when the component handled it;
    // otherwise the event goes on to the parent object.
    virtual bool OnPress(const PointerEvent&) { return false; }
    virtual bool OnRelease(const PointerEvent&) { return false; }
    virtual bool OnTap(const PointerEvent&) { return false; }
    virtual bool OnBeginDrag(const PointerEvent&) { return false; }
    virtual bool OnDrag(const PointerEvent&) { return false; }
    virtual bool OnEndDrag(const PointerEvent&) { return false; }

    // The reference holders in this component (fields, events, callback slots), in the order
    // they were constructed; a clone remaps them all.
    const std::vector<ReferenceHolder*>& References() const { return references; }

protected:
    virtual void OnCreate() {}
    virtual void OnActivate() {}
    virtual void OnFirstFrame() {}
    // Not overridden, these tell the engine so, and it leaves the component out of those steps
    // from then on: an idle frame passes over only the components with work in them.
    virtual void OnFrame() { stepsWithoutWork |= kNoFrameWork; }
    virtual void OnLateFrame() { stepsWithoutWork |= kNoLateFrameWork; }
    virtual void OnDeactivate() {}
    virtual void OnDestroy() {}

private:
    friend class Engine;
    friend class SceneObject;
    friend class ReferenceHolder;
    friend class ComponentConstruction;
    using Cloner = std::shared_ptr<Component> (*)(const Component&);
    using Operation = std::function<void(Component&, const std::string&)>;

    SceneObject* owner = nullptr;
    Cloner cloner = nullptr;
    std::uint64_t sequence = 0;
    bool enabled = true;
    bool created = false;
    bool activated = false;
    bool started = false;
    bool destroyed = false;
    static constexpr std::uint8_t kNoFrameWork = 1;
    static constexpr std::uint8_t kNoLateFrameWork = 2;
    std::uint8_t stepsWithoutWork = 0;
    std::vector<std::pair<std::string, Operation>> operations;
    std::vector<ReferenceHolder*> references;
};

// The component as a T, or null. Lookups ask this of every component, every frame, and most
// are of other types: for a final T an exact type check answers that far sooner than a
// dynamic_cast, which walks the class hierarchy comparing names.
template <class T>
T* ComponentAs(Component* component) {
    if constexpr (std::is_final_v<T>) {
        return component && typeid(*component) == typeid(T) ? static_cast<T*>(component) : nullptr;
    } else {
        return dynamic_cast<T*>(component);
    }
}

// Constructs a component so that the reference holders in it enrol with it.
template <class T, class... A>
std::shared_ptr<T> ConstructComponent(A&&... args) {
    ComponentConstruction construction;
    auto component = std::make_shared<T>(std::forward<A>(args)...);
    construction.Claim(*component, component.get(), sizeof(T));
    return component;
}
