// Colliders give a scene object a shape in the physics world. A collider on an object with an
// active Body moves with that body; a collider alone is static (code or animation may still
// move its object, and the physics world follows). A trigger collider reports what enters it
// and stops nothing.
//
//   auto& net = goal.Add<BoxCollider>();
//   net.size = {1.6f, 1.0f, 0.4f};
//   net.isTrigger = true;
//
// Each object uses its first active and enabled collider; the object's world scale scales it.
// Where two colliders touch, their bounciness and their friction multiply (a ball of bounciness
// 0.9 on a floor of 0.9 keeps 0.81 of its speed and rebounds to 0.66 of its drop height); each
// one's rolling friction is weighed by the other's friction.
#pragma once

#include <glm/glm.hpp>

#include "platform/engine/Engine.h"

class Body;

class Collider : public Component {
public:
    bool isTrigger = false;
    glm::vec3 center{0.0f};     // offset of the shape from the object, in the object's own axes
    float bounciness = 0;       // share of the closing speed kept after a bounce, 0 to 1
    float friction = 0.5f;      // resists sliding along a surface
    float rollingFriction = 0;  // resists rolling; metres of lever (about 0.01 for a ball)

    // The active body on the same object, if any.
    Body* AttachedBody() const;

protected:
    void OnActivate() override;
    void OnDeactivate() override;
};

class BoxCollider final : public Collider {
public:
    glm::vec3 size{1.0f};  // full extents
};

class SphereCollider final : public Collider {
public:
    float radius = 0.5f;
};

// Implemented by components that want to hear about the collisions and trigger entries of their
// object. Called on the main thread after a physics step; `other` is the other object's collider.
class CollisionReceiver {
public:
    virtual ~CollisionReceiver() = default;
    // Two solid colliders started touching.
    virtual void OnCollision(Collider& other) { (void)other; }
    // The same, with the speed (m/s) at which they closed along the contact's normal as the
    // touch began; by default told as OnCollision.
    virtual void OnContact(Collider& other, float closingSpeed) {
        (void)closingSpeed;
        OnCollision(other);
    }
    // A collider entered a trigger: told to the trigger's object and to the entering object.
    virtual void OnTriggerEnter(Collider& other) { (void)other; }
};
