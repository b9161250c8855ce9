/*
 * Hands the object to the physics world's Track whenever a collider turns on or off, and looks up
 * the object's body, treating an inactive one as none.
 */
#include "platform/physics/Collider.h"

#include "platform/physics/Body.h"
#include "platform/physics/PhysicsWorld.h"

Body* Collider::AttachedBody() const {
    auto* body = Object().Get<Body>();
    return body && body->IsActiveAndEnabled() ? body : nullptr;
}

void Collider::OnActivate() {
    if (auto* world = PhysicsWorld::Of(GetEngine())) {
        world->Track(Object());
    }
}

void Collider::OnDeactivate() {
    if (auto* world = PhysicsWorld::Of(GetEngine())) {
        world->Track(Object());
    }
}
