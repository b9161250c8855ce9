/*
 * Fits the quad to the camera once, on the first frame, then copies the overlay image's texture
 * and tint onto it in each late frame. A later change of Distance or of the camera's field of view
 * therefore shows only after another FitToCamera call.
 */
#include "capture/PhotoOverlay.h"

#include <cmath>
#include <glm/glm.hpp>

#include "platform/engine/Log.h"

void PhotoOverlay::OnFirstFrame() {
    FitToCamera();
    Follow();
}

void PhotoOverlay::FitToCamera() {
    if (!Cam) {
        Log::Info("PhotoOverlay: no camera to place the overlay in front of");
        return;
    }
    const SceneObject& eye = Cam->Object();
    SceneObject& quad = Object();
    quad.SetWorldPosition(eye.WorldPosition() + eye.Forward() * Distance);
    quad.SetWorldRotation(eye.WorldRotation());
    // Height of the view at Distance: a field of view of 60 degrees and a Distance of 10 give
    // tan(30°) * 10 * 2, about 11.55.
    const float h = std::tan(glm::radians(Cam->fieldOfView) * 0.5f) * Distance * 2;
    quad.localScale = glm::vec3(h * Cam->Aspect(), h, 1);
}

void PhotoOverlay::Follow() {
    const bool shown =
        Overlay && Overlay->IsActiveAndEnabled() && Overlay->texture && Overlay->colour.a > 0;
    if (QuadMaterial) {
        QuadMaterial->SetMainTexture(shown ? Overlay->texture : nullptr);
        if (shown) {
            const Colour& c = Overlay->colour;
            QuadMaterial->colour = glm::vec4(c.r, c.g, c.b, c.a);
        }
    }
    // A quad without a picture would draw as a solid colour.
    if (auto* surface = Object().Get<RenderedSurface>()) {
        surface->visible = shown;
    }
}
