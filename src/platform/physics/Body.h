// A physics body: the object moves under gravity, impulses and collisions, or, kinematic, is
// moved by code and pushes others. The body takes the shape of the first collider on its object.
//
//   auto& body = ball.Add<Body>();
//   body.mass = 0.16f;
//   body.isKinematic = true;     // held in place
//   ...
//   body.isKinematic = false;
//   body.AddImpulse(forward * 2.0f);
#pragma once

#include <glm/glm.hpp>

#include "platform/engine/Engine.h"

class Body final : public Component {
public:
    float mass = 1;  // kilograms
    float drag = 0;  // the velocity falls by the factor e^-drag per second
    float angularDrag = 0.05f;
    bool isKinematic = false;  // moved by its object only; no gravity, impulses or pushes
    bool useGravity = true;

    // Metres per second; zero while kinematic.
    glm::vec3 Velocity() const;
    void SetVelocity(const glm::vec3& velocity);
    glm::vec3 AngularVelocity() const;
    void SetAngularVelocity(const glm::vec3& velocity);
    // An instantaneous change of momentum (newton seconds); ignored while kinematic.
    void AddImpulse(const glm::vec3& impulse);
    // In a physics world now.
    bool IsSimulated() const;

protected:
    void OnActivate() override;
    void OnDeactivate() override;

private:
    friend class PhysicsWorld;
    // Kept while the body is out of the world, so that it leaves and rejoins with its motion.
    glm::vec3 velocity{0.0f};
    glm::vec3 angularVelocity{0.0f};
};
