/*
 * Takes the UiRect from its own object on the first frame and sizes it once; a later change of
 * screen size needs another AdjustCanvasDimension call.
 */
#include "shell/CanvasAdjustment.h"

#include "platform/engine/Log.h"

void CanvasAdjustment::OnFirstFrame() {
    Canvas2Adjust = Object().Get<UiRect>();
    AdjustCanvasDimension();
}

void CanvasAdjustment::AdjustCanvasDimension() {
    const int width = GetEngine().ScreenWidth();
    const int height = GetEngine().ScreenHeight();
    if (Canvas2Adjust) {
        Canvas2Adjust->size = {static_cast<float>(width), static_cast<float>(height)};
    }
    Log::Info(std::to_string(width) + " " + std::to_string(height));
}
