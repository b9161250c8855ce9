// A scene object: a named node of a scene with a position, rotation and scale relative to its
// parent, an active flag, a layer and components.
//
//   SceneObject& loading = scene.Object("LoadingScreen");
//   auto& label = loading.Child("ProgressText").Add<TextLabel>();
//   loading.SetActive(false);
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/engine/Component.h"

class Engine;
class SceneObject;
struct Scene;

// What a tree walk does after visiting an object.
enum class WalkStep { Into, Over, Stop };  // its children next; skip them; end the walk

// Visits `root` and its descendants depth first, each object before its children, in child
// order. `visit` returns a WalkStep (or nothing: into the children). False when stopped.
template <class Object, class Visit>
requires std::is_same_v<std::remove_const_t<Object>, SceneObject>
bool WalkTree(Object& root, Visit&& visit) {
    WalkStep step = WalkStep::Into;
    if constexpr (std::is_void_v<std::invoke_result_t<Visit&, Object&>>) {
        visit(root);
    } else {
        step = visit(root);
    }
    if (step == WalkStep::Stop) {
        return false;
    }
    if (step == WalkStep::Into) {
        for (auto& child : root.Children()) {
            if (!WalkTree(static_cast<Object&>(*child), visit)) {
                return false;
            }
        }
    }
    return true;
}

class SceneObject : public std::enable_shared_from_this<SceneObject> {
public:
    SceneObject(Engine& engine, std::string name);
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;
    ~SceneObject();

    const std::string& Name() const { return name; }
    void SetName(std::string value) { name = std::move(value); }
    int Layer() const { return layer; }
    void SetLayer(int value) { layer = value; }
    Engine& GetEngine() const { return *engine; }
    // "Parent/Child" from the scene's root.
    std::string Path() const;

    // Hierarchy.
    SceneObject* Parent() const { return parent; }
    const std::vector<std::shared_ptr<SceneObject>>& Children() const { return children; }
    // Creates a new child object.
    SceneObject& Child(std::string childName);
    // The first child with that name, or a descendant by "A/B" path; null if none.
    SceneObject* Find(std::string_view path) const;
    // Moves this object under `newParent` (null: a root of its scene). With keepWorld the
    // world position, rotation and scale stay as they are.
    void SetParent(SceneObject* newParent, bool keepWorld = false);
    bool IsDescendantOf(const SceneObject& other) const;

    // Position, rotation and scale relative to the parent.
    glm::vec3 localPosition{0.0f};
    glm::quat localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale{1.0f};

    glm::mat4 LocalMatrix() const;
    glm::mat4 WorldMatrix() const;
    glm::vec3 WorldPosition() const;
    void SetWorldPosition(const glm::vec3& position);
    glm::quat WorldRotation() const;
    void SetWorldRotation(const glm::quat& rotation);
    glm::vec3 WorldScale() const;
    glm::vec3 Forward() const;  // +z of the object, in the world
    glm::vec3 Up() const;
    glm::vec3 Right() const;
    // Turns the object so that its forward direction is `forward` (with `up` as a hint).
    void LookAlong(const glm::vec3& forward, const glm::vec3& up = glm::vec3(0, 1, 0));

    // Activity.
    bool ActiveSelf() const { return activeSelf; }
    bool ActiveInHierarchy() const;
    void SetActive(bool value);
    bool IsDestroyed() const { return destroyed; }
    bool KeptAlive() const;

    // Components.
    template <class T, class... A>
    T& Add(A&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto component = ConstructComponent<T>(std::forward<A>(args)...);
        T& ref = *component;
        if constexpr (std::is_copy_constructible_v<T>) {
            Attach(component, [](const Component& c) -> std::shared_ptr<Component> {
                return ConstructComponent<T>(static_cast<const T&>(c));
            });
        } else {
            Attach(component, nullptr);
        }
        return ref;
    }

    template <class T>
    T* Get() const {
        for (auto& c : components) {
            if (auto* t = ComponentAs<T>(c.get()); t && !c->IsDestroyed()) {
                return t;
            }
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetAll() const {
        std::vector<T*> out;
        for (auto& c : components) {
            if (auto* t = ComponentAs<T>(c.get()); t && !c->IsDestroyed()) {
                out.push_back(t);
            }
        }
        return out;
    }
    // This object's and its descendants' components of type T, depth first.
    template <class T>
    std::vector<T*> GetInChildren(bool includeInactive = true) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }

    const std::vector<std::shared_ptr<Component>>& Components() const { return components; }

private:
    friend class Engine;
    friend class SceneBuilder;
    void Attach(const std::shared_ptr<Component>& component, Component::Cloner cloner);

    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        WalkTree(*this, [&](const SceneObject& o) {
            if (!includeInactive && !o.ActiveInHierarchy()) {
                return WalkStep::Over;
            }
            for (auto* t : o.GetAll<T>()) {
                out.push_back(t);
            }
            return WalkStep::Into;
        });
    }

    Engine* engine;
    std::string name;
    int layer = 0;
    SceneObject* parent = nullptr;
    Scene* scene = nullptr;  // the scene whose root list holds this object's root
    std::vector<std::shared_ptr<SceneObject>> children;
    std::vector<std::shared_ptr<Component>> components;
    bool activeSelf = true;
    bool destroyed = false;
    bool destroyQueued = false;
};
