// The AR camera: tells its listeners about every camera frame the framework delivers, that is
// every engine frame while the session tracks and the component is enabled.
//
//   camera->frameReceived.Add(*this, &UXManager::FrameChanged);
#pragma once

#include <cstdint>

#include "platform/engine/Engine.h"
#include "platform/engine/Event.h"

struct ArCameraFrame {
    double timestamp = 0;  // real seconds of the run
    std::uint64_t frame = 0;
};

class ArCamera final : public Component {
public:
    Event<const ArCameraFrame&> frameReceived;

    // After the origin has moved the camera, before everyone else's frame step.
    int ExecutionOrder() const override { return -99; }

protected:
    void OnFrame() override;
};
