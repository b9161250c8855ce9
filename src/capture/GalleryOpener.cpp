/*
 * Hooks the button on its own object to a click handler that opens the image picker. Without a
 * button nothing is hooked up; without a gallery a click only leaves a log line.
 */
#include "capture/GalleryOpener.h"

#include "platform/devices/Gallery.h"
#include "platform/engine/Log.h"

void GalleryOpener::OnFirstFrame() {
    openGalleryButton = Object().Get<Button>();
    if (openGalleryButton) {
        openGalleryButton->onClick.Add(*this, &GalleryOpener::OnClick);
    }
}

void GalleryOpener::OnClick() {
    auto* gallery = GetEngine().Get<Gallery>();
    if (!gallery) {
        Log::Info("no gallery: the picker cannot be opened");
        return;
    }
    // The picked path and the permission answer are both ignored.
    gallery->GetImageFromGallery([](const std::string&) {}, kTitle, kType);
}
