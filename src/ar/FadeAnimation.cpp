/*
 * Records the alpha of each image and label on the first frame, then in each late frame derives
 * one opacity from the animator's state and multiplies it into the recorded alphas, so an image at
 * alpha 0.5 never fades in beyond 0.5.
 */
#include "ar/FadeAnimation.h"

#include <algorithm>

void FadeAnimation::OnFirstFrame() {
    for (auto* image : Object().GetInChildren<ImageElement>()) {
        images.emplace_back(*image, image->colour.a);
    }
    for (auto* label : Object().GetInChildren<TextLabel>()) {
        labels.emplace_back(*label, label->colour.a);
    }
    opacity = visibleAtStart ? 1.0f : 0.0f;
    Apply();
}

void FadeAnimation::OnLateFrame() {
    const auto* animator = Object().Get<Animator>();
    const std::string& state = animator ? animator->CurrentState() : std::string();
    // With seconds at 0.3, a state time of 0.15 gives 0.5; a duration of zero or less counts as
    // finished at once.
    const float progress =
        seconds > 0 ? std::clamp(static_cast<float>(animator ? animator->StateTime() : 0) / seconds,
                                 0.0f, 1.0f)
                    : 1.0f;
    if (state == "FadeOn") {
        opacity = progress;
    } else if (state == "FadeOff") {
        opacity = 1.0f - progress;
    } else {
        opacity = visibleAtStart ? 1.0f : 0.0f;
    }
    Apply();
}

void FadeAnimation::Apply() {
    for (auto& [image, alpha] : images) {
        if (image) {
            image->colour.a = alpha * opacity;
        }
    }
    for (auto& [label, alpha] : labels) {
        if (label) {
            label->colour.a = alpha * opacity;
        }
    }
}
