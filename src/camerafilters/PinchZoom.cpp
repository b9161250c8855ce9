/*
 * Turns touches or wheel steps into a uniform scale of the camera view. OnFrame decides whether a
 * pinch is running and raises the start and end events through the Zooming flag, once per pinch.
 * Both inputs add to the present scale and pass through Limited before SetZoom.
 */
#include "camerafilters/PinchZoom.h"

#include <glm/glm.hpp>

#include "platform/input/Input.h"

void PinchZoom::OnFrame() {
    const auto* input = GetEngine().Get<Input>();
    const int touches = input ? input->TouchCount() : 0;
    // Exactly two touches count, so a third finger ends the pinch just as lifting one does.
    if (touches == 2 && frontCam) {
        ApplyZoomingViaTouches();
    } else if (Zooming) {
        StopZooming();
    }
    // The wheel stands in for the pinch where there is no touch screen: the desktop run (the
    // editor). Every phone platform has one.
    if (GetEngine().Platform() == RunPlatform::Editor && frontCam) {
        MouseHandlers();
    }
}

void PinchZoom::ApplyZoomingViaTouches() {
    if (!Zooming) {
        Zooming = true;
        OnZoomStarted.Invoke();
    }
    ZoomOnPinch();
}

void PinchZoom::StopZooming() {
    Zooming = false;
    OnZoomEnded.Invoke();
}

void PinchZoom::ZoomOnPinch() {
    const auto* input = GetEngine().Get<Input>();
    if (!input || input->TouchCount() < 2 || !CamViewtarget) {
        return;
    }
    const Touch& t0 = input->GetTouch(0);
    const Touch& t1 = input->GetTouch(1);
    // Position minus delta is where each finger was before. If the gap grows from 200 to 220 with
    // speed 0.1 and a frame of 0.02, the scale rises by 20 * 0.1 * 0.02 = 0.04.
    const float previous = glm::length((t0.position - t0.delta) - (t1.position - t1.delta));
    const float current = glm::length(t0.position - t1.position);
    const auto frame = static_cast<float>(GetEngine().Time().scaledDelta);
    const float s =
        CamViewtarget->Object().localScale.x - (previous - current) * PinchZoomSpeed * frame;
    SetZoom(Limited(s));
}

void PinchZoom::MouseHandlers() {
    const auto* input = GetEngine().Get<Input>();
    const float axis = input ? input->WheelAxis() : 0.0f;
    if (axis == 0 || !CamViewtarget) {
        return;
    }
    // With limits 1 and 1.5, a step of 0.1 takes scale 1 to 1.4, and the next is held at 1.5.
    SetZoom(Limited(axis * 4 + CamViewtarget->Object().localScale.x));
}

void PinchZoom::OnFrontCam(bool ison) {
    frontCam = ison;
    if (!ison) {
        ResetZoom();
    }
}

void PinchZoom::OnDeactivate() {
    ResetZoom();
}

float PinchZoom::Limited(float scale) const {
    if (scale < Minzoom) {
        return Minzoom;
    }
    if (scale > Maxzoom) {
        return Maxzoom;
    }
    return scale;
}

void PinchZoom::SetZoom(float scale) {
    // The target is not checked here; callers must have done so.
    CamViewtarget->Object().localScale = glm::vec3(scale);
}

void PinchZoom::ResetZoom() {
    if (CamViewtarget) {
        CamViewtarget->Object().localScale = glm::vec3(1.0f);
    }
}
