// The sound switch: on (knob at x 57) plays the effects, off (knob at x 18) mutes them. The
// position the scene starts with is not applied until the value first changes.
#pragma once

#include <glm/glm.hpp>

#include "platform/engine/Engine.h"
#include "platform/ui/Ui.h"

class MiniGameSoundSystem;

class SoundToggle final : public Component {
public:
    Ref<ImageElement> SoundRoll;
    Ref<Toggle> soundToggle;
    Ref<MiniGameSoundSystem> soundSystem;
    glm::vec2 cashedpos{0.0f};

    static constexpr float kOnX = 57;
    static constexpr float kOffX = 18;

    void OnValueChanged(bool ison);

protected:
    void OnFirstFrame() override;
};
