// A second camera view that follows the first: the same aspect ratio (and fitter mode), local
// scale and local rotation, every frame. What it shows is its own business.
//
// It runs after the default execution order, so it copies what the camera view was given in
// the same frame.
#pragma once

#include "platform/ui/Ui.h"

class CopyCameraViewScript final : public Component {
public:
    static constexpr int kExecutionOrder = 100;

    Ref<SceneObject> OriginalCamView;
    Ref<Toggle> CameraToggle;
    Ref<AspectRatioFitter> originalFitter;
    Ref<AspectRatioFitter> copyingFitter;
    Ref<RawImageElement> originalRaw;
    Ref<RawImageElement> copyingRaw;

    int ExecutionOrder() const override { return kExecutionOrder; }

protected:
    void OnFirstFrame() override;
    void OnFrame() override;
};
