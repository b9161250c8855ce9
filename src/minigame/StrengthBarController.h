// The strength bar: its knob climbs from -390 to +390 during the first second of a hold and
// returns to the bottom when the ball is unloaded. The bar's fill stays whole.
#pragma once

#include "minigame/StrengthBarEvent.h"
#include "platform/engine/Engine.h"
#include "platform/ui/Ui.h"

class StrengthBarController final : public Component {
public:
    Ref<ImageElement> StrengthBar;
    Ref<ImageElement> StrengthIndecator;
    StrengthBarEvent UpdateStrengthBar;

    static constexpr float kBottom = -390;
    static constexpr float kTop = 390;

    void InitializeBar();
    void UpdateStrengthIndecator(float strength);
    static float Map(float value, float from1, float to1, float from2, float to2);

protected:
    void OnFirstFrame() override;

private:
    void SetKnob(float y);
};
