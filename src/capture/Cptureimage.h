// The photo of the camera screen: a tap on the selected filter (or a volume key) renders the
// capture camera once into a screen-sized render target, shows the picture for review with a
// flash, and from the review saves it to the gallery album "KLO" (once per photo) or shares it.
//
//   capture.RCam = captureCamera;            // what it sees becomes the photo
//   capture.ReviewImage = reviewImage;       // its parent object is the review panel
//   saveButton.onClick.Add(capture, &Cptureimage::SaveReviewTextureAsImage);
//   exit.OnQuit.Add(capture, &Cptureimage::OnUnload);   // frees the render target
//
// A refused save shows the permission panel (PermessionSettings); a stored one the saving
// pop-up; one the gallery could not store the failure pop-up, leaving the photo unsaved. The
// listeners it adds to Texture2Image's process-wide events go when it is destroyed, so a later
// camera screen in the same process is the only one that answers them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/audio/SoundSource.h"
#include "platform/engine/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderTarget.h"
#include "platform/render/Texture.h"
#include "platform/ui/Ui.h"

class Cptureimage final : public Component {
public:
    static constexpr const char* kShareFileName = "/SharedImg.jpg";

    RenderTargetPtr CaptureRenderTexture;
    Ref<UiRect> FilterDim;
    Ref<SceneObject> PermessionSettings;
    Ref<SceneObject> Blinking;
    Ref<Camera> RCam;
    Ref<RawImageElement> ReviewImage;
    Ref<SoundSource> CameraSnapAudio;
    Ref<SoundSource> ButtonSound;
    Ref<SceneObject> SavingPopUp;
    // Shown when the gallery was allowed to save but could not store the photo; the photo stays
    // under review and unsaved, so Save can be tapped again.
    Ref<SceneObject> SaveFailedPopUp;
    TexturePtr review;
    // Handed to the gallery save, which does not look at it.
    static inline std::string SavePath;
    bool captureSaved = false;
    // The temporary cache folder + "/SharedImg.jpg", set when a capture component is created.
    static inline std::string cachePath;

    void CaptureOnclick();
    void SaveReviewTextureAsImage();
    void SharePreviewImage();
    // Frees the capture render target (the screen is being left).
    void OnUnload();
    // Listeners of Texture2Image::ImageSaved, Texture2Image::OpenSettings and
    // Texture2Image::SaveFailed.
    void EnableSavePopUp();
    void OnOpenSettings();
    void OnSaveFailed();

protected:
    void OnCreate() override;
    void OnFirstFrame() override;
    void OnDestroy() override;

private:
    Routine CaptureScreenshotReview();
    SceneObject* ReviewPanel() const;

    bool saveStored = false;  // ImageSaved fired during the current save request
    std::optional<std::uint64_t> capturedInFrame;  // the frame of the last capture request
};
