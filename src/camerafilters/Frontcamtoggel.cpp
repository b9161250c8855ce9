/*
 * Takes one camera feed at a time from the device list to the screen. The first frame reads the
 * list, selects the front camera and starts its feed through ApplySelectedTexture; a toggle stops
 * the old feed and repeats the last two steps for the other camera. selectedCamTexture and
 * camavailable are the shared state, and OnFrame does nothing unless both are set. A search
 * without a match yields a null feed, which ends with camavailable false.
 */
#include "camerafilters/Frontcamtoggel.h"

#include <glm/gtc/quaternion.hpp>
#include <string>

#include "camerafilters/testQuadFilter.h"
#include "platform/engine/Log.h"

namespace {

constexpr int kAnisotropicLevel = 9;

CameraDevices* Cameras(const Component& c) {
    return c.GetEngine().Get<CameraDevices>();
}

}  // namespace

void Frontcamtoggel::OnCreate() {
    // The answer is not awaited: the feed is requested anyway and the platform decides what a
    // feed without permission shows.
    if (auto* cameras = Cameras(*this); cameras && !cameras->HasPermission(kCameraPermission)) {
        cameras->RequestPermission(kCameraPermission);
    }
}

void Frontcamtoggel::OnFirstFrame() {
    if (FrontCamtgl) {
        // Before our listener is attached, so turning it on does not switch cameras.
        FrontCamtgl->SetIsOn(true);
        FrontCamtgl->onValueChanged.Add(*this, &Frontcamtoggel::ToggleCamera);
    }
    auto* cameras = Cameras(*this);
    // The list is read once here, and later toggles search this copy. With no camera service it is
    // empty, and the calls below then end in a null feed without further checks.
    mobCams = cameras ? cameras->Devices() : std::vector<CameraDevice>{};
    CheckMobCams();
    SetFrontFacingCamera();
    ApplySelectedTexture();
}

void Frontcamtoggel::CheckMobCams() {
    if (mobCams.empty()) {
        Log::Info("No Camera Detected");
        camavailable = false;
    }
}

CameraResolution Frontcamtoggel::GetHighestReolution(const CameraDevice& camdevice) const {
    const auto& resolutions = camdevice.availableResolutions;
    if (resolutions.empty()) {
        Log::Info("camera " + camdevice.name + " lists no resolution, requesting " +
                  std::to_string(kDefaultResolution.width) + "x" +
                  std::to_string(kDefaultResolution.height));
        return kDefaultResolution;
    }
    const bool android = GetEngine().Platform() == RunPlatform::Android;
    CameraResolution best = resolutions.front();
    for (const auto& r : resolutions) {
        // A candidate must be larger in both directions, so the result depends on the list order
        // and need not have the most pixels. Starting from 640x480, 1280x720 wins; 1024x768 after
        // it does not, since 1024 is less than 1280.
        if (r.width > best.width && r.height > best.height) {
            // On Android only a portrait-shaped resolution may win.
            if (!android || r.width < r.height) {
                best = r;
            }
        }
    }
    // The first entry is the starting value and is not tested for shape, so on Android it is
    // returned, even if landscape, when no larger portrait entry follows.
    return best;
}

std::shared_ptr<CameraFeed> Frontcamtoggel::OpenFeed(const CameraDevice& device) {
    auto* cameras = Cameras(*this);
    if (!cameras) {
        return nullptr;
    }
    const CameraResolution r = GetHighestReolution(device);
    return cameras->CreateFeed(device.name, r.width, r.height);
}

std::shared_ptr<CameraFeed> Frontcamtoggel::FindFrontFacingCamera() {
    for (const auto& device : mobCams) {
        if (device.isFrontFacing) {
            return OpenFeed(device);
        }
    }
    Log::Info("No Front Facing Camera");
    return nullptr;
}

std::shared_ptr<CameraFeed> Frontcamtoggel::FindBackFacingCamera() {
    for (const auto& device : mobCams) {
        // Back cameras of another kind are passed over, so a device with no wide-angle one counts
        // as having no back camera.
        if (!device.isFrontFacing && device.kind == CameraKind::WideAngle) {
            return OpenFeed(device);
        }
    }
    Log::Info("No Back Facing Camera");
    return nullptr;
}

// Replaces the held feed without stopping it, so a caller that switches cameras must call Stop
// first. A null feed is accepted and leaves nothing selected.
void Frontcamtoggel::SelectFeed(std::shared_ptr<CameraFeed> feed, TextureFilter filter) {
    // The feed held until now (already stopped by a switch) is let go here.
    selectedCamTexture = std::move(feed);
    if (selectedCamTexture) {
        selectedCamTexture->anisotropicLevel = kAnisotropicLevel;
        selectedCamTexture->filterMode = filter;
    }
}

