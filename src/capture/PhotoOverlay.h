// The overlay shown over the camera view, also on a quad in front of the capture camera: the
// camera sees the camera quad with the overlay over it, so a photo carries the overlay the user
// sees. The quad fills the camera's view at its distance and follows the overlay image's
// picture, colour and visibility every frame (after the strips have chosen it).
//
//   auto& overlay = scene.Object("OverlayQuad");
//   overlay.Add<RenderedSurface>().materials = {material};
//   auto& follow = overlay.Add<PhotoOverlay>();
//   follow.Overlay = overlayImage;  follow.Cam = captureCamera;  follow.QuadMaterial = material;
#pragma once

#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/ui/Ui.h"

class PhotoOverlay final : public Component {
public:
    // In front of the camera quad (testQuadFilter sits at 20.01), behind nothing else.
    static constexpr float kDefaultDistance = 10.0f;

    Ref<RawImageElement> Overlay;
    Ref<Camera> Cam;
    MaterialPtr QuadMaterial;
    float Distance = kDefaultDistance;

    // Places and sizes the quad to fill the camera's view at Distance.
    void FitToCamera();
    // Takes over the overlay image's current picture and colour.
    void Follow();

protected:
    void OnFirstFrame() override;
    void OnLateFrame() override { Follow(); }
};
