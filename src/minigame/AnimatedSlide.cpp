/*
 * Moves the object along a sine wave around the position it had on its first frame.
 */
#include "minigame/AnimatedSlide.h"

#include <cmath>
#include <glm/gtc/constants.hpp>

glm::vec3 AnimatedSlide::Offset(double time) const {
    // Written as a negation so that a NaN period is caught too.
    if (!(period > 0) || !std::isfinite(time)) {
        return glm::vec3(0.0f);
    }
    // A time of 3 with a period of 2.4 is 1.25 swings, so phase 0.25, the farthest point; keeping
    // only the fraction holds precision as time grows.
    const double phase = std::fmod(time / static_cast<double>(period), 1.0);
    return axis * (amplitude * static_cast<float>(std::sin(2.0 * glm::pi<double>() * phase)));
}

void AnimatedSlide::OnFirstFrame() {
    rest = Object().localPosition;
}

void AnimatedSlide::OnLateFrame() {
    // The animator's own clock restarts with each state; the slide keeps going across states.
    const auto* animator = Object().Get<Animator>();
    const double speed = animator ? animator->speed : 1.0;
    animationTime += GetEngine().Time().scaledDelta * speed;
    Object().localPosition = rest + Offset(animationTime);
}
