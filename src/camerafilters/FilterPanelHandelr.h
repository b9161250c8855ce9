// The overlay display over the camera picture: shows the overlay of the selected filter, or a
// loading hint while there is none. The selection reaches it through the process-wide
// ScrollerChanged, which each new handler takes over when it is created.
#pragma once

#include "camerafilters/FilterEvent.h"
#include "platform/ui/Ui.h"

class FilterPanelHandelr final : public Component {
public:
    static inline FilterEvent ScrollerChanged;
    Ref<SceneObject> loadingFeedback;
    Ref<RawImageElement> CameraView;
    Ref<RawImageElement> filterImage;

    void OnScrollerChanged(TexturePtr filter);

protected:
    void OnCreate() override;
};
