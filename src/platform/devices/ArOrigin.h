// The AR origin: the rig whose object is the session's space and which carries the AR camera.
// While it is enabled and the session tracks, it moves the camera object to the device's pose
// before anyone's frame step, so everything in the frame sees where the device is.
#pragma once

#include "platform/devices/ArFramework.h"
#include "platform/engine/Engine.h"

class ArOrigin final : public Component {
public:
    Ref<SceneObject> CameraObject;

    int ExecutionOrder() const override { return -100; }
    // A pose in session space, in world space (and back).
    ArPose ToWorld(const ArPose& sessionPose) const;
    ArPose ToSession(const ArPose& worldPose) const;

protected:
    void OnActivate() override { Follow(); }
    void OnFrame() override { Follow(); }

private:
    void Follow();
};
