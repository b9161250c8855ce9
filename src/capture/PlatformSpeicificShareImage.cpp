/*
 * Chooses the icon anew on every activation; an object without an ImageElement is left alone.
 */
#include "capture/PlatformSpeicificShareImage.h"

void PlatformSpeicificShareImage::OnActivate() {
    if (auto* image = Object().Get<ImageElement>()) {
        image->sprite = GetEngine().Platform() == RunPlatform::IOS ? IOSShare : AndroidShare;
    }
}
