// The camera picture on a quad in the 3D scene: placed straight in front of a camera and sized
// to fill exactly that camera's view. Each feed the camera view opens is put on the quad's
// material, and the quad is turned against the feed's rotation and flipped for mirroring,
// differently for the front and back cameras and for Android.
#pragma once

#include <glm/glm.hpp>
#include <memory>

#include "platform/devices/CameraDevices.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"

class testQuadFilter final : public Component {
public:
    // How far in front of the camera the quad sits, in world units.
    static constexpr float kDistance = 20.01f;

    Ref<Camera> Cam;
    MaterialPtr QuadMaterial;
    bool isFrontFitting = true;
    std::shared_ptr<CameraFeed> quadFeed;  // the feed shown on the quad
    glm::vec3 DefaultScaling{0.0f};

    void CameraRelativeScaling();
    // The front/back choice; wired to the toggle ahead of the camera switch.
    void LocalScaleToggle(bool frontfitting);
    void SetQuadTexture(std::shared_ptr<CameraFeed> webcamtex);
    void ApplyFrontFitting();
    void ApplyBackFitting();
    void ApplyOrientation();

protected:
    void OnFirstFrame() override { CameraRelativeScaling(); }
};
