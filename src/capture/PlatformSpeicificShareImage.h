// On the share button: shows the share icon of the platform, iPhone's or the Android one
// (used everywhere else), each time the button is shown.
#pragma once

#include "platform/render/Texture.h"
#include "platform/ui/Ui.h"

class PlatformSpeicificShareImage final : public Component {
public:
    TexturePtr AndroidShare;
    TexturePtr IOSShare;
    Ref<ImageElement> shareButtonSprite;

protected:
    void OnActivate() override;
};
