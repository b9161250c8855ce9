// An animation clip that slides its object to and fro along an axis of its parent, paced by the
// Animator on the same object: the clip runs on scaled time times the animator's speed, so the
// pause and a speed of 0 hold it. The goalkeeper's animation.
#pragma once

#include <glm/glm.hpp>

#include "platform/engine/Engine.h"
#include "platform/render/Material.h"

class AnimatedSlide final : public Component {
public:
    glm::vec3 axis{1.0f, 0.0f, 0.0f};  // in the parent's space
    float amplitude = 0.3f;            // the farthest offset either side, in units
    float period = 2.4f;               // animation seconds for a swing there and back

    // The offset for an animation time.
    glm::vec3 Offset(double animationTime) const;

protected:
    void OnFirstFrame() override;
    void OnLateFrame() override;

private:
    glm::vec3 rest{0.0f};
    double animationTime = 0;
};
