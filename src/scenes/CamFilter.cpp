// Camera filters: the live camera picture with its zoom and front/back toggle, the filter
// catalogue with its progress panel, one snapping strip per category with the category menu, the
// overlay over the camera picture, the error panel, and the photo: capture camera, review panel
// with save, share and close, flash, permission panel, exit control and the volume-key receiver.
// The category documents come from the run's backend (RunSettings::BackendBaseUrl).
//
// What a photo shows: the capture camera RCam renders the 3D content only, which is the camera
// quad (the feed, fitted by testQuadFilter) and, nearer to it, a quad with the overlay shown on
// screen (PhotoOverlay). The screen itself shows the canvas: the camera view and the overlay
// image with the controls over them, which a photo leaves out.
#include "camerafilters/CFBackendSimulator.h"
#include "camerafilters/CFProgressPanel.h"
#include "camerafilters/CameraAvailabilityNote.h"
#include "camerafilters/CategoriesSnapMenu.h"
#include "camerafilters/FilterPanelHandelr.h"
#include "camerafilters/FilterSnapButton.h"
#include "camerafilters/Frontcamtoggel.h"
#include "camerafilters/PinchZoom.h"
#include "camerafilters/ScrollSanp.h"
#include "camerafilters/testQuadFilter.h"
#include "capture/BackFromCameraFilters.h"
#include "capture/BlinkingClose.h"
#include "capture/Cptureimage.h"
#include "capture/DiscardReview.h"
#include "capture/NativeSharingTest.h"
#include "capture/PermessionSettings.h"
#include "capture/PhotoOverlay.h"
#include "capture/PlatformSpeicificShareImage.h"
#include "capture/VolumeButtonHandler.h"
#include "platform/audio/SoundSource.h"
#include "platform/data/RunSettings.h"
#include "platform/engine/ActivateObjects.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/ui/Ui.h"
#include "scenes/Scenes.h"
#include "shell/ErrorMessagePanel.h"
#include "shell/SceneConfig.h"

namespace {

const Colour kWhite{1, 1, 1, 1};
const Colour kNavy{0.06f, 0.16f, 0.38f, 1};
const Colour kBlack{0, 0, 0, 1};

// How long the flash stays over a new photo, in seconds.
constexpr double kFlashSeconds = 0.15;

struct CategoryData {
    const char* key;  // the category's list in its document, and its object's name
    const char* document;
    Rgba picture;
};

const CategoryData kCategories[] = {
    {"trophy", "filters/trophy.json", Rgba{255, 196, 0, 255}},
    {"t_shirts", "filters/t_shirts.json", Rgba{0, 90, 200, 255}},
    {"super_star", "filters/super_star.json", Rgba{255, 60, 170, 255}},
};

SceneObject& Stretched(SceneObject& parent, const char* name) {
    SceneObject& o = MakeRect(parent, name, 0, 0, 0, 0);
    o.Get<UiRect>()->Stretch();
    return o;
}

Button& Control(SceneObject& parent, const char* name, const char* text, float x, float y,
                float w = 160, float h = 110, float fontSize = 56) {
    SceneObject& control = MakeRect(parent, name, x, y, w, h);
    control.Add<ImageElement>().colour = kWhite;
    MakeLabel(control, "Label", text, 0, 0, w, h, fontSize);
    return control.Add<Button>();
}

// A small icon picture made here, named so that a look at the button tells which it shows.
TexturePtr Icon(const char* name, Rgba colour) {
    auto icon = std::make_shared<Texture>(8, 8, colour);
    icon->name = name;
    return icon;
}

// The button every filter of a strip is cloned from: a frame image, the icon and a loading
// hint until the icon is there.
SceneObject& ButtonTemplate(SceneObject& strip) {
    SceneObject& button = MakeRect(strip, "ScrollerIconTemplate", 0, 0, 150, 150);
    button.Add<ImageElement>().colour = Colour{1, 1, 1, 0.85f};
    button.Add<Button>();
    auto& snap = button.Add<FilterSnapButton>();
    auto& icon = MakeRect(button, "FilterIcon", 0, 0, 100, 100).Add<RawImageElement>();
    icon.raycastTarget = false;
    icon.SetEnabled(false);
    snap.FilterIcon = icon;
    auto& hint = MakeLabel(button, "loadingFedbackAnim", "...", 0, 0, 100, 100, 48);
    snap.loadingFedbackAnim = hint.Object();
    button.SetActive(false);
    return button;
}

ScrollSanp& Strip(SceneObject& parent, const CategoryData& data, std::int32_t id) {
    SceneObject& object = Stretched(parent, data.key);
    auto& view = object.Add<ScrollView>();
    view.vertical = false;
    view.inertia = false;  // the strip glides to its selected button itself
    auto& strip = object.Add<ScrollSanp>();
    SceneObject& content = MakeRect(object, "ContentPanel", 0, 0, 230, 150);
    view.content = *content.Get<UiRect>();
    strip.ContentPanel = *content.Get<UiRect>();
    strip.ScrollButtonsParent = content;
    strip.Center2Compare = *MakeRect(object, "Center2Compare", 0, 0, 8, 180).Get<UiRect>();
    strip.ScrollRectPanel = view;
    strip.RectDistance = 230;
    strip.CategoryID = id;
    strip.CategoryUrl = RunSettings::BackendBaseUrl() + data.document;
    strip.ScrollerIconTemplate = ButtonTemplate(object);
    view.onBeginDrag.Add(strip, &ScrollSanp::StartDrag);
    view.onEndDrag.Add(strip, &ScrollSanp::EndDrag);
    return strip;
}

}  // namespace

