/*
 * Exercises the camera view: a controller opens a simulated camera's feed, shows it on a UI view
 * and a quad, and fits, mirrors and turns the view as frames arrive. The device list and
 * permission are set before LoadView, because the feed is opened while the scene loads. At that
 * point it still has its 16 by 16 placeholder size, and the next Step brings the first real frame.
 * The toggle then picks the front camera when on and the back one when off, and the tests follow
 * the old feed's release through weak pointers and the simulation's feed counts.
 */
#include <cmath>

#include "camerafeed/CameraViewScene.h"
#include "camerafilters/CopyCameraViewScript.h"

namespace {

// Keeps log order and drops unrelated lines, so tests can compare the whole list. Searching
// backwards from position 0 makes rfind a test for the prefix.
std::vector<std::string> CameraLogLines() {
    std::vector<std::string> out;
    for (const auto& line : Log::Lines()) {
        if (line.text.rfind("No ", 0) == 0 || line.text == "Webcam stopped") {
            out.push_back(line.text);
        }
    }
    return out;
}

}  // namespace

TEST_F(CameraViewTest, TheFrontCameraOpensAtStartAndIsShownInTheViewAndOnTheQuad) {
    // The back camera comes first and two front ones follow, so taking the first device or the
    // last front one would both fail.
    cameras.SetCameras({Device("Back", false, CameraKind::WideAngle),
                        Device("Front A", true, CameraKind::WideAngle),
                        Device("Front B", true, CameraKind::WideAngle)});
    LoadView();
    const auto& feed = controller->selectedCamTexture;
    ASSERT_TRUE(feed);
    EXPECT_EQ(feed->DeviceName(), "Front A") << "the first front device in list order";
    EXPECT_TRUE(feed->IsPlaying());
    EXPECT_TRUE(controller->camavailable);
    EXPECT_TRUE(toggle->IsOn());
    EXPECT_TRUE(toggle->onValueChanged.Has(*controller, &Frontcamtoggel::ToggleCamera));
    EXPECT_EQ(controller->mobCams.size(), 3u);

    EXPECT_EQ(view->texture, feed->GetTexture());
    EXPECT_EQ(view->colour, (Colour{1, 1, 1, 1}));
    // Opened before its first frame arrived: the placeholder size is what there is to go by.
    EXPECT_EQ(scaler->referenceResolution, glm::vec2(16, 16));
    ASSERT_TRUE(feed->AutoFocusPoint());
    // The focus point is the middle of the feed as it was when opened: half of 16 by 16.
    EXPECT_EQ(*feed->AutoFocusPoint(), glm::vec2(8, 8));
    EXPECT_EQ(feed->anisotropicLevel, 9);
    EXPECT_EQ(feed->filterMode, TextureFilter::Trilinear);
    EXPECT_EQ(feed->wrapMode, TextureWrap::Clamp);
    EXPECT_EQ(quad->quadFeed, feed);
    EXPECT_EQ(quadMaterial->MainTexture(), feed->GetTexture());
}

TEST_F(CameraViewTest, TheFitterFollowsTheFeedOnlyOnceRealFramesArrive) {
    LoadView();
    // The first frame shows the placeholder: the fitter is left as it was.
    EXPECT_EQ(controller->selectedCamTexture->Width(), 16);
    EXPECT_EQ(fitter->aspectRatio, 1.0f);
    // A ratio of 0 marks that no real frame has been measured yet.
    EXPECT_EQ(controller->aRatio, 0.0f);
    EXPECT_EQ(viewRect->size, glm::vec2(1920, 1080));

    Step();
    EXPECT_EQ(controller->selectedCamTexture->Width(), 1280);
    EXPECT_FLOAT_EQ(controller->aRatio, 1280.0f / 720.0f);
    EXPECT_FLOAT_EQ(fitter->aspectRatio, 1280.0f / 720.0f);
    EXPECT_FALSE(fitter->Enabled()) << "switched on only to lay out";
    // The width stays at 1920 and the height follows from the ratio: 1920 / 1.778 = 1080.
    EXPECT_NEAR(viewRect->size.y, 1920 / (1280.0f / 720.0f), 0.01f);
}

