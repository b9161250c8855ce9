// Puts the shooting position in front of the camera: half a unit ahead of it, under the bottom
// centre of the screen (100 pixels above the bottom edge), and aims shots from there at what the
// middle of the view shows: the first solid thing along the camera's line of sight (a ball
// aside), or a point far along it. A shot of a given speed is lifted just enough for its arc
// (gravity and the ball's drag) to meet that point; one too weak to reach it goes as far as it
// can towards it.
#pragma once

#include <glm/glm.hpp>

#include "platform/engine/Engine.h"

class ShootingCanon final : public Component {
public:
    static constexpr float kDistance = 0.5f;
    static constexpr float kAboveBottom = 100.0f;
    static constexpr float kFarAim = 20.0f;  // metres, when the line of sight meets nothing

    // The point the middle of the view shows, in the world.
    glm::vec3 AimPoint() const;
    // The direction (unit length) to shoot from here at `speed` m/s, for a ball whose velocity
    // falls by e^-drag per second, to meet the aim point.
    glm::vec3 ShotDirection(float speed, float drag) const;

protected:
    void OnFirstFrame() override;
};
