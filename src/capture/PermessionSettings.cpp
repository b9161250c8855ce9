#include "capture/PermessionSettings.h"

#include "platform/devices/Gallery.h"
#include "platform/engine/Log.h"

void PermessionSettings::OnFirstFrame() {
    OpenSettings = Object().Get<Button>();
    if (OpenSettings) {
        OpenSettings->onClick.Add(*this, &PermessionSettings::OpenPermessionSettings);
    }
}

void PermessionSettings::OpenPermessionSettings() {
    if (auto* gallery = GetEngine().Get<Gallery>()) {
        gallery->OpenSettings();
    } else {
        Log::Info("no gallery: the settings page cannot be opened");
    }
    // Still without permission this refuses again and shows the panel once more; it is hidden
    // just below either way.
    if (savingObject) {
        savingObject->SaveReviewTextureAsImage();
    }
    if (PermessionMessage) {
        PermessionMessage->SetActive(false);
    }
}
