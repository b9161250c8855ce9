/*
 * Shows a strength as the height of a knob. The first frame registers the handler and puts the
 * knob at the bottom; each event is then limited to 0 to 1, mapped to a height and handed to
 * SetKnob.
 */
#include "minigame/StrengthBarController.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "platform/engine/Log.h"

namespace {
// The shortest text that reads back as the same float ("0.5", "1").
std::string FloatText(float value) {
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    // std::to_chars writes no terminating zero, so the end pointer sets the length.
    return result.ec == std::errc() ? std::string(buffer, result.ptr) : std::string("?");
}
}  // namespace

void StrengthBarController::OnFirstFrame() {
    UpdateStrengthBar.Clear();
    UpdateStrengthBar.Add(*this, &StrengthBarController::UpdateStrengthIndecator);
    InitializeBar();
}

void StrengthBarController::InitializeBar() {
    if (StrengthBar) {
        StrengthBar->SetFillAmount(1);
    }
    SetKnob(kBottom);
}

void StrengthBarController::UpdateStrengthIndecator(float strength) {
    Log::Info(FloatText(strength));
    // std::clamp would pass NaN through to the knob's position.
    const float c = std::isnan(strength) ? 0.0f : std::clamp(strength, 0.0f, 1.0f);
    SetKnob(Map(c, 0, 1, kBottom, kTop));
}

float StrengthBarController::Map(float value, float from1, float to1, float from2, float to2) {
    // A strength of 0.25 gives 0.25 * 780 - 390 = -195. from1 and to1 must differ.
    return (value - from1) / (to1 - from1) * (to2 - from2) + from2;
}

void StrengthBarController::SetKnob(float y) {
    if (!StrengthIndecator) {
        return;
    }
    if (auto* rect = StrengthIndecator->Object().Get<UiRect>()) {
        rect->anchoredPosition = {0.0f, y};
    }
}
