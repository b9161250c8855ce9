// Zooms the camera view: a two-finger pinch (or the mouse wheel where there is no touch input)
// scales the view between Minzoom and Maxzoom, while the front camera is shown.
#pragma once

#include "platform/engine/Event.h"
#include "platform/ui/Ui.h"

class PinchZoom final : public Component {
public:
    float PinchZoomSpeed = 0;
    float Maxzoom = 1.5f;
    float Minzoom = 1;
    Ref<UiRect> CamViewtarget;
    Event<> OnZoomStarted;
    Event<> OnZoomEnded;
    bool Zooming = false;
    bool frontCam = true;

    void ApplyZoomingViaTouches();
    void StopZooming();
    void ZoomOnPinch();
    void MouseHandlers();
    // Called with the front/back toggle's state: zoom is for the front camera only.
    void OnFrontCam(bool ison);

protected:
    void OnFrame() override;
    void OnDeactivate() override;

private:
    float Limited(float scale) const;
    void SetZoom(float scale);
    void ResetZoom();
};
