// Sizes its own user-interface rectangle to the screen in pixels.
#pragma once

#include "platform/ui/Ui.h"

class CanvasAdjustment final : public Component {
public:
    Ref<UiRect> Canvas2Adjust;

    void AdjustCanvasDimension();

protected:
    void OnFirstFrame() override;
};
