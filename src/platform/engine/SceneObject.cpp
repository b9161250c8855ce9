/*
 * Implements the node tree: lookup by path, parenting, transforms and activity. World transforms
 * are worked out on each call by walking up the parents, so a changed local value shows in the
 * descendants at once. Moving an object or switching its flag compares its effective activity
 * before and after, and hands the subtree to the engine only when that changed and the engine's
 * building flag is clear. Creating, detaching and attaching also go through the engine.
 */
#include "platform/engine/SceneObject.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/matrix_decompose.hpp>

#include "platform/engine/Engine.h"

SceneObject::SceneObject(Engine& theEngine, std::string theName)
    : engine(&theEngine), name(std::move(theName)) {}

SceneObject::~SceneObject() {
    // Components are shared and can outlive this object, so their pointer back to it must not
    // dangle.
    for (auto& c : components) {
        c->owner = nullptr;
    }
}

std::string SceneObject::Path() const {
    return parent ? parent->Path() + "/" + name : name;
}

SceneObject& SceneObject::Child(std::string childName) {
    return engine->CreateObject(std::move(childName), this);
}

SceneObject* SceneObject::Find(std::string_view path) const {
    auto slash = path.find('/');
    std::string_view head = path.substr(0, slash);
    for (auto& child : children) {
        if (!child->destroyed && child->name == head) {
            if (slash == std::string_view::npos) {
                return child.get();
            }
            // A failed descent tries the next child of that name: for "A/B" with two children A, a
            // B under the second one is still found.
            if (auto* found = child->Find(path.substr(slash + 1))) {
                return found;
            }
        }
    }
    return nullptr;
}

bool SceneObject::IsDescendantOf(const SceneObject& other) const {
    for (auto* p = parent; p; p = p->parent) {
        if (p == &other) {
            return true;
        }
    }
    return false;
}

void SceneObject::SetParent(SceneObject* newParent, bool keepWorld) {
    // A move under itself or a descendant would close a loop, and the walks up the parents would
    // never end.
    if (newParent == parent || newParent == this ||
        (newParent && newParent->IsDescendantOf(*this))) {
        return;
    }
    // Both values depend on the old parent, so they are read before the detach.
    const glm::mat4 world = WorldMatrix();
    const bool wasActive = ActiveInHierarchy();
    Scene& home = engine->SceneFor(this);  // a new root stays in the scene it was in
    auto self = shared_from_this();
    engine->Detach(*this);
    if (newParent) {
        parent = newParent;
        scene = nullptr;
        newParent->children.push_back(self);
    } else {
        scene = &home;
        home.roots.push_back(self);
    }
    engine->TreeChanged();
    if (keepWorld) {
        // Cancels the new parent's transform: with the parent at x = 10 and the object at world x
        // = 12, local x becomes 2.
        glm::mat4 local = parent ? glm::inverse(parent->WorldMatrix()) * world : world;
        glm::vec3 skew;
        glm::vec4 perspective;
        glm::decompose(local, localScale, localRotation, localPosition, skew, perspective);
    }
    const bool nowActive = ActiveInHierarchy();
    if (!engine->building) {
        if (!wasActive && nowActive) {
            engine->ActivateTree(*this);
        } else if (wasActive && !nowActive) {
            engine->DeactivateTree(*this);
        }
    }
}

glm::mat4 SceneObject::LocalMatrix() const {
    glm::mat4 m = glm::translate(glm::mat4(1.0f), localPosition);
    m *= glm::mat4_cast(localRotation);
    return glm::scale(m, localScale);
}

glm::mat4 SceneObject::WorldMatrix() const {
    return parent ? parent->WorldMatrix() * LocalMatrix() : LocalMatrix();
}

glm::vec3 SceneObject::WorldPosition() const {
    return glm::vec3(WorldMatrix()[3]);
}

void SceneObject::SetWorldPosition(const glm::vec3& position) {
    localPosition = parent
                        ? glm::vec3(glm::inverse(parent->WorldMatrix()) * glm::vec4(position, 1.0f))
                        : position;
}

glm::quat SceneObject::WorldRotation() const {
    return parent ? parent->WorldRotation() * localRotation : localRotation;
}

void SceneObject::SetWorldRotation(const glm::quat& rotation) {
    // Takes the parent's turn out: under a parent turned 90 degrees, a world turn of 120 about the
    // same axis is stored as 30.
    localRotation = parent ? glm::inverse(parent->WorldRotation()) * rotation : rotation;
}

glm::vec3 SceneObject::WorldScale() const {
    return parent ? parent->WorldScale() * localScale : localScale;
}

glm::vec3 SceneObject::Forward() const {
    return WorldRotation() * glm::vec3(0, 0, 1);
}
glm::vec3 SceneObject::Up() const {
    return WorldRotation() * glm::vec3(0, 1, 0);
}
glm::vec3 SceneObject::Right() const {
    return WorldRotation() * glm::vec3(1, 0, 0);
}

void SceneObject::LookAlong(const glm::vec3& forward, const glm::vec3& up) {
    const float length = glm::length(forward);
    // Written as a negation so that a NaN length returns here too, as a zero one does.
    if (!(length > 1e-6f)) {
        return;
    }
    glm::vec3 f = forward / length;
    glm::vec3 u = up;
    if (glm::length(glm::cross(f, u)) < 1e-6f) {
        // Looking along the hint itself: any perpendicular up will do.
        u = std::abs(f.z) < 0.9f ? glm::vec3(0, 0, 1) : glm::vec3(1, 0, 0);
    }
    // glm's quatLookAt looks down -z; our forward is +z.
    SetWorldRotation(glm::quatLookAtLH(f, u));
}

bool SceneObject::ActiveInHierarchy() const {
    for (const SceneObject* o = this; o; o = o->parent) {
        if (!o->activeSelf) {
            return false;
        }
    }
    return !destroyed;
}

void SceneObject::SetActive(bool value) {
    if (activeSelf == value) {
        return;
    }
    // Under an inactive parent both readings are false, so only the flag changes and the engine is
    // not called.
    const bool wasActive = ActiveInHierarchy();
    activeSelf = value;
    engine->TreeChanged();
    const bool nowActive = ActiveInHierarchy();
    if (engine->building || destroyed) {
        return;
    }
    if (!wasActive && nowActive) {
        engine->ActivateTree(*this);
    } else if (wasActive && !nowActive) {
        engine->DeactivateTree(*this);
    }
}

bool SceneObject::KeptAlive() const {
    const SceneObject* root = this;
    while (root->parent) {
        root = root->parent;
    }
    // Only a root carries a scene pointer, since SetParent clears it on a child; hence the climb
    // first.
    return root->scene && root->scene == engine->keptAlive.get();
}

void SceneObject::Attach(const std::shared_ptr<Component>& component, Component::Cloner cloner) {
    // Null when the component's type cannot be copied.
    component->cloner = cloner;
    engine->AttachComponent(*this, component);
}
