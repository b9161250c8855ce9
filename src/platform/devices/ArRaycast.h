// Raycasts from a screen point against the tracked planes, nearest hit first.
//
//   static std::vector<ArRaycastHit> hits;
//   if (raycast->Raycast(touch, hits, ArTrackableKind::PlaneWithinPolygon)) place(hits[0].pose);
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

#include "platform/devices/ArFramework.h"
#include "platform/engine/Engine.h"
#include "platform/render/Camera.h"

enum class ArTrackableKind {
    PlaneWithinPolygon,  // inside a plane's outline
    PlaneWithinInfinity  // anywhere on a plane's infinite extension
};

struct ArRaycastHit {
    ArPose pose;  // world space: the hit point, turned as the plane is
    float distance = 0;
    std::uint64_t trackableId = 0;
};

class ArRaycast final : public Component {
public:
    // Empty: the camera of the AR origin on the same object, else the main camera.
    Ref<Camera> RayCamera;

    // Replaces the contents of `hits` with the planes under `screenPoint` (pixels, origin bottom
    // left), nearest first; true when there is at least one. Planes are hit from above only.
    bool Raycast(const glm::vec2& screenPoint, std::vector<ArRaycastHit>& hits,
                 ArTrackableKind kind = ArTrackableKind::PlaneWithinPolygon) const;

private:
    const Camera* RayFrom() const;
};

// Even-odd rule; a point on an edge may fall either way.
bool PointInPolygon(const glm::vec2& point, const std::vector<glm::vec2>& polygon);
