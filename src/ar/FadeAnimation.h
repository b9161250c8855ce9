// The hint animations of the onboarding: on its Animator's "FadeOn" the images and labels of its
// object (and below) fade in, on "FadeOff" they fade out, over `seconds` of animation time.
// Before the first trigger the hint shows or hides as `visibleAtStart` says.
#pragma once

#include <utility>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/render/Material.h"
#include "platform/ui/Ui.h"

class FadeAnimation final : public Component {
public:
    float seconds = 0.3f;
    bool visibleAtStart = true;

    // 0 hidden to 1 shown, as of the last frame.
    float Opacity() const { return opacity; }

protected:
    void OnFirstFrame() override;
    void OnLateFrame() override;

private:
    void Apply();
    float opacity = 1;
    HeldList<std::pair<Ref<ImageElement>, float>> images;  // with their own alpha
    HeldList<std::pair<Ref<TextLabel>, float>> labels;
};