TEST_F(CameraViewTest, MirroringAndRotationAreAppliedToTheViewEveryFrame) {
    struct Case {
        const char* what;
        bool front;
        bool mirrored;
        int rotation;
        glm::vec3 scale;
    };
    // The expected y is -1 when the camera faces front or is mirrored, and x is -1 when both hold.
    // The rotation has no say in the scale.
    const Case cases[] = {
        {"mirrored front", true, true, 0, {-1, -1, 1}},
        {"front", true, false, 0, {1, -1, 1}},
        {"mirrored back", false, true, 0, {1, -1, 1}},
        {"back", false, false, 0, {1, 1, 1}},
        {"front turned a quarter", true, false, 90, {1, -1, 1}},
        {"back turned three quarters", false, true, 270, {1, -1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto device = Device(c.front ? "Front" : "Back", c.front, CameraKind::WideAngle);
        device.verticallyMirrored = c.mirrored;
        device.rotationAngle = c.rotation;
        // The other camera is upright and plain, so a stale value would show.
        auto other = Device(c.front ? "Back" : "Front", !c.front, CameraKind::WideAngle);
        cameras.SetCameras({device, other});
        LoadView();
        // The scene opens with the toggle on, which selects the front camera, so the back cases
        // have to switch first.
        if (!c.front) {
            toggle->SetIsOn(false);
        }
        Step();
        EXPECT_EQ(viewRect->Object().localScale, c.scale);
        EXPECT_EQ(controller->scaly, c.mirrored ? -1.0f : 1.0f);
        EXPECT_EQ(controller->orient, -c.rotation);
        // The view turns against the device's angle. A camera at 270 gives -270, the same turn as
        // 90, so both sides are wrapped before comparing.
        EXPECT_NEAR(Wrapped(ViewRotation()), Wrapped(static_cast<float>(-c.rotation)), 0.01f);
    }
}

TEST_F(CameraViewTest, TheViewsScaleIsReappliedEvenAfterSomethingElseChangedIt) {
    LoadView();
    Step();
    // A scale of 3 is a value the controller would not write itself. The result of 2 rather than 6
    // shows that the scale is set outright, not multiplied onto what is there.
    viewRect->Object().localScale = glm::vec3(3.0f);
    controller->webCamScaleFactor = 2;
    Step();
    EXPECT_EQ(viewRect->Object().localScale, glm::vec3(-2, -2, 2)) << "mirrored front, doubled";
}

TEST_F(CameraViewTest, SwitchingCamerasStopsTheOldFeedAndLetsItGo) {
    LoadView();
    Step();
    // A weak pointer, since a shared one held by the test would itself keep the old feed alive.
    std::weak_ptr<CameraFeed> first = controller->selectedCamTexture;
    toggle->SetIsOn(false);
    // This refers to the controller's own pointer, so it follows later switches and is used before
    // the loop below makes any.
    const auto& back = controller->selectedCamTexture;
    ASSERT_TRUE(back);
    EXPECT_EQ(back->DeviceName(), "Back Camera");
    EXPECT_EQ(back->filterMode, TextureFilter::Bilinear);
    EXPECT_EQ(back->anisotropicLevel, 9);
    EXPECT_TRUE(first.expired()) << "nothing holds the dropped front feed";
    EXPECT_EQ(view->texture, back->GetTexture());
    EXPECT_EQ(view->colour, (Colour{1, 1, 1, 1}));
    // The black panel goes up before the old feed is dropped and comes down once the switch is
    // done, each exactly once.
    EXPECT_EQ(calls, (std::vector<std::string>{"black on", "black off"}));

    // Six flips make three round trips, ending on the back camera. Playing and live feeds are
    // counted apart because a stopped feed could still be held somewhere.
    for (int i = 0; i < 6; ++i) {
        toggle->SetIsOn(!toggle->IsOn());
        Step();
    }
    EXPECT_EQ(cameras.PlayingFeedCount(), 1u);
    EXPECT_EQ(cameras.LiveFeedCount(), 1u) << "every switch frees the feed it drops";

    controller->OnUnload();
    EXPECT_EQ(cameras.PlayingFeedCount(), 0u);
    EXPECT_TRUE(Log::Contains("Webcam stopped"));
}

TEST_F(CameraViewTest, LeavingTheSceneStopsTheCameraEvenWithoutUnload) {
    LoadView();
    Step();
    EXPECT_EQ(cameras.PlayingFeedCount(), 1u);
    engine.Scenes().Register("Empty", [](SceneBuilder& scene) { scene.Object("Nothing"); });
    engine.LoadScene("Empty");
    // The load is given frames to take effect; OnUnload is not called by hand here, so the
    // teardown itself has to stop and free the feed.
    Step(2);
    EXPECT_EQ(cameras.PlayingFeedCount(), 0u);
    EXPECT_EQ(cameras.LiveFeedCount(), 0u);
}

TEST_F(CameraViewTest, ABackCameraOfAnotherKindIsNeverChosen) {
    cameras.SetCameras({Device("Tele", false, CameraKind::Telephoto),
                        Device("Ultra", false, CameraKind::UltraWide),
                        Device("Front", true, CameraKind::WideAngle)});
    LoadView();
    Step();
    const TexturePtr frontPicture = view->texture;
    std::weak_ptr<CameraFeed> front = controller->selectedCamTexture;
    // Clearing here leaves just the switch's own lines. The exact list below also shows that
    // stopping the old feed in a switch does not log "Webcam stopped".
    Log::Clear();
    calls.clear();
    toggle->SetIsOn(false);
    EXPECT_EQ(CameraLogLines(),
              (std::vector<std::string>{"No Back Facing Camera", "No camera texure returned"}));
    EXPECT_FALSE(controller->camavailable);
    EXPECT_EQ(controller->selectedCamTexture, nullptr);
    EXPECT_EQ(view->texture, frontPicture) << "the view keeps the stopped feed's picture";
    EXPECT_EQ(view->colour, (Colour{1, 1, 1, 1}));
    EXPECT_EQ(calls, (std::vector<std::string>{"black on", "black off"}));
    // Unlike a successful switch, a failed one hands the quad no new feed, so the quad's reference
    // keeps the old one alive.
    auto held = front.lock();  // the quad still shows it: stopped, not running
    ASSERT_TRUE(held);
    EXPECT_FALSE(held->IsPlaying());
    EXPECT_EQ(cameras.PlayingFeedCount(), 0u);

    const glm::vec3 scale = viewRect->Object().localScale;
    Step(3);  // no per-frame work without a feed
    EXPECT_EQ(viewRect->Object().localScale, scale);

    // Back to the front camera: a feed opens again and the work resumes. No feed was selected,
    // so the black panel is not raised, only lowered.
    calls.clear();
    toggle->SetIsOn(true);
    EXPECT_TRUE(controller->camavailable);
    EXPECT_EQ(calls, (std::vector<std::string>{"black off"}));
}

TEST_F(CameraViewTest, WithoutAnyCameraTheViewIsLeftAlone) {
    cameras.SetCameras({});
    LoadView();
    // With no device at all the start still runs through: the empty list is reported first, then
    // the missing front camera, then the missing feed.
    EXPECT_EQ(CameraLogLines(),
              (std::vector<std::string>{"No Camera Detected", "No Front Facing Camera",
                                        "No camera texure returned"}));
    EXPECT_FALSE(controller->camavailable);
    EXPECT_EQ(view->texture, nullptr);
    EXPECT_EQ(quad->quadFeed, nullptr);
    Step(3);
    // Switching both ways without a device must neither open anything nor touch the view, whose
    // scale stays at its initial 1.
    toggle->SetIsOn(false);
    toggle->SetIsOn(true);
    Step();
    EXPECT_EQ(view->texture, nullptr);
    EXPECT_EQ(viewRect->Object().localScale, glm::vec3(1.0f));
}

TEST_F(CameraViewTest, ADeviceWithoutResolutionsOpensAtTheDefaultSize) {
    cameras.SetCameras({Device("Bare", true, CameraKind::WideAngle, {})});
    LoadView();
    const auto& feed = controller->selectedCamTexture;
    ASSERT_TRUE(feed);
    // The requested size can be checked at once, while the actual one is still the placeholder
    // until the next Step.
    EXPECT_EQ(feed->RequestedWidth(), Frontcamtoggel::kDefaultResolution.width);
    EXPECT_EQ(feed->RequestedHeight(), Frontcamtoggel::kDefaultResolution.height);
    Step();
    EXPECT_EQ(feed->Width(), 640);
    EXPECT_FLOAT_EQ(controller->aRatio, 640.0f / 480.0f);
}

// A listed size replaces the current pick only when both its width and height are larger. On iOS
// 640x480 gives way to 1280x720 and then 1920x1080, while 640x720 loses to 640x480 on equal width.
// Android applies this to portrait sizes but stays with the first landscape one.
TEST_F(CameraViewTest, TheHighestResolutionFollowsThePlatformsRule) {
    LoadView();
    struct Case {
        const char* what;
        RunPlatform platform;
        std::vector<CameraResolution> listed;
        CameraResolution chosen;
    };
    const std::vector<CameraResolution> landscape{{640, 480}, {1280, 720}, {1920, 1080}};
    const std::vector<CameraResolution> portrait{{480, 640}, {720, 1280}};
    const Case cases[] = {
        {"iOS takes the largest", RunPlatform::IOS, landscape, {1920, 1080}},
        {"Android keeps the first of landscape ones", RunPlatform::Android, landscape, {640, 480}},
        {"portrait on iOS", RunPlatform::IOS, portrait, {720, 1280}},
        {"portrait on Android", RunPlatform::Android, portrait, {720, 1280}},
        {"an equal width never wins", RunPlatform::IOS, {{640, 480}, {640, 720}}, {640, 480}},
        {"an equal height never wins", RunPlatform::IOS, {{640, 480}, {800, 480}}, {640, 480}},
        {"the editor as iOS", RunPlatform::Editor, landscape, {1920, 1080}},
        {"none listed", RunPlatform::Android, {}, Frontcamtoggel::kDefaultResolution},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The platform changes after the scene has loaded, so the rule has to read it on each
        // call. The device is passed in directly and need not be among the simulated cameras.
        engine.SetPlatform(c.platform);
        CameraDevice device{"Cam", false, CameraKind::WideAngle, c.listed};
        EXPECT_EQ(controller->GetHighestReolution(device), c.chosen);
    }
}

TEST_F(CameraViewTest, WithoutPermissionItAsksAndOpensTheFeedAnyway) {
    cameras.cameraPermissionGranted = false;
    // The request is made but stays unanswered by a grant, so the feed plays without delivering
    // frames and the fitter keeps its initial ratio.
    cameras.grantWhenAsked = false;
    LoadView();
    EXPECT_EQ(cameras.PermissionRequests(), 1);
    ASSERT_TRUE(controller->selectedCamTexture);
    EXPECT_TRUE(controller->selectedCamTexture->IsPlaying());
    Step(3);
    EXPECT_EQ(controller->selectedCamTexture->Width(), 16) << "no frames without permission";
    EXPECT_EQ(fitter->aspectRatio, 1.0f);
}

TEST_F(CameraViewTest, WithPermissionItDoesNotAsk) {
    LoadView();
    EXPECT_EQ(cameras.PermissionRequests(), 0);
}

TEST_F(CameraViewTest, ASecondViewCopiesRatioScaleAndRotation) {
    CopyCameraViewScript* copy = nullptr;
    AspectRatioFitter* copyFitter = nullptr;
    LoadView([&](SceneBuilder& scene) {
        SceneObject& second = scene.Object("SecondView");
        second.Add<UiRect>();
        second.Add<RawImageElement>();
        copyFitter = &second.Add<AspectRatioFitter>();
        copy = &second.Add<CopyCameraViewScript>();
        // The extra objects are built after the fixture's own, so viewRect is already set when
        // this runs.
        copy->OriginalCamView = viewRect->Object();
    });
    EXPECT_EQ(copyFitter->mode, AspectRatioFitter::Mode::WidthControlsHeight);
    EXPECT_EQ(copy->originalRaw, view);
    // A single Step suffices only if the copy reads the view after the controller has updated it
    // in that frame; in the other order the copy would lag one frame behind.
    Step();
    EXPECT_FLOAT_EQ(copyFitter->aspectRatio, 1280.0f / 720.0f) << "in the same frame";
    EXPECT_EQ(copy->Object().localScale, viewRect->Object().localScale);
    EXPECT_EQ(copy->Object().localRotation, viewRect->Object().localRotation);
    EXPECT_EQ(copy->Object().Get<RawImageElement>()->texture, nullptr)
        << "the picture is not copied";
}
