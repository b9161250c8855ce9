/*
 * Converts poses between session and world space through the origin object's transform, and uses
 * that to place the camera object at the device's pose.
 */
#include "platform/devices/ArOrigin.h"

ArPose ArOrigin::ToWorld(const ArPose& sessionPose) const {
    const SceneObject& o = Object();
    return {glm::vec3(o.WorldMatrix() * glm::vec4(sessionPose.position, 1.0f)),
            o.WorldRotation() * sessionPose.rotation};
}

ArPose ArOrigin::ToSession(const ArPose& worldPose) const {
    const SceneObject& o = Object();
    // Undoes ToWorld(): the inverse matrix takes the position back, and the inverse rotation goes
    // on the left because ToWorld() multiplied on that side.
    return {glm::vec3(glm::inverse(o.WorldMatrix()) * glm::vec4(worldPose.position, 1.0f)),
            glm::inverse(o.WorldRotation()) * worldPose.rotation};
}

void ArOrigin::Follow() {
    auto* ar = GetEngine().Get<ArFramework>();
    if (!ar || !ar->Tracking() || !CameraObject) {
        return;
    }
    const ArPose pose = ToWorld(ar->DevicePose());
    CameraObject->SetWorldPosition(pose.position);
    CameraObject->SetWorldRotation(pose.rotation);
}
