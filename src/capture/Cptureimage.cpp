#include "capture/Cptureimage.h"

#include <utility>

#include "capture/Texture2Image.h"
#include "platform/data/Files.h"
#include "platform/devices/ShareSheet.h"
#include "platform/engine/Log.h"
#include "platform/render/Renderer.h"

namespace {

// The capture camera draws the 3D content only (the camera quad and the overlay quad in front
// of it): the canvas holds the screen's controls, which are not part of a photo.
constexpr bool kPhotoWithCanvas = false;

void Play(const Ref<SoundSource>& sound) {
    if (sound) {
        sound->Play();
    }
}

void Show(const Ref<SceneObject>& object, bool visible) {
    if (object) {
        object->SetActive(visible);
    }
}

}  // namespace

void Cptureimage::OnCreate() {
    Show(Blinking, false);
    if (SceneObject* panel = ReviewPanel()) {
        panel->SetActive(false);
    }
    Texture2Image::ImageSaved.Add(*this, &Cptureimage::EnableSavePopUp);
    Texture2Image::OpenSettings.Add(*this, &Cptureimage::OnOpenSettings);
    Texture2Image::SaveFailed.Add(*this, &Cptureimage::OnSaveFailed);
    // The desktop is not the Windows editor, where this path could not be used: it is set on
    // every platform the system runs on here.
    cachePath = AppFolders::TemporaryCacheFolder() + kShareFileName;
}

void Cptureimage::OnFirstFrame() {
    if (RCam && RCam->targetTexture) {
        // A target left on the camera by scene data: its pixels go, the assignment stays until
        // the first capture clears it.
        RCam->targetTexture->Release();
    }
    const Engine& engine = GetEngine();
    CaptureRenderTexture =
        std::make_shared<RenderTarget>(engine.ScreenWidth(), engine.ScreenHeight(), 24);
}

void Cptureimage::OnDestroy() {
    // The events outlive every scene: a later camera screen must be the only one they call.
    Texture2Image::ImageSaved.Remove(*this, &Cptureimage::EnableSavePopUp);
    Texture2Image::OpenSettings.Remove(*this, &Cptureimage::OnOpenSettings);
    Texture2Image::SaveFailed.Remove(*this, &Cptureimage::OnSaveFailed);
    review.reset();
    CaptureRenderTexture.reset();
}

SceneObject* Cptureimage::ReviewPanel() const {
    return ReviewImage ? ReviewImage->Object().Parent() : nullptr;
}

void Cptureimage::CaptureOnclick() {
    // Two volume messages or taps in one frame would take two photos of the same picture, the
    // second replacing the first under review: the first one takes it.
    const std::uint64_t frame = GetEngine().Time().frame;
    if (capturedInFrame && *capturedInFrame == frame) {
        Log::Info("capture already requested in this frame");
        return;
    }
    capturedInFrame = frame;
    captureSaved = false;
    Log::Info("capture requested");
    Play(CameraSnapAudio);
    StartRoutine(CaptureScreenshotReview());
}

Routine Cptureimage::CaptureScreenshotReview() {
    if (!RCam || !CaptureRenderTexture || CaptureRenderTexture->Released()) {
        Log::Info("no capture camera or render texture: no photo taken");
        co_return;
    }
    RCam->targetTexture = CaptureRenderTexture;
    co_await WaitEndOfFrame{};

    // Everything else in the frame has run: the quads show this frame's camera picture and
    // overlay. Both may have gone while waiting (the screen left, the target released).
    Camera* camera = RCam.Get();
    RenderTargetPtr target = CaptureRenderTexture;
    if (!camera || !target || target->Released()) {
        Log::Info("no capture camera or render texture: no photo taken");
        co_return;
    }
    Renderer* renderer = GetEngine().Get<Renderer>();
    if (!renderer ||
        !renderer->RenderCamera(GetEngine(), camera, target->Colour(), kPhotoWithCanvas)) {
        Log::Info("the capture camera could not be rendered: no photo taken");
        camera->targetTexture = nullptr;
        co_return;
    }
    TexturePtr photo = Texture2Image::SnapShotFromRenderTexture(target);
    if (photo) {
        // The photo under review until now is let go here (and by the review image below).
        review = std::move(photo);
        review->name = "review";
        Show(Blinking, true);
        Show(SaveFailedPopUp, false);
        if (ReviewImage) {
            ReviewImage->texture = review;
        }
        if (SceneObject* panel = ReviewPanel()) {
            panel->SetActive(true);
        }
    }
    camera->targetTexture = nullptr;
}

void Cptureimage::SaveReviewTextureAsImage() {
    Play(ButtonSound);
    if (captureSaved) {
        return;  // a photo is saved at most once
    }
    saveStored = false;
    Texture2Image::SaveTextureAsImage(review, SavePath);
    if (saveStored) {
        captureSaved = true;
    }
}

void Cptureimage::SharePreviewImage() {
    Play(ButtonSound);
    if (!review) {
        Log::Info("no photo to share");
        return;
    }
    if (cachePath.empty()) {
        Log::Info("no cache path to share the photo from");
        return;
    }
    // A failed write leaves a log line there, and the share sheet is not opened.
    if (!Texture2Image::SaveTextureAsImageToCache(review, cachePath)) {
        return;
    }
    auto* sheet = GetEngine().Get<ShareSheet>();
    if (!sheet) {
        Log::Info("no share sheet: the photo is not shared");
        return;
    }
    ShareRequest request;
    request.files.push_back(SharedFile{cachePath, {}});
    sheet->Share(request);
}

void Cptureimage::OnUnload() {
    if (CaptureRenderTexture) {
        CaptureRenderTexture->Release();
    }
    Log::Info("camera render texture released");
}

void Cptureimage::EnableSavePopUp() {
    saveStored = true;
    Show(SaveFailedPopUp, false);
    Show(SavingPopUp, true);
}

void Cptureimage::OnOpenSettings() {
    Show(PermessionSettings, true);
}

void Cptureimage::OnSaveFailed() {
    Log::Info("the photo was not saved to the gallery; it stays under review");
    Show(SavingPopUp, false);
    Show(SaveFailedPopUp, true);
}
