#include "platform/physics/ColliderTouchTarget.h"

#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"

SceneObject* ColliderTouchTarget::Pick(float x, float y) const {
    auto* world = PhysicsWorld::Of(GetEngine());
    Camera* camera = EventCamera ? EventCamera.Get() : Camera::Main(GetEngine());
    if (!world || !camera) {
        return nullptr;
    }
    glm::vec3 origin, direction;
    camera->ScreenPointToRay({x, y}, origin, direction);
    RaycastHit hit;
    if (!world->Raycast(origin, direction, maxDistance, hit)) {
        return nullptr;
    }
    return &hit.collider->Object();
}

void ColliderTouchTarget::OnActivate() {
    if (auto* input = GetEngine().Get<Input>()) {
        std::weak_ptr<Component> self = weak_from_this();
        input->SetWorldHitTest([self](float x, float y) -> SceneObject* {
            auto target = self.lock();
            if (!target || target->IsDestroyed() || !target->IsActiveAndEnabled()) {
                return nullptr;
            }
            return static_cast<ColliderTouchTarget&>(*target).Pick(x, y);
        });
    }
}

void ColliderTouchTarget::OnDeactivate() {
    if (auto* input = GetEngine().Get<Input>()) {
        input->SetWorldHitTest(nullptr);
    }
}
