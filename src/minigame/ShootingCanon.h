// Puts the shooting position in front of the camera: half a unit ahead of it, under the bottom
// centre of the screen (100 pixels above the bottom edge).
#pragma once

#include "platform/engine/Engine.h"

class ShootingCanon final : public Component {
public:
    static constexpr float kDistance = 0.5f;
    static constexpr float kAboveBottom = 100.0f;

protected:
    void OnFirstFrame() override;
};
