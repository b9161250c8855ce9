// The live camera picture: asks for the camera permission, opens the front camera at its
// largest suitable resolution, shows the feed in a raw image element and keeps the element's
// aspect ratio, mirroring and rotation in step with the feed every frame. The front/back toggle
// switches cameras; every feed opened also goes to the camera quad (testQuadFilter).
//
// A feed dropped by a switch is stopped and let go at once: the view holds only its last
// picture, so a camera never keeps running, or stays in memory, behind the current one.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/devices/CameraDevices.h"
#include "platform/engine/Event.h"
#include "platform/ui/Ui.h"

class Frontcamtoggel final : public Component {
public:
    // Requested for a device that lists no resolution.
    static constexpr CameraResolution kDefaultResolution{640, 480};

    Ref<CanvasScaler> ARCanvasScaler;
    Ref<RawImageElement> CamFeed;
    Ref<RawImageElement> DisplayView;
    Ref<AspectRatioFitter> Fitter;
    Ref<Toggle> FrontCamtgl;
    Event<> EnableBlackPanel;
    Event<> DisableBlackPanel;
    std::shared_ptr<CameraFeed> fallbacktexture;
    bool camavailable = false;
    std::shared_ptr<CameraFeed> selectedCamTexture;
    std::vector<CameraDevice> mobCams;
    float aRatio = 0;
    std::int32_t orient = 0;
    float scaly = 1;
    float webCamScaleFactor = 1;

    // The value-changed listener of FrontCamtgl: on = front camera.
    void ToggleCamera(bool ison);
    void SetFrontFacingCamera();
    void SetBackFacingCamera();
    std::shared_ptr<CameraFeed> FindFrontFacingCamera();
    std::shared_ptr<CameraFeed> FindBackFacingCamera();
    CameraResolution GetHighestReolution(const CameraDevice& camdevice) const;
    void CheckMobCams();
    void ApplySelectedTexture();
    void CoyToQuadTestView();
    // Stops the feed when the scene is left (scene data calls it).
    void OnUnload();

protected:
    void OnCreate() override;
    void OnFirstFrame() override;
    void OnFrame() override;
    void OnDestroy() override;

private:
    std::shared_ptr<CameraFeed> OpenFeed(const CameraDevice& device);
    void SelectFeed(std::shared_ptr<CameraFeed> feed, TextureFilter filter);
};
