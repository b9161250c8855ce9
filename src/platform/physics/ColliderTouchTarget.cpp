#include "platform/physics/ColliderTouchTarget.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Material.h"
#include "platform/ui/Ui.h"

namespace {

// The surface that draws `object` as a solid, if any: what the renderer shows of it in 3D.
const RenderedSurface* DrawnSolid(const SceneObject& object) {
    if (object.Get<UiRect>()) {
        return nullptr;  // drawn on the canvas, not in the world
    }
    for (auto* surface : object.GetAll<RenderedSurface>()) {
        if (surface->IsActiveAndEnabled() && surface->visible &&
            surface->shape != RenderedSurface::Shape::Quad) {
            return surface;
        }
    }
    return nullptr;
}

bool SolidCollider(const SceneObject& object) {
    for (auto* c : object.GetAll<Collider>()) {
        if (c->IsActiveAndEnabled()) {
            return !c->isTrigger;  // the object's first active collider is the one in use
        }
    }
    return false;
}

// Where the ray enters the drawn solid (the unit cube, or the sphere of radius 0.5 within it),
// in world distance along the unit direction.
bool HitsDrawnSolid(const SceneObject& object, RenderedSurface::Shape shape,
                    const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                    float& distance) {
    const glm::mat4 world = object.WorldMatrix();
    if (std::abs(glm::determinant(world)) < 1e-12f) {
        return false;  // scaled flat: nothing is drawn
    }
    const glm::mat4 toLocal = glm::inverse(world);
    const glm::vec3 o = glm::vec3(toLocal * glm::vec4(origin, 1.0f));
    const glm::vec3 d = glm::vec3(toLocal * glm::vec4(direction, 0.0f));
    // The local ray keeps the world ray's parameter, so entry distances compare across objects.
    if (shape == RenderedSurface::Shape::Sphere) {
        const float a = glm::dot(d, d);
        const float b = glm::dot(o, d);
        const float c = glm::dot(o, o) - 0.25f;
        const float disc = b * b - a * c;
        if (a < 1e-24f || disc < 0) {
            return false;
        }
        const float root = std::sqrt(disc);
        float t = (-b - root) / a;
        if (t < 0) {
            t = (-b + root) / a;  // from inside: where it leaves
            if (t < 0) {
                return false;
            }
            t = 0;
        }
        if (t > maxDistance) {
            return false;
        }
        distance = t;
        return true;
    }
    float enter = 0;
    float leave = maxDistance;
    for (int axis = 0; axis < 3; ++axis) {
        if (std::abs(d[axis]) < 1e-12f) {
            if (o[axis] < -0.5f || o[axis] > 0.5f) {
                return false;
            }
            continue;
        }
        float t0 = (-0.5f - o[axis]) / d[axis];
        float t1 = (0.5f - o[axis]) / d[axis];
        if (t0 > t1) {
            std::swap(t0, t1);
        }
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
        if (enter > leave) {
            return false;
        }
    }
    distance = enter;
    return true;
}

}  // namespace

SceneObject* ColliderTouchTarget::Pick(float x, float y) const {
    auto* world = PhysicsWorld::Of(GetEngine());
    Camera* camera = EventCamera ? EventCamera.Get() : Camera::Main(GetEngine());
    if (!world || !camera) {
        return nullptr;
    }
    glm::vec3 origin, direction;
    camera->ScreenPointToRay({x, y}, origin, direction);

    SceneObject* best = nullptr;
    float bestDistance = std::numeric_limits<float>::infinity();
    // Colliders of objects not drawn as solids are touched on their own shape.
    RaycastHit hit;
    if (world->Raycast(origin, direction, maxDistance, hit, false,
                       [](const Collider& c) { return !DrawnSolid(c.Object()); })) {
        best = &hit.collider->Object();
        bestDistance = hit.distance;
    }
    for (auto* surface : GetEngine().FindAll<RenderedSurface>(false)) {
        SceneObject& object = surface->Object();
        if (DrawnSolid(object) != surface || !SolidCollider(object) ||
            &object == &camera->Object()) {
            continue;
        }
        float distance = 0;
        if (HitsDrawnSolid(object, surface->shape, origin, direction, maxDistance, distance) &&
            distance < bestDistance) {
            best = &object;
            bestDistance = distance;
        }
    }
    return best;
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