void BuildCamFilter(SceneBuilder& scene) {
    scene.Object("SceneConfig").Add<SceneConfig>().PortraitMode = true;
    auto& capture = scene.Object("CaptureController").Add<Cptureimage>();

    // The 3D side: the capture camera, the camera quad in front of it and the overlay quad
    // nearer still. No camera draws them to the screen; the capture renders them on demand.
    SceneObject& eye = scene.Object("RCam");
    auto& rcam = eye.Add<Camera>();
    rcam.main = false;
    rcam.fieldOfView = 60;
    capture.RCam = rcam;

    SceneObject& cameraQuad = scene.Object("CameraQuad");
    auto quadMaterial = std::make_shared<Material>("CameraQuad");
    cameraQuad.Add<RenderedSurface>().materials = {quadMaterial};
    auto& quad = cameraQuad.Add<testQuadFilter>();
    quad.Cam = rcam;
    quad.QuadMaterial = quadMaterial;

    SceneObject& overlayQuad = scene.Object("OverlayQuad");
    auto overlayMaterial = std::make_shared<Material>("OverlayQuad");
    overlayQuad.Add<RenderedSurface>().materials = {overlayMaterial};
    auto& photoOverlay = overlayQuad.Add<PhotoOverlay>();
    photoOverlay.Cam = rcam;
    photoOverlay.QuadMaterial = overlayMaterial;

    // The camera view on its own canvas, under the controls: its scaler follows the feed's size.
    // The zoom scales the view's holder; the view's own scale and turn are the controller's.
    SceneObject& arCanvas = MakeCanvas(scene, "ARCanvas");
    auto& arCanvasScaler = *arCanvas.Get<CanvasScaler>();
    // One unit a pixel: the controller sets the reference resolution to the feed's size (a
    // placeholder before the first frame), which must not zoom the view.
    arCanvasScaler.mode = CanvasScaler::Mode::ConstantPixelSize;
    arCanvasScaler.scaleFactor = CoverFactor(scene);
    SceneObject& zoomHolder = Stretched(arCanvas, "CameraZoom");
    // The picture covers the whole screen, whatever its shape and the feed's: the view keeps the
    // feed's shape and, turned as the feed asks, reaches past the screen's edges on the longer
    // side (cropped there, never letterboxed or stretched). Until the first frame it is a
    // landscape picture a quarter turn away from the screen.
    SceneObject& viewObject = MakeRect(zoomHolder, "CameraView", 0, 0, 1920, 1080);
    auto& cameraView = viewObject.Add<RawImageElement>();
    cameraView.colour = Colour{0.12f, 0.12f, 0.12f, 1};
    cameraView.raycastTarget = false;
    auto& fitter = viewObject.Add<AspectRatioFitter>();
    fitter.mode = AspectRatioFitter::Mode::EnvelopeParent;
    fitter.SetEnabled(false);  // the controller applies it when the feed's shape is known

    SceneObject& canvas = MakeCanvas(scene);

    // The selected filter's overlay over the camera picture.
    SceneObject& overlay = Stretched(canvas, "FilterOverlay");
    auto& overlayImage = overlay.Add<RawImageElement>();
    overlayImage.raycastTarget = false;
    auto& overlayHandler = overlay.Add<FilterPanelHandelr>();
    overlayHandler.CameraView = cameraView;
    auto& loadingFeedback =
        MakeLabel(overlay, "loadingFeedback", "Loading filter...", 0, 0, 800, 100, 48);
    loadingFeedback.colour = kWhite;
    overlayHandler.loadingFeedback = loadingFeedback.Object();
    photoOverlay.Overlay = overlayImage;
    capture.FilterDim = *overlay.Get<UiRect>();

    // Over the camera picture and its overlay, under the controls: shown while no camera works.
    SceneObject& cameraNote = MakeRect(canvas, "CameraNote", 0, 0, 760, 130);
    cameraNote.Add<ImageElement>().colour = Colour{0, 0, 0, 0.7f};
    MakeLabel(cameraNote, "Text", CameraAvailabilityNote::kText, 0, 0, 740, 120, 52).colour =
        kWhite;
    cameraNote.SetActive(false);

    // One strip per category along the bottom; the menu shows one at a time.
    SceneObject& scrollers = MakeRect(canvas, "CategoryScroller", 0, -760, 1080, 300);
    ToBottom(scrollers);
    std::vector<Ref<ScrollSanp>> strips;
    for (std::int32_t id = 0; id < 3; ++id) {
        strips.emplace_back(Strip(scrollers, kCategories[id], id));
    }

    SceneObject& menuObject = MakeRect(canvas, "CategoriesSnapMenu", 0, -540, 1080, 130);
    ToBottom(menuObject);
    auto& menu = menuObject.Add<CategoriesSnapMenu>();
    auto& categoryImage = MakeRect(menuObject, "CategoryImage", 0, 0, 300, 110).Add<ImageElement>();
    categoryImage.raycastTarget = false;
    menu.CategoryImage = categoryImage;
    for (std::int32_t id = 0; id < 3; ++id) {
        auto picture = std::make_shared<Texture>(4, 4, kCategories[id].picture);
        picture->name = kCategories[id].key;
        menu.filterCategories.push_back(FilterCategory{strips[id]->Object(), picture});
    }
    Control(menuObject, "PreviousCategory", "<", -400, 0)
        .onClick.Add(menu, &CategoriesSnapMenu::PreviousCategory);
    Control(menuObject, "NextCategory", ">", 400, 0)
        .onClick.Add(menu, &CategoriesSnapMenu::NextCategory);

    // The front/back toggle, on (front camera) from the start.
    SceneObject& toggleObject = MakeRect(canvas, "FrontCamtgl", 400, 840, 200, 110);
    ToTop(toggleObject);
    toggleObject.Add<ImageElement>().colour = kWhite;
    MakeLabel(toggleObject, "Label", "Flip", 0, 0, 200, 110, 48);
    auto& toggle = toggleObject.Add<Toggle>();
    toggle.SetIsOnWithoutNotify(true);

    // The progress panel covers the strips while the category on screen still loads (a
    // category already in stays usable); it starts the filter pass 0.1 seconds after it is
    // first shown.
    SceneObject& progressPanel = MakeRect(canvas, "ProgressPanel", 0, -760, 1080, 300);
    progressPanel.Add<ImageElement>().colour = Colour{kNavy.r, kNavy.g, kNavy.b, 0.9f};
    auto& progressCaption =
        MakeLabel(progressPanel, "Caption", "Loading filters", 0, 50, 800, 100, 48);
    progressCaption.colour = kWhite;
    auto& bar = MakeRect(progressPanel, "ProgressBarImage", 0, -50, 800, 40).Add<ImageElement>();
    bar.colour = kWhite;
    auto& progress = progressPanel.Add<CFProgressPanel>();
    progress.ProgressBarImage = bar;

    // Above the progress panel, which stays up after a failure. It listens from its first
    // frame on, before any request can have failed.
    SceneObject& messagePanel = MakeRect(canvas, "MessagePanel", 0, 0, 900, 300);
    InSafeArea(messagePanel);
    messagePanel.Add<ImageElement>().colour = Colour{1, 1, 1, 0.95f};
    MakeLabel(messagePanel, "Text", "Something went wrong. Please try again later.", 0, 0, 860, 260,
              48);
    scene.Object("ErrorMessagePanel").Add<ErrorMessagePanel>().MessagePanel = messagePanel;

    // The exit control stays reachable over the progress and error panels.
    Button& exitButton = Control(canvas, "ExitButton", "X", -400, 840);
    ToTop(exitButton.Object());
    auto& exit = exitButton.Object().Add<BackFromCameraFilters>();

    // The review of a photo: the picture full screen with its controls along the bottom. The
    // review starts hidden (the capture component hides it too).
    SceneObject& imageReview = Stretched(canvas, "ImageReview");
    imageReview.Add<ImageElement>().colour = kBlack;
    auto& reviewImage = Stretched(imageReview, "ReviewImage").Add<RawImageElement>();
    reviewImage.raycastTarget = false;
    capture.ReviewImage = reviewImage;
    auto& discard = imageReview.Add<DiscardReview>();
    discard.ExitButton = exitButton.Object();

    Button& saveButton = Control(imageReview, "SaveButton", "Save", -330, -780, 260, 130, 48);
    saveButton.onClick.Add(capture, &Cptureimage::SaveReviewTextureAsImage);
    Button& shareButton = Control(imageReview, "ShareButton", "Share", 0, -780, 260, 130, 48);
    shareButton.onClick.Add(capture, &Cptureimage::SharePreviewImage);
    auto& shareIcon = shareButton.Object().Add<PlatformSpeicificShareImage>();
    shareIcon.AndroidShare = Icon("android_share", Rgba{255, 255, 255, 255});
    shareIcon.IOSShare = Icon("ios_share", Rgba{235, 242, 255, 255});
    shareIcon.shareButtonSprite = *shareButton.Object().Get<ImageElement>();
    Button& closeButton = Control(imageReview, "CloseButton", "Close", 330, -780, 260, 130, 48);
    for (Button* b : {&saveButton, &shareButton, &closeButton}) {
        ToBottom(b->Object());
    }
    auto& closer = closeButton.Object().Add<ActivateObjects>();
    closer.OnStart = false;
    closer.Targets = {imageReview};
    closeButton.onClick.Add(closer, &ActivateObjects::DeactivateAll);

    SceneObject& savingPopUp = MakeRect(imageReview, "SavingPopUp", 0, -560, 700, 130);
    ToBottom(savingPopUp);
    savingPopUp.Add<ImageElement>().colour = Colour{kNavy.r, kNavy.g, kNavy.b, 0.9f};
    MakeLabel(savingPopUp, "Text", "Saved to the gallery", 0, 0, 680, 120, 48).colour = kWhite;
    savingPopUp.SetActive(false);
    capture.SavingPopUp = savingPopUp;
    discard.SavingPopUp = savingPopUp;
    SceneObject& saveFailed = MakeRect(imageReview, "SaveFailedPopUp", 0, -560, 900, 130);
    ToBottom(saveFailed);
    saveFailed.Add<ImageElement>().colour = Colour{0.6f, 0.1f, 0.1f, 0.9f};
    MakeLabel(saveFailed, "Text", "The photo was not saved. Try again.", 0, 0, 880, 120, 44)
        .colour = kWhite;
    saveFailed.SetActive(false);
    capture.SaveFailedPopUp = saveFailed;
    imageReview.SetActive(false);

    // The flash over a new photo; it hides itself a moment after it is shown.
    SceneObject& blinking = Stretched(canvas, "Blinking");
    auto& flash = blinking.Add<ImageElement>();
    flash.colour = kWhite;
    flash.raycastTarget = false;
    auto& blinkingClose = blinking.Add<BlinkingClose>();
    auto& flashTime = blinking.Add<DelayedEvent>();
    flashTime.Seconds = kFlashSeconds;
    flashTime.Elapsed.Add(blinkingClose, &BlinkingClose::Disablethis);
    blinking.SetActive(false);
    capture.Blinking = blinking;

    // Shown when the gallery refused a save: the button leads to the app's settings page and
    // asks again; "Not now" only closes the panel.
    SceneObject& permissionPanel = MakeRect(canvas, "PermessionSettings", 0, 0, 960, 560);
    InSafeArea(permissionPanel);
    permissionPanel.Add<ImageElement>().colour = Colour{1, 1, 1, 0.97f};
    MakeLabel(permissionPanel, "Text",
              "Saving photos needs access to your gallery. Allow it in the app's settings.", 0, 120,
              900, 220, 44);
    Button& openSettings =
        Control(permissionPanel, "OpenSettings", "Open settings", 0, -90, 600, 120, 48);
    auto& retry = openSettings.Object().Add<PermessionSettings>();
    retry.PermessionMessage = permissionPanel;
    retry.savingObject = capture;
    Button& notNow = Control(permissionPanel, "NotNow", "Not now", 0, -220, 600, 100, 40);
    auto& dismiss = notNow.Object().Add<ActivateObjects>();
    dismiss.OnStart = false;
    dismiss.Targets = {permissionPanel};
    notNow.onClick.Add(dismiss, &ActivateObjects::DeactivateAll);
    permissionPanel.SetActive(false);
    capture.PermessionSettings = permissionPanel;

    // The shutter and the buttons' click.
    auto& snap = scene.Object("CameraSnapAudio").Add<SoundSource>();
    snap.clip = "camera_shutter";
    snap.clipSeconds = 0.4f;
    capture.CameraSnapAudio = snap;
    auto& click = scene.Object("ButtonSound").Add<SoundSource>();
    click.clip = "button_click";
    click.clipSeconds = 0.1f;
    capture.ButtonSound = click;

    // The host's receivers: "VolumeChanged" takes a photo, "ShareImage" shares a file.
    scene.Object("VolumeButtonHandler").Add<VolumeButtonHandler>().ImageReview = imageReview;
    scene.Object("NativeSharingTest").Add<NativeSharingTest>();

    // The camera view's controller and its zoom. The toggle tells the quad's fitting and the
    // zoom before the camera switch, which the controller attaches itself before its first frame.
    auto& zoom = scene.Object("PinchZoom").Add<PinchZoom>();
    zoom.CamViewtarget = *zoomHolder.Get<UiRect>();
    // The photo's camera picture is zoomed as the preview's.
    quad.ZoomView = *zoomHolder.Get<UiRect>();
    zoom.PinchZoomSpeed = 0.5f;
    auto& controller = scene.Object("CameraController").Add<Frontcamtoggel>();
    controller.ARCanvasScaler = arCanvasScaler;
    controller.CamFeed = cameraView;
    controller.DisplayView = cameraView;
    controller.Fitter = fitter;
    controller.FrontCamtgl = toggle;
    toggle.onValueChanged.Add(quad, &testQuadFilter::LocalScaleToggle);
    toggle.onValueChanged.Add(zoom, &PinchZoom::OnFrontCam);
    auto& noteKeeper = scene.Object("CameraAvailabilityNote").Add<CameraAvailabilityNote>();
    noteKeeper.Controller = controller;
    noteKeeper.Note = cameraNote;

    // Leaving the screen stops the camera and frees the capture's render target.
    exit.OnQuit.Add(capture, &Cptureimage::OnUnload);
    exit.OnQuit.Add(controller, &Frontcamtoggel::OnUnload);

    // Shown while the catalogue comes from what was kept of its last load (no connection), on
    // a backing of its own so that it reads over any overlay.
    SceneObject& outdated = MakeRect(canvas, "OutdatedNote", 0, 700, 760, 90);
    ToTop(outdated);
    outdated.Add<ImageElement>().colour = Colour{kNavy.r, kNavy.g, kNavy.b, 0.85f};
    MakeLabel(outdated, "Text", "The filters may be out of date.", 0, 0, 740, 80, 40).colour =
        kWhite;
    outdated.SetActive(false);

    auto& catalogue = scene.Object("CFBackendSimulator").Add<CFBackendSimulator>();
    catalogue.OutdatedNote = outdated;
    for (const CategoryData& data : kCategories) {
        const std::string url = RunSettings::BackendBaseUrl() + data.document;
        catalogue.TestingCategoriesLinks.push_back(url);
        catalogue.LiveCategoriesLinks.push_back(url);
    }
    catalogue.CategoryScroller = strips;
    catalogue.LiveEnvironment = false;
}
