/*
 * Derives one opacity per late frame from the Animator's state and its time, then multiplies it
 * into the alpha each image and label had at first activation. A fade blends from the opacity held
 * when it began, so interrupting one causes no jump.
 */
#include "ar/FadeAnimation.h"

#include <algorithm>

void FadeAnimation::OnActivate() {
    if (gathered) {
        return;
    }
    // A second gathering would record alphas already scaled by the opacity, so a hint faded to 0
    // could never show again.
    gathered = true;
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
    const double time = animator ? animator->StateTime() : 0;
    // Time running backwards under an unchanged state name also counts as a new fade.
    if (state != lastState || time < lastTime) {
        from = opacity;  // a new fade goes on from where the last one left it
        lastState = state;
    }
    lastTime = time;
    const auto share = [this](double t) {
        return seconds > 0 ? std::clamp(static_cast<float>(t) / seconds, 0.0f, 1.0f)
                           : (t >= 0 ? 1.0f : 0.0f);
    };
    if (state == "FadeOn") {
        // With seconds 0.3, delayIn 0.3 and from 0.4, time 0.45 gives share 0.5 and opacity 0.7.
        opacity = time < delayIn && from <= 0 ? 0.0f : from + (1 - from) * share(time - delayIn);
    } else if (state == "FadeOff") {
        opacity = from * (1 - share(time));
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
