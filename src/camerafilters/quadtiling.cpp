/*
 * Fits its object to the camera's view at the near plane, then hands the material the numbers for
 * its shader. ApplyUVTransformation reads the object's scale and the screen size only when called,
 * so a later change to either needs another call.
 */
#include "camerafilters/quadtiling.h"

#include <cmath>

#include "platform/engine/Log.h"

namespace {
constexpr float kDegreesToRadians = 0.017453292f;
}  // namespace

void quadtiling::OnFirstFrame() {
    if (!Cam) {
        Log::Info("quadtiling: no camera to fit the quad to");
        return;
    }
    const SceneObject& eye = Cam->Object();
    const float n = Cam->nearPlane;
    Object().SetWorldPosition(eye.WorldPosition() + eye.Forward() * n);
    // The tangent of half the view angle times the distance is half the visible height: at 90
    // degrees and n = 0.3, h is 0.6.
    const float h = n * std::tan(Cam->fieldOfView * kDegreesToRadians * 0.5f) * 2;
    DefaultScaling = glm::vec3(h * Cam->Aspect(), h, 1);
    Object().localScale = DefaultScaling;
    if (Quad) {
        Quad->SetMainTexture(Sample);
    }
    ApplyUVTransformation();
}

void quadtiling::ApplyUVTransformation() {
    if (!Quad) {
        Log::Info("quadtiling: no material");
        return;
    }
    const glm::vec3 scale = Object().localScale;
    Quad->SetVector("_PlaneScale", glm::vec4(scale, 0.0f));
    if (!Sample || Sample->Empty()) {
        Log::Info("quadtiling: no sample texture");
        return;
    }
    const float width = static_cast<float>(Sample->Width());
    const float height = static_cast<float>(Sample->Height());
    const float screenWidth = static_cast<float>(GetEngine().ScreenWidth());
    const float screenHeight = static_cast<float>(GetEngine().ScreenHeight());
    Quad->SetNumber("_TexRatio", width / height);
    // The axis along which the picture meets the screen's edges first sets the scale.
    const bool wider = width / height > screenWidth / screenHeight;
    // A 2000 x 1000 picture on a 1000 x 2000 screen is wider (2 against 0.5), so the widths are
    // compared and _TexScale becomes 0.5.
    const float d = wider ? width : height;
    const float s = wider ? screenWidth : screenHeight;
    Quad->SetNumber("_TexScale", 1 / (d / s));
}
