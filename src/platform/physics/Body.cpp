/*
 * Routes reads and changes of a body's motion to the physics world when there is one, and
 * otherwise to the values stored in the body. Each accessor tests HasObject before asking for the
 * engine, so a body without an object uses its stored values.
 */
#include "platform/physics/Body.h"

#include <algorithm>

#include "platform/engine/Log.h"
#include "platform/physics/PhysicsWorld.h"

glm::vec3 Body::Velocity() const {
    auto* world = HasObject() ? PhysicsWorld::Of(GetEngine()) : nullptr;
    // The last argument picks the motion: false for linear, true for angular.
    return world ? world->BodyVelocity(*this, false) : (isKinematic ? glm::vec3(0.0f) : velocity);
}

void Body::SetVelocity(const glm::vec3& value) {
    auto* world = HasObject() ? PhysicsWorld::Of(GetEngine()) : nullptr;
    if (world) {
        world->SetBodyVelocity(*this, value, false);
    } else if (!isKinematic) {
        // Outside a world, a velocity set while kinematic is dropped, not saved for later.
        velocity = value;
    }
}

glm::vec3 Body::AngularVelocity() const {
    auto* world = HasObject() ? PhysicsWorld::Of(GetEngine()) : nullptr;
    return world ? world->BodyVelocity(*this, true)
                 : (isKinematic ? glm::vec3(0.0f) : angularVelocity);
}

void Body::SetAngularVelocity(const glm::vec3& value) {
    auto* world = HasObject() ? PhysicsWorld::Of(GetEngine()) : nullptr;
    if (world) {
        world->SetBodyVelocity(*this, value, true);
    } else if (!isKinematic) {
        angularVelocity = value;
    }
}

void Body::AddImpulse(const glm::vec3& impulse) {
    if (isKinematic) {
        return;
    }
    auto* world = HasObject() ? PhysicsWorld::Of(GetEngine()) : nullptr;
    if (world) {
        world->AddBodyImpulse(*this, impulse);
    } else {
        // Impulse over mass is the change in velocity: 0.32 newton seconds on 0.16 kg adds 2 m/s.
        // A mass below kMinMass counts as kMinMass.
        velocity += impulse / std::max(mass, PhysicsWorld::kMinMass);
    }
}

bool Body::IsSimulated() const {
    auto* world = HasObject() ? PhysicsWorld::Of(GetEngine()) : nullptr;
    return world && world->IsSimulated(*this);
}

void Body::OnActivate() {
    if (auto* world = PhysicsWorld::Of(GetEngine())) {
        world->Track(Object());
    } else {
        Log::Warning("the body of " + Object().Name() + " has no physics world in this run");
    }
}

void Body::OnDeactivate() {
    if (auto* world = PhysicsWorld::Of(GetEngine())) {
        // The same call as on activation: Track gets only the object, whether the body joins or
        // leaves.
        world->Track(Object());
    }
}
