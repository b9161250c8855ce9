/*
 * Registers for the host message in the constructor, looks up the capture component on the first
 * frame and passes each message on to its CaptureOnclick.
 */
#include "capture/VolumeButtonHandler.h"

#include "platform/engine/Log.h"

VolumeButtonHandler::VolumeButtonHandler() {
    Answers("VolumeChanged", &VolumeButtonHandler::VolumeChanged);
}

void VolumeButtonHandler::OnFirstFrame() {
    captureController = GetEngine().FindFirst<Cptureimage>();
}

void VolumeButtonHandler::VolumeChanged(const std::string&) {
    if (ImageReview && ImageReview->ActiveInHierarchy()) {
        return;  // a photo is being reviewed
    }
    // Also covers a message that arrives before OnFirstFrame has found the component.
    if (!captureController) {
        Log::Info("volume key: no capture component to take a photo");
        return;
    }
    captureController->CaptureOnclick();
}
