/*
 * Casts a ray from a screen point against the planes of the PlaneDetection components found in the
 * engine and returns the hits nearest first. The intersection is computed in world space; the
 * outline test goes back to the plane's own x-z coordinates, where its boundary is given.
 */
#include "platform/devices/ArRaycast.h"

#include <algorithm>
#include <cmath>

#include "platform/devices/ArOrigin.h"
#include "platform/devices/PlaneDetection.h"

// Counts the edges crossed to the right of the point; an odd number means inside. For the square
// (0,0), (2,0), (2,2), (0,2) and the point (1,1), only the edge at x = 2 counts, so the result is
// true.
bool PointInPolygon(const glm::vec2& point, const std::vector<glm::vec2>& polygon) {
    bool inside = false;
    const std::size_t n = polygon.size();
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        const glm::vec2& a = polygon[i];
        const glm::vec2& b = polygon[j];
        // The first test also rules out horizontal edges, so the division never has a zero
        // divisor.
        if ((a.y > point.y) != (b.y > point.y) &&
            point.x < (b.x - a.x) * (point.y - a.y) / (b.y - a.y) + a.x) {
            inside = !inside;
        }
    }
    return inside;
}

// The order of choice is the assigned camera, the camera of an ArOrigin on this object, then the
// engine's main camera.
const Camera* ArRaycast::RayFrom() const {
    if (RayCamera) {
        return RayCamera.Get();
    }
    if (auto* origin = Object().Get<ArOrigin>(); origin && origin->CameraObject) {
        if (auto* camera = origin->CameraObject->Get<Camera>()) {
            return camera;
        }
    }
    return Camera::Main(GetEngine());
}

bool ArRaycast::Raycast(const glm::vec2& screenPoint, std::vector<ArRaycastHit>& hits,
                        ArTrackableKind kind) const {
    hits.clear();
    const Camera* camera = RayFrom();
    if (!camera || !std::isfinite(screenPoint.x) || !std::isfinite(screenPoint.y)) {
        return false;
    }
    glm::vec3 origin, direction;
    camera->ScreenPointToRay(screenPoint, origin, direction);
    for (auto* detection : GetEngine().FindAll<PlaneDetection>(true)) {
        const SceneObject& space = detection->Object();
        const glm::mat4 toWorld = space.WorldMatrix();
        const glm::mat4 toSession = glm::inverse(toWorld);
        const glm::quat spaceRotation = space.WorldRotation();
        for (const ArPlane& plane : detection->Trackables()) {
            const glm::vec3 centre = glm::vec3(toWorld * glm::vec4(plane.pose.position, 1.0f));
            const glm::quat rotation = spaceRotation * plane.pose.rotation;
            const glm::vec3 normal = rotation * glm::vec3(0, 1, 0);
            const float facing = glm::dot(direction, normal);
            if (!(facing < -1e-6f)) {
                continue;  // parallel, or seen from below
            }
            // Solves for the ray length that reaches the plane. From 1.5 above a floor, looking
            // straight down, facing is -1 and the dot product -1.5, giving 1.5. Written as
            // !(distance > 0), the next test also drops NaN.
            const float distance = glm::dot(centre - origin, normal) / facing;
            if (!(distance > 0)) {
                continue;
            }
            const glm::vec3 point = origin + direction * distance;
            if (kind == ArTrackableKind::PlaneWithinPolygon) {
                const glm::vec3 session = glm::vec3(toSession * glm::vec4(point, 1.0f));
                const glm::vec3 local =
                    glm::inverse(plane.pose.rotation) * (session - plane.pose.position);
                if (!PointInPolygon({local.x, local.z}, plane.boundary)) {
                    continue;
                }
            }
            hits.push_back(ArRaycastHit{{point, rotation}, distance, plane.id});
        }
    }
    std::stable_sort(hits.begin(), hits.end(), [](const ArRaycastHit& a, const ArRaycastHit& b) {
        return a.distance < b.distance;
    });
    return !hits.empty();
}
