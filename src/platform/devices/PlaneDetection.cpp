/*
 * Copies the framework's floor into the tracked planes once it is found, and raises planesChanged
 * only for that addition.
 */
#include "platform/devices/PlaneDetection.h"

#include <algorithm>

bool PlaneDetection::DetectsHorizontal() const {
    return requestedDetectionMode == PlaneDetectionMode::Horizontal ||
           requestedDetectionMode == PlaneDetectionMode::Both;
}

void PlaneDetection::OnFrame() {
    auto* ar = GetEngine().Get<ArFramework>();
    if (!ar || !ar->Tracking() || !DetectsHorizontal() || !ar->FloorFound()) {
        return;
    }
    const ArPlane& floor = ar->Floor();
    // Matched by id alone, so a floor already tracked keeps the pose and outline it was added
    // with.
    const bool known = std::any_of(planes.begin(), planes.end(),
                                   [&](const ArPlane& p) { return p.id == floor.id; });
    if (!known) {
        planes.push_back(floor);
        planesChanged.Invoke();
    }
}
