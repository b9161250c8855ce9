/*
 * Works out where a shot must point for its arc to pass through what the camera looks at.
 * ShotDirection takes the target from AimPoint, splits the way to it into level distance and rise,
 * and tries elevations with HeightAt until an arc is high enough at that distance. No result is
 * stored, so each shot follows the camera as it stands then.
 */
#include "minigame/ShootingCanon.h"

#include <cmath>
#include <limits>

#include "platform/engine/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Layers.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Camera.h"

namespace {

// The height an arc launched at `elevation` radians reaches at `distance` metres out, with
// gravity `g` and exponential drag `k`; -infinity when it never gets that far.
float HeightAt(float elevation, float speed, float distance, float g, float k) {
    const float vx = speed * std::cos(elevation);
    const float vy = speed * std::sin(elevation);
    if (!(vx > 0)) {
        return -std::numeric_limits<float>::infinity();
    }
    if (k <= 1e-6f) {
        const float t = distance / vx;
        return vy * t - 0.5f * g * t * t;
    }
    // Drag limits the level reach to vx / k; share is the part of that reach left at this
    // distance, and equals e^-kt. With vx 4, k 0.5 and distance 4 it is 0.5, so t is ln 2 / 0.5,
    // about 1.39 s.
    const float share = 1 - distance * k / vx;
    if (!(share > 0)) {
        return -std::numeric_limits<float>::infinity();
    }
    const float t = -std::log(share) / k;
    return (vy + g / k) * (1 - std::exp(-k * t)) / k - g * t / k;
}

}  // namespace

void ShootingCanon::OnFirstFrame() {
    const Camera* camera = Camera::Main(GetEngine());
    if (!camera) {
        Log::Warning("ShootingCanon: no main camera to stand in front of");
        return;
    }
    const glm::vec2 screen(static_cast<float>(GetEngine().ScreenWidth() / 2), kAboveBottom);
    Object().SetWorldPosition(camera->ScreenPointToWorld(screen, kDistance));
}

glm::vec3 ShootingCanon::AimPoint() const {
    const Camera* camera = Camera::Main(GetEngine());
    const SceneObject& eye = camera ? camera->Object() : Object();
    const glm::vec3 from = eye.WorldPosition();
    const glm::vec3 along = glm::normalize(eye.Forward());
    if (PhysicsWorld* world = PhysicsWorld::Of(GetEngine())) {
        RaycastHit hit;
        // Balls are skipped, or one in front of the camera could become the target.
        if (world->Raycast(from, along, kFarAim, hit, false,
                           [](const Collider& c) { return !Layers::Is(c.Object(), "Ball"); })) {
            return hit.point;
        }
    }
    return from + along * kFarAim;
}

glm::vec3 ShootingCanon::ShotDirection(float speed, float drag) const {
    const glm::vec3 from = Object().WorldPosition();
    const glm::vec3 to = AimPoint();
    const glm::vec3 straight = to - from;
    const glm::vec3 flat(straight.x, 0.0f, straight.z);
    const float distance = glm::length(flat);
    const PhysicsWorld* world = PhysicsWorld::Of(GetEngine());
    const float g = world ? -world->Gravity().y : 9.81f;
    // With the target straight above or below, or no usable speed, there is no arc to solve. The
    // negated tests send NaN here too.
    if (!(distance > 1e-3f) || !(speed > 0) || !std::isfinite(speed)) {
        return glm::length(straight) > 1e-6f ? glm::normalize(straight) : Object().Forward();
    }
    const float rise = straight.y;
    const float k = std::max(drag, 0.0f);
    // The low arc: the smallest elevation whose arc reaches the point's height.
    constexpr float kStep = 0.01f;
    float best = 0, bestHeight = -std::numeric_limits<float>::infinity();
    float elevation = std::numeric_limits<float>::quiet_NaN();
    // Scanning upwards meets the low arc first. At speed 10, distance 5, rise 0 and no drag, 0.25
    // falls short and 0.26 reaches; halving that step settles near 0.256, not on the high arc near
    // 1.31.
    for (float e = -1.4f; e <= 1.4f; e += kStep) {
        const float h = HeightAt(e, speed, distance, g, k);
        if (h >= rise) {
            float low = e - kStep, high = e;
            for (int i = 0; i < 30; ++i) {
                const float mid = (low + high) / 2;
                (HeightAt(mid, speed, distance, g, k) >= rise ? high : low) = mid;
            }
            elevation = high;
            break;
        }
        // Remembers the highest arc at that distance for a shot that is too weak. If drag stops
        // every arc short, all heights are -infinity and best stays 0, a level shot.
        if (h > bestHeight) {
            bestHeight = h;
            best = e;
        }
    }
    if (std::isnan(elevation)) {
        elevation = best;  // out of reach: as near as it gets
    }
    return flat / distance * std::cos(elevation) + glm::vec3(0, std::sin(elevation), 0);
}
