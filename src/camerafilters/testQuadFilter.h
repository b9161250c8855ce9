// The camera picture on a quad in the 3D scene: placed straight in front of a camera and sized
// to fill exactly that camera's view. Each feed the camera view opens is put on the quad's
// material, and the quad is turned against the feed's rotation and flipped for mirroring,
// differently for the front and back cameras and for Android.
//
// A photo is what the preview showed: once the feed's frames arrive the quad takes the
// picture's shape and grows past the camera's view until it covers it (the camera cuts what
// reaches beyond, as the screen cuts the preview), and it grows with the zoom of the preview.
#pragma once

#include <glm/glm.hpp>
#include <memory>

#include "platform/devices/CameraDevices.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/ui/Ui.h"

class testQuadFilter final : public Component {
public:
    // How far in front of the camera the quad sits, in world units.
    static constexpr float kDistance = 20.01f;

    Ref<Camera> Cam;
    MaterialPtr QuadMaterial;
    bool isFrontFitting = true;
    std::shared_ptr<CameraFeed> quadFeed;  // the feed shown on the quad
    glm::vec3 DefaultScaling{0.0f};
    // The camera view's holder that the pinch zoom scales (none: no zoom).
    Ref<UiRect> ZoomView;

    void CameraRelativeScaling();
    // The front/back choice; wired to the toggle ahead of the camera switch.
    void LocalScaleToggle(bool frontfitting);
    void SetQuadTexture(std::shared_ptr<CameraFeed> webcamtex);
    void ApplyFrontFitting();
    void ApplyBackFitting();
    void ApplyOrientation();
    // The fitting's flips at the picture's shape, covering the camera's view, zoomed.
    void KeepShape();

protected:
    void OnFirstFrame() override { CameraRelativeScaling(); }
    // After the zoom and the camera view have taken this frame's values.
    void OnLateFrame() override { KeepShape(); }

private:
    glm::vec3 fitted{0.0f};  // the last fitting's scale
};
