// Receives the host's "VolumeChanged" message (a volume key was pressed) and takes a photo,
// unless one is being reviewed.
#pragma once

#include <string>

#include "capture/Cptureimage.h"
#include "platform/engine/Engine.h"

class VolumeButtonHandler final : public Component {
public:
    VolumeButtonHandler();

    Ref<SceneObject> ImageReview;
    Ref<Cptureimage> captureController;

    // The host message; its text is not looked at.
    void VolumeChanged(const std::string& empty);

protected:
    void OnFirstFrame() override;
};
