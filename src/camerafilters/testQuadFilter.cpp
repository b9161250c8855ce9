#include "camerafilters/testQuadFilter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <glm/gtc/quaternion.hpp>
#include <string>

#include "platform/engine/Log.h"

namespace {

constexpr float kDegreesToRadians = 0.017453292f;

std::string VectorText(const glm::vec3& v) {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "(%.2f, %.2f, %.2f)", v.x, v.y, v.z);
    return buffer;
}

}  // namespace

void testQuadFilter::CameraRelativeScaling() {
    if (!Cam) {
        Log::Info("testQuadFilter: no camera to fit the quad to");
        return;
    }
    const SceneObject& eye = Cam->Object();
    Object().SetWorldPosition(eye.WorldPosition() + eye.Forward() * kDistance);
    // With a 90 degree view the height is 2 * 20.01 = 40.02; an aspect of 0.5 then gives a width
    // of 20.01.
    const float h = std::tan(Cam->fieldOfView * kDegreesToRadians * 0.5f) * kDistance * 2;
    DefaultScaling = glm::vec3(h * Cam->Aspect(), h, 1);
    Object().localScale = DefaultScaling;
    Log::Info(VectorText(DefaultScaling));
}

void testQuadFilter::LocalScaleToggle(bool frontfitting) {
    isFrontFitting = frontfitting;
}

// A null feed leaves the previous one, its scale and its rotation in place.
void testQuadFilter::SetQuadTexture(std::shared_ptr<CameraFeed> webcamtex) {
    if (!webcamtex) {
        Log::Info("testQuadFilter: no camera texture for the quad");
        return;
    }
    quadFeed = std::move(webcamtex);
    if (isFrontFitting) {
        ApplyFrontFitting();
    } else {
        ApplyBackFitting();
    }
    ApplyOrientation();
}

// Width and height are exchanged: the quad is turned by the feed's rotation afterwards, and a
// phone camera's picture is a quarter turn away from the portrait view.
void testQuadFilter::ApplyFrontFitting() {
    if (!quadFeed) {
        return;
    }
    const float w = DefaultScaling.x;
    const float h = DefaultScaling.y;
    const float m = quadFeed->VerticallyMirrored() ? -1.0f : 1.0f;
    // The same on every platform: the camera view shows a front camera's picture mirrored on
    // each (a selfie preview), and a saved selfie is what the preview showed.
    Object().localScale = glm::vec3(m * h, -w, 1);
    fitted = Object().localScale;
}

void testQuadFilter::ApplyBackFitting() {
    if (!quadFeed) {
        return;
    }
    const float w = DefaultScaling.x;
    const float h = DefaultScaling.y;
    const float m = quadFeed->VerticallyMirrored() ? -1.0f : 1.0f;
    Object().localScale = GetEngine().Platform() == RunPlatform::Android ? glm::vec3(h, m * w, 1)
                                                                         : glm::vec3(h, -w, 1);
    fitted = Object().localScale;
}

void testQuadFilter::ApplyOrientation() {
    if (!quadFeed) {
        return;
    }
    // Negated to turn the quad against the feed: a reported 90 becomes -90 degrees about z.
    const float angle = -static_cast<float>(quadFeed->RotationAngle());
    Object().localRotation = glm::quat(glm::vec3(0.0f, 0.0f, glm::radians(angle)));
    if (QuadMaterial) {
        QuadMaterial->SetMainTexture(quadFeed->GetTexture());
    } else {
        Log::Info("testQuadFilter: no material for the camera texture");
    }
}

void testQuadFilter::KeepShape() {
    if (!quadFeed || fitted == glm::vec3(0.0f)) {
        return;
    }
    const float zoom = ZoomView ? ZoomView->Object().localScale.x : 1.0f;
    const float w = static_cast<float>(quadFeed->Width());
    const float h = static_cast<float>(quadFeed->Height());
    glm::vec3 scale = fitted;
    // Until real frames arrive the feed's size says nothing of its shape.
    if (w > 100 && h > 100 && DefaultScaling.x > 0 && DefaultScaling.y > 0) {
        // The quad's x runs along the picture's width; turned a quarter it spans the view's
        // height.
        const float angle = glm::radians(static_cast<float>(quadFeed->RotationAngle()));
        const bool quarter = std::abs(std::sin(angle)) > std::abs(std::cos(angle));
        const float across = quarter ? DefaultScaling.y : DefaultScaling.x;
        const float up = quarter ? DefaultScaling.x : DefaultScaling.y;
        const float cover = std::max(across / w, up / h);
        scale = glm::vec3(std::copysign(cover * w, fitted.x), std::copysign(cover * h, fitted.y),
                          fitted.z);
    }
    Object().localScale = glm::vec3(scale.x * zoom, scale.y * zoom, scale.z);
}
