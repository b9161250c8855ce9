// The hint animations of the onboarding: on its Animator's "FadeOn" the images and labels of its
// object (and below) fade in, on "FadeOff" they fade out, over `seconds` of animation time.
// Before the first trigger the hint shows or hides as `visibleAtStart` says, from the moment it
// is first active (not a frame later). `delayIn` holds a fade-in back, so that a hint coming in
// where another one is fading out only shows once that one has gone.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/render/Material.h"
#include "platform/ui/Ui.h"

class FadeAnimation final : public Component {
public:
    float seconds = 0.3f;
    float delayIn = 0;
    bool visibleAtStart = true;

    // 0 hidden to 1 shown, as of the last frame.
    float Opacity() const { return opacity; }

protected:
    void OnActivate() override;
    void OnLateFrame() override;

private:
    void Apply();
    float opacity = 1;
    bool gathered = false;
    float from = 1;  // the opacity the current fade began at
    std::string lastState;
    double lastTime = 0;
    HeldList<std::pair<Ref<ImageElement>, float>> images;  // with their own alpha
    HeldList<std::pair<Ref<TextLabel>, float>> labels;
};
