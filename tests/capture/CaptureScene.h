// A small camera screen for the capture components, wired as the real screen wires them: the
// capture camera with a red picture quad in front of it and the overlay quad nearer still, the
// overlay image on the canvas (a blue frame around a transparent middle), the review panel with
// its controls and pop-ups, the flash, the permission panel, the exit control whose OnQuit frees
// the render target, the volume-key receiver and a screenshot-share button. A 90 x 160 screen keeps
// the pictures small; the folders of each test are temporary.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "capture/BackFromCameraFilters.h"
#include "capture/BlinkingClose.h"
#include "capture/Cptureimage.h"
#include "capture/DiscardReview.h"
#include "capture/GalleryOpener.h"
#include "capture/NativeSharingTest.h"
#include "capture/PermessionSettings.h"
#include "capture/PhotoOverlay.h"
#include "capture/PlatformSpeicificShareImage.h"
#include "capture/Texture2Image.h"
#include "capture/VolumeButtonHandler.h"
#include "platform/audio/SoundSource.h"
#include "platform/data/Dates.h"
#include "platform/data/Files.h"
#include "platform/devices/Gallery.h"
#include "platform/devices/ShareSheet.h"
#include "platform/devices/desktop/DesktopGallery.h"
#include "platform/devices/desktop/DesktopShareSheet.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/ImageCodec.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"
#include "platform/render/desktop/DesktopRenderer.h"
#include "platform/ui/Ui.h"
#include "support/SceneHarness.h"
#include "support/TempFolder.h"

// Red and blue tell the two colours apart, 200 against 20 and 40 against 220; green is 40 in both,
// so a check on green alone cannot separate picture from frame.
inline constexpr Rgba kPictureColour{200, 40, 40, 255};
inline constexpr Rgba kFrameColour{20, 40, 220, 255};
// 14:07:09 on 5 March 2024, in UTC.
inline constexpr const char* kStamp = "05-03-2024-14-07-09";

