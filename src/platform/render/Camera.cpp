/*
 * Converts between screen pixels and world space for a camera. Both directions share one pinhole
 * model: pixels are scaled to -1..1 across the screen, then by the tangent of half the vertical
 * field of view and, for x, by Aspect(). WorldToScreenPoint is the inverse of ScreenPointToRay, so
 * a change to the mapping in one must be made in the other.
 */
#include "platform/render/Camera.h"

#include <cmath>

float Camera::Aspect() const {
    // A negative aspect takes the screen's too.
    if (aspect > 0) {
        return aspect;
    }
    const Engine& engine = GetEngine();
    return static_cast<float>(engine.ScreenWidth()) / static_cast<float>(engine.ScreenHeight());
}

void Camera::ScreenPointToRay(const glm::vec2& screen, glm::vec3& origin,
                              glm::vec3& direction) const {
    const Engine& engine = GetEngine();
    const float nx = screen.x / static_cast<float>(engine.ScreenWidth()) * 2.0f - 1.0f;
    const float ny = screen.y / static_cast<float>(engine.ScreenHeight()) * 2.0f - 1.0f;
    const float halfHeight = std::tan(glm::radians(fieldOfView) / 2.0f);
    const glm::vec3 local{nx * halfHeight * Aspect(), ny * halfHeight, 1.0f};
    const SceneObject& o = Object();
    origin = o.WorldPosition();
    direction = glm::normalize(o.WorldRotation() * local);
}

glm::vec3 Camera::ScreenPointToWorld(const glm::vec2& screen, float distance) const {
    glm::vec3 origin, direction;
    ScreenPointToRay(screen, origin, direction);
    // Distance is measured along the view axis, as a plane at that depth.
    const float along = glm::dot(direction, Object().Forward());
    // The direction has unit length, so off the axis it must travel farther to reach that plane:
    // with along 0.8 and distance 4 it goes 5.
    return origin + direction * (along > 1e-6f ? distance / along : distance);
}

std::optional<glm::vec2> Camera::WorldToScreenPoint(const glm::vec3& world) const {
    const SceneObject& o = Object();
    const glm::vec3 local = glm::inverse(o.WorldRotation()) * (world - o.WorldPosition());
    // Written as a negation so that a NaN depth is turned away too.
    if (!(local.z > 1e-6f)) {
        return std::nullopt;
    }
    const Engine& engine = GetEngine();
    const float halfHeight = std::tan(glm::radians(fieldOfView) / 2.0f);
    const float nx = local.x / (local.z * halfHeight * Aspect());
    const float ny = local.y / (local.z * halfHeight);
    return glm::vec2((nx + 1.0f) / 2.0f * static_cast<float>(engine.ScreenWidth()),
                     (ny + 1.0f) / 2.0f * static_cast<float>(engine.ScreenHeight()));
}

Camera* Camera::Main(const Engine& engine) {
    return engine.FindFirst<Camera>([](const Camera& camera) { return camera.main; });
}