void Frontcamtoggel::SetFrontFacingCamera() {
    SelectFeed(FindFrontFacingCamera(), TextureFilter::Trilinear);
}

void Frontcamtoggel::SetBackFacingCamera() {
    SelectFeed(FindBackFacingCamera(), TextureFilter::Bilinear);
}

void Frontcamtoggel::ApplySelectedTexture() {
    if (!selectedCamTexture) {
        // Clears the flag left by an earlier feed, so that OnFrame stops updating the view.
        camavailable = false;
        Log::Info("No camera texure returned");
        return;
    }
    CameraFeed& feed = *selectedCamTexture;
    feed.Start();
    feed.SetAutoFocusPoint(glm::vec2(feed.Width() / 2, feed.Height() / 2));
    if (CamFeed) {
        CamFeed->colour = Colour{1, 1, 1, 1};
        CamFeed->texture = feed.GetTexture();
    }
    if (ARCanvasScaler) {
        ARCanvasScaler->referenceResolution =
            glm::vec2(static_cast<float>(feed.Width()), static_cast<float>(feed.Height()));
    }
    // Set only after the feed is started and assigned, since this flag lets OnFrame use it.
    camavailable = true;
    CoyToQuadTestView();
}

void Frontcamtoggel::CoyToQuadTestView() {
    if (!selectedCamTexture) {
        return;
    }
    selectedCamTexture->wrapMode = TextureWrap::Clamp;
    if (auto* quad = GetEngine().FindFirst<testQuadFilter>()) {
        quad->SetQuadTexture(selectedCamTexture);
    }
}

void Frontcamtoggel::OnFrame() {
    if (!camavailable || !selectedCamTexture) {
        return;
    }
    const CameraFeed& feed = *selectedCamTexture;
    // Until real frames arrive the feed reports a placeholder size that says nothing of its shape.
    if (feed.Width() > 100 && feed.Height() > 100) {
        // For example, 1280 by 720 gives about 1.78; the casts keep the fraction.
        aRatio = static_cast<float>(feed.Width()) / static_cast<float>(feed.Height());
        if (Fitter) {
            Fitter->SetEnabled(true);
            Fitter->aspectRatio = aRatio;
            // A fitter lays its rectangle out when switched on; it is off again before its own
            // pass.
            Fitter->Apply();
            Fitter->SetEnabled(false);
        }
    }
    scaly = feed.VerticallyMirrored() ? -1.0f : 1.0f;
    if (!CamFeed) {
        return;
    }
    SceneObject& view = CamFeed->Object();
    const bool front = FrontCamtgl && FrontCamtgl->IsOn();
    // The front view has its y axis flipped, so a vertically mirrored feed is corrected on x there
    // and on y for the back camera. With a mirrored feed and factor 1, the front scale is (-1, -1,
    // 1) and the back scale (1, -1, 1).
    glm::vec3 scale = front ? glm::vec3(scaly, -1, 1) : glm::vec3(1, scaly, 1);
    view.localScale = scale * webCamScaleFactor;
    // The view turns against the feed's reported angle: 90 becomes -90 degrees about z, converted
    // to radians below.
    orient = -feed.RotationAngle();
    view.localRotation = glm::quat(glm::vec3(0.0f, 0.0f, glm::radians(static_cast<float>(orient))));
}

void Frontcamtoggel::ToggleCamera(bool ison) {
    if (CamFeed) {
        CamFeed->colour = Colour{0, 0, 0, 1};
    }
    if (selectedCamTexture) {
        EnableBlackPanel.Invoke();
        // The old camera is stopped before the next one is opened, because SelectFeed merely drops
        // the reference.
        selectedCamTexture->Stop();
    }
    if (ison) {
        SetFrontFacingCamera();
    } else {
        SetBackFacingCamera();
    }
    ApplySelectedTexture();
    if (CamFeed) {
        CamFeed->colour = Colour{1, 1, 1, 1};
    }
    DisableBlackPanel.Invoke();
}

void Frontcamtoggel::OnUnload() {
    if (selectedCamTexture) {
        // The feed stays selected here; OnDestroy stops it again and releases it, so Stop can run
        // twice on one feed.
        selectedCamTexture->Stop();
    }
    Log::Info("Webcam stopped");
}

void Frontcamtoggel::OnDestroy() {
    // Leaving the scene without OnUnload must not leave the camera running.
    if (selectedCamTexture) {
        selectedCamTexture->Stop();
        selectedCamTexture.reset();
    }
}