// Within a few units per channel (JPEG files, sampling at edges).
inline bool Near(Rgba a, Rgba b, int tolerance = 6) {
    // Alpha is left out, since a JPEG stores none. With the default tolerance {200, 40, 40}
    // matches {206, 34, 40} but not {207, 40, 40}.
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

// Null means either that no bytes could be read or that they do not decode as an image, so assert
// the pointer before looking at a pixel.
inline TexturePtr DecodedFile(const std::filesystem::path& path) {
    auto bytes = ReadWholeFile(path, 64 << 20);
    return bytes ? DecodeImage(*bytes).ValueOr(nullptr) : nullptr;
}

class CaptureSceneTest : public ::testing::Test, public SceneHarness {
protected:
    static constexpr int kWidth = 90;
    static constexpr int kHeight = 160;

    void SetUp() override {
        SetTimeZone("UTC");
        // 1709647629000 ms is the instant in kStamp. The clock stands still there, so a file name
        // built from the time can be predicted, and two saves in one test get the same stamp.
        SetNowForTests([] { return DateTime::FromUnixMillis(1709647629000); });
        AppFolders::SetTemporaryCacheFolder((temp / "cache").string());
        AppFolders::SetDataFolder((temp / "data").string());
        AppFolders::SetPicturesFolder((temp / "pictures").string());
        engine.SetScreenSize(kWidth, kHeight);
        engine.Provide<Renderer>(&renderer);
        engine.Provide<Gallery>(&gallery);
        engine.Provide<ShareSheet>(&sheet);
    }

    // Builds and loads the screen on `platform`; `extra` adds to the scene.
    void LoadScreen(RunPlatform platform = RunPlatform::Android,
                    std::function<void(SceneBuilder&)> extra = {}) {
        engine.SetPlatform(platform);
        // An empty extra tests false and adds nothing. A given one runs after Build, so it can
        // already use the pointers that Build fills in.
        Load("Capture", [this, extra](SceneBuilder& scene) {
            Build(scene);
            if (extra) {
                extra(scene);
            }
        });
    }

    void Build(SceneBuilder& scene) {
        capture = &scene.Object("CaptureController").Add<Cptureimage>();

        SceneObject& eye = scene.Object("RCam");
        rcam = &eye.Add<Camera>();
        rcam->main = false;
        rcam->fieldOfView = 60;
        capture->RCam = *rcam;

        // The picture quad fills (a little more than) the camera's view at distance 20.
        SceneObject& picture = scene.Object("PictureQuad");
        auto pictureMaterial = std::make_shared<Material>("Picture");
        pictureMaterial->SetMainTexture(std::make_shared<Texture>(4, 4, kPictureColour));
        picture.Add<RenderedSurface>().materials = {pictureMaterial};
        const float h = std::tan(glm::radians(30.0f)) * 20 * 2 * 1.05f;
        picture.localPosition = glm::vec3(0, 0, 20);
        picture.localScale = glm::vec3(h * kWidth / kHeight, h, 1);

        SceneObject& canvas = scene.Object("Canvas");
        canvas.Add<UiRect>().Stretch();
        canvas.Get<UiRect>()->size = glm::vec2(0.0f);
        SceneObject& overlayObject = Stretched(canvas, "FilterOverlay");
        overlay = &overlayObject.Add<RawImageElement>();
        overlay->texture = FramePicture();
        overlay->raycastTarget = false;

        SceneObject& overlayQuad = scene.Object("OverlayQuad");
        auto overlayMaterial = std::make_shared<Material>("Overlay");
        overlayQuad.Add<RenderedSurface>().materials = {overlayMaterial};
        photoOverlay = &overlayQuad.Add<PhotoOverlay>();
        photoOverlay->Cam = *rcam;
        photoOverlay->Overlay = *overlay;
        photoOverlay->QuadMaterial = overlayMaterial;

        exitObject = &Rect(canvas, "ExitButton");
        exitObject->Add<Button>();
        exit = &exitObject->Add<BackFromCameraFilters>();

        reviewPanel = &Stretched(canvas, "ImageReview");
        reviewImage = &Stretched(*reviewPanel, "ReviewImage").Add<RawImageElement>();
        capture->ReviewImage = *reviewImage;
        auto& discard = reviewPanel->Add<DiscardReview>();
        discard.ExitButton = *exitObject;
        savingPopUp = &Rect(*reviewPanel, "SavingPopUp");
        savingPopUp->SetActive(false);
        discard.SavingPopUp = *savingPopUp;
        capture->SavingPopUp = *savingPopUp;
        saveFailedPopUp = &Rect(*reviewPanel, "SaveFailedPopUp");
        saveFailedPopUp->SetActive(false);
        capture->SaveFailedPopUp = *saveFailedPopUp;
        saveButton = &Rect(*reviewPanel, "SaveButton").Add<Button>();
        saveButton->onClick.Add(*capture, &Cptureimage::SaveReviewTextureAsImage);
        SceneObject& share = Rect(*reviewPanel, "ShareButton");
        share.Add<ImageElement>();
        share.Add<Button>().onClick.Add(*capture, &Cptureimage::SharePreviewImage);
        shareIcon = &share.Add<PlatformSpeicificShareImage>();
        shareIcon->AndroidShare = Named("android_share");
        shareIcon->IOSShare = Named("ios_share");

        blinking = &Stretched(canvas, "Blinking");
        blinking->Add<BlinkingClose>();
        capture->Blinking = *blinking;

        permissionPanel = &Rect(canvas, "PermessionSettings");
        SceneObject& openSettings = Rect(*permissionPanel, "OpenSettings");
        openSettings.Add<Button>();
        auto& retry = openSettings.Add<PermessionSettings>();
        retry.PermessionMessage = *permissionPanel;
        retry.savingObject = *capture;
        permissionPanel->SetActive(false);
        capture->PermessionSettings = *permissionPanel;

        snap = &scene.Object("CameraSnapAudio").Add<SoundSource>();
        capture->CameraSnapAudio = *snap;
        click = &scene.Object("ButtonSound").Add<SoundSource>();
        capture->ButtonSound = *click;

        scene.Object("VolumeButtonHandler").Add<VolumeButtonHandler>().ImageReview = *reviewPanel;
        SceneObject& sharing = Rect(canvas, "NativeSharingTest");
        screenshotButton = &sharing.Add<Button>();
        sharing.Add<NativeSharingTest>();
        galleryButton = &Rect(canvas, "GalleryOpener").Add<Button>();
        galleryButton->Object().Add<GalleryOpener>();

        exit->OnQuit.Add(*capture, &Cptureimage::OnUnload);
    }

    // 10 x 16: a 2-pixel frame in kFrameColour around a transparent middle.
    static TexturePtr FramePicture() {
        auto frame = std::make_shared<Texture>(10, 16, Rgba{0, 0, 0, 0});
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 10; ++x) {
                if (x < 2 || x >= 8 || y < 2 || y >= 14) {
                    frame->SetPixel(x, y, kFrameColour);
                }
            }
        }
        frame->name = "frame";
        return frame;
    }
    static TexturePtr Named(const char* name) {
        auto t = std::make_shared<Texture>(2, 2);
        t->name = name;
        return t;
    }
    // Each control in a place of its own, so that no two cover each other.
    SceneObject& Rect(SceneObject& parent, const char* name) {
        SceneObject& o = parent.Child(name);
        const int n = placed++ % 40;  // 8 rows of 5; a scene builds fewer
        // Small enough that every one lies on the 90 x 160 screen.
        auto& rect = o.Add<UiRect>();
        rect.size = {14, 14};
        rect.anchoredPosition = {-36.0f + static_cast<float>(n % 5) * 18.0f,
                                 -70.0f + static_cast<float>(n / 5) * 18.0f};
        return o;
    }
    SceneObject& Stretched(SceneObject& parent, const char* name) {
        SceneObject& o = Rect(parent, name);
        o.Get<UiRect>()->anchoredPosition = glm::vec2(0.0f);
        o.Get<UiRect>()->Stretch();
        o.Get<UiRect>()->size = glm::vec2(0.0f);
        return o;
    }

    // Takes a photo and lets the frame end, so that it is under review.
    void TakePhoto() {
        capture->CaptureOnclick();
        Step();
    }
    // Counts the panel as hidden also when a parent is inactive. Needs a loaded screen, since
    // reviewPanel is null before that.
    bool Reviewing() const { return reviewPanel->ActiveInHierarchy(); }
    std::filesystem::path Album() const { return temp / "pictures" / "KLO"; }
    std::filesystem::path SharedFile() const { return temp / "cache" / "SharedImg.jpg"; }

    // Not reset by Build, which uses 13 places, so a second LoadScreen in one test continues the
    // numbering instead of starting at 0.
    int placed = 0;
    TempFolder temp;
    Input input{engine};
    DesktopRenderer renderer;
    DesktopGallery gallery;
    DesktopShareSheet sheet;

    // Non-owning pointers into the scene, set by Build; a second LoadScreen points them at the new
    // scene's objects, so take them afresh after it.
    Cptureimage* capture = nullptr;
    Camera* rcam = nullptr;
    RawImageElement* overlay = nullptr;
    PhotoOverlay* photoOverlay = nullptr;
    SceneObject* exitObject = nullptr;
    BackFromCameraFilters* exit = nullptr;
    SceneObject* reviewPanel = nullptr;
    RawImageElement* reviewImage = nullptr;
    SceneObject* savingPopUp = nullptr;
    SceneObject* saveFailedPopUp = nullptr;
    Button* saveButton = nullptr;
    PlatformSpeicificShareImage* shareIcon = nullptr;
    SceneObject* blinking = nullptr;
    SceneObject* permissionPanel = nullptr;
    SoundSource* snap = nullptr;
    SoundSource* click = nullptr;
    Button* screenshotButton = nullptr;
    Button* galleryButton = nullptr;
};
