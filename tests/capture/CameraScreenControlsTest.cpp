/*
 * Drives the camera screen through key presses, taps and messages sent to objects by name, then
 * checks the review panel, the app's state and the share sheet. Input and frame-end work take
 * effect in Step, so a test acts, steps and then looks. Several tests run the same sequence on
 * each platform, because the back key, quitting and the share icon differ between them. Where the
 * app has been left in such a loop, it is launched again before the next pass.
 */
#include "support/Touching.h"
// The camera screen's other controls: the volume key, the review's back key, the exit control
// with its 2-second guard, the share icon, the gallery picker and the screenshot share.
#include <fstream>

#include "capture/CaptureScene.h"
#include "platform/render/ScreenCapture.h"

namespace fs = std::filesystem;

namespace {

class CameraScreenControlsTest : public CaptureSceneTest {
protected:
    // The key stays down over all following frames until ReleaseBack, which is what lets a test
    // check that a held key waits for the guard.
    void HoldBack() { input.KeyDown(Key::Escape); }
    void ReleaseBack() { input.KeyUp(Key::Escape); }
    bool Left() const { return engine.Unloaded(); }
};

// A gallery that only records what its picker was asked for.
class PickerGallery final : public Gallery {
public:
    GalleryPermission SaveImageToGallery(const Texture&, const std::string&, const std::string&,
                                         SaveCallback) override {
        return GalleryPermission::Granted;
    }
    TexturePtr LoadImageAtPath(const std::string&, const ImageLoadOptions&) override {
        return nullptr;
    }
    GalleryPermission GetImageFromGallery(PickCallback picked, const std::string& title,
                                          const std::string& mime) override {
        // Title and type are joined into one entry, so a single comparison covers the number of
        // requests and both arguments.
        requests.push_back(title + " | " + mime);
        // The answers contradict each other on purpose: a path is handed over although the result
        // is Denied. Whichever of the two the screen acted on, the test would notice a change.
        if (picked) {
            picked("/somewhere/picked.jpg");
        }
        return GalleryPermission::Denied;
    }
    GalleryPermission CheckPermission() override { return GalleryPermission::Granted; }
    void OpenSettings() override {}
    std::vector<std::string> requests;
};

}  // namespace

TEST_F(CameraScreenControlsTest, TheVolumeKeyTakesAPhotoOnlyWhileNoneIsReviewed) {
    LoadScreen();
    EXPECT_TRUE(engine.SendMessage("VolumeButtonHandler", "VolumeChanged", ""));
    EXPECT_EQ(snap->PlayCount(), 1u);
    Step();
    ASSERT_TRUE(Reviewing());
    TexturePtr reviewed = capture->review;

    EXPECT_TRUE(engine.SendMessage("VolumeButtonHandler", "VolumeChanged", "up"));
    Step();
    // No second shutter sound and the same picture pointer: the key was ignored altogether, and
    // the photo under review was not retaken.
    EXPECT_EQ(snap->PlayCount(), 1u);
    EXPECT_EQ(capture->review, reviewed);

    reviewPanel->SetActive(false);
    engine.SendMessage("VolumeButtonHandler", "VolumeChanged", "");
    Step();
    EXPECT_EQ(snap->PlayCount(), 2u);
    EXPECT_NE(capture->review, reviewed);
}

TEST_F(CameraScreenControlsTest, TheReviewHidesTheExitControlAndOnlyAndroidsBackKeyClosesIt) {
    struct Case {
        RunPlatform platform;
        bool backCloses;
    };
    for (const Case c : {Case{RunPlatform::Android, true}, Case{RunPlatform::IOS, false},
                         Case{RunPlatform::Editor, false}}) {
        SCOPED_TRACE(std::string(RunPlatformName(c.platform)));
        LoadScreen(c.platform);
        // Switched on beforehand, so that finding it off after the photo shows that the new review
        // hid it.
        savingPopUp->SetActive(true);
        TakePhoto();
        ASSERT_TRUE(Reviewing());
        EXPECT_FALSE(exitObject->ActiveSelf());
        EXPECT_FALSE(savingPopUp->ActiveSelf());

        HoldBack();
        Step();
        ReleaseBack();
        Step();
        // Where the back key does nothing, the review is still open here and the exit control
        // still hidden. Where it does, closing the review must not leave the screen as well.
        EXPECT_EQ(Reviewing(), !c.backCloses);
        EXPECT_EQ(exitObject->ActiveSelf(), c.backCloses);
        EXPECT_FALSE(Left());

        // Any other way of closing the review shows the exit control again too.
        reviewPanel->SetActive(false);
        EXPECT_TRUE(exitObject->ActiveSelf());
    }
}

TEST_F(CameraScreenControlsTest, TheBackKeyLeavesOnlyTwoSecondsAfterTheExitControlIsShown) {
    struct Case {
        RunPlatform platform;
        bool quits;
    };
    for (const Case c : {Case{RunPlatform::Android, true}, Case{RunPlatform::IOS, false}}) {
        SCOPED_TRACE(std::string(RunPlatformName(c.platform)));
        LoadScreen(c.platform);
        StepSeconds(1.5);
        // Hidden and shown again: the 2 seconds start over.
        exitObject->SetActive(false);
        exitObject->SetActive(true);
        HoldBack();
        // Counted from the second showing, 1.8 s is still inside the guard and the further 0.4 s
        // makes 2.2 s. Had the first 1.5 s been counted too, the held key would have left long
        // before this check.
        StepSeconds(1.8);
        EXPECT_FALSE(Left());
        EXPECT_FALSE(exit->canGoBack);
        StepSeconds(0.4);
        EXPECT_TRUE(Left());
        // Both platforms unload the screen, but only Android also asks the app to quit.
        EXPECT_EQ(engine.QuitRequested(), c.quits);
        EXPECT_EQ(Log::Count("camera render texture released"), 1u) << "OnQuit ran once";
        ReleaseBack();
        engine.Launch("Capture");
        // Emptied so that the next platform's release message is counted from zero.
        Log::Clear();
        Step();
    }
}

TEST_F(CameraScreenControlsTest, TheBackKeyThatClosesAReviewDoesNotAlsoLeave) {
    LoadScreen(RunPlatform::Android);
    // Longer than the guard, so that the back key would leave at once if no review were open.
    StepSeconds(3);
    ASSERT_TRUE(exit->canGoBack);
    TakePhoto();
    EXPECT_FALSE(exit->canGoBack);
    // One long press has to do two things in turn: it closes the review in the first frame, and it
    // leaves only after the exit control has been back for 2 seconds, at 1.5 + 0.6 = 2.1 s.
    HoldBack();
    Step();
    EXPECT_FALSE(Reviewing());
    StepSeconds(1.5);
    EXPECT_FALSE(Left()) << "held on, but the exit control is back only since 1.5 s";
    StepSeconds(0.6);
    EXPECT_TRUE(Left());
    EXPECT_TRUE(engine.QuitRequested());
}

TEST_F(CameraScreenControlsTest, TheExitControlLeavesAtOnce) {
    for (RunPlatform platform : {RunPlatform::Android, RunPlatform::IOS, RunPlatform::Editor}) {
        SCOPED_TRACE(std::string(RunPlatformName(platform)));
        LoadScreen(platform);
        int told = 0;
        bool released = false;
        // Listeners run in order: the capture has let its render target go by then.
        exit->OnQuit.Add([&] {
            ++told;
            // Read inside the listener, because after the Step it would no longer show whether the
            // release came before or after this call.
            released = capture->CaptureRenderTexture->Released();
        });
        // Tapped right after loading, without waiting: the 2-second guard applies to the back key
        // and not to the control itself.
        ASSERT_TRUE(TapOn(input, *exitObject));
        EXPECT_FALSE(Left());
        Step();
        EXPECT_EQ(told, 1);
        EXPECT_TRUE(released);
        EXPECT_EQ(engine.QuitRequested(), platform == RunPlatform::Android);
        EXPECT_TRUE(Left()) << "unloaded at the end of the frame of the tap";
        engine.Launch("Capture");
        Step();
    }
}

TEST_F(CameraScreenControlsTest, TheShareButtonShowsThePlatformsIcon) {
    // The editor has no icon of its own and shows Android's.
    for (auto [platform, icon] : {std::pair{RunPlatform::IOS, "ios_share"},
                                  {RunPlatform::Android, "android_share"},
                                  {RunPlatform::Editor, "android_share"}}) {
        SCOPED_TRACE(std::string(RunPlatformName(platform)));
        LoadScreen(platform);
        TakePhoto();
        const ImageElement& image = *shareIcon->Object().Get<ImageElement>();
        ASSERT_TRUE(image.sprite);
        EXPECT_EQ(image.sprite->name, icon);
    }
}

TEST_F(CameraScreenControlsTest, TheGalleryButtonAsksThePickerForAJpegAndIgnoresTheAnswer) {
    PickerGallery picker;
    engine.Provide<Gallery>(&picker);
    LoadScreen();
    ASSERT_TRUE(TapOn(input, galleryButton->Object()));
    Step();
    EXPECT_EQ(picker.requests, std::vector<std::string>{"Select a JPG image | image/jpeg"});
    EXPECT_FALSE(Reviewing());
}

TEST_F(CameraScreenControlsTest, TheScreenshotButtonSharesTheWholeScreenAsAPngAtTheFrameEnd) {
    LoadScreen();
    Step();
    Texture& screen = ScreenPicture::Current();
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            // The red value carries the column, so the pixel checked at x = 37 must have red 37,
            // and a shifted or mirrored picture would fail. Alpha is 0 to show that the file drops
            // it and reads back as 255.
            screen.SetPixel(x, y, Rgba{static_cast<std::uint8_t>(x), 90, 200, 0});
        }
    }
    const fs::path file = temp / "cache" / "shared img.png";
    // If the file were overwritten without being cut to its new length, the tail of this text
    // would remain in it.
    std::ofstream(file) << "an earlier, longer file that the new picture replaces entirely";
    ASSERT_TRUE(TapOn(input, screenshotButton->Object()));
    // The tap alone shares nothing. The screen is read at the end of the frame, when it has been
    // drawn.
    EXPECT_TRUE(sheet.Shares().empty()) << "at the end of the frame of the tap";
    Step();
    ASSERT_EQ(sheet.Shares().size(), 1u);
    const auto& share = sheet.Shares()[0];
    ASSERT_EQ(share.files.size(), 1u);
    EXPECT_EQ(share.files[0].file.path, file.string());
    EXPECT_EQ(share.subject, std::optional<std::string>("Subject goes here"));
    EXPECT_EQ(share.text, std::optional<std::string>("Hello world!"));
    TexturePtr shot = DecodedFile(file);
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->Width(), kWidth);
    EXPECT_EQ(shot->Height(), kHeight);
    EXPECT_EQ(shot->GetPixel(37, 10), (Rgba{37, 90, 200, 255})) << "opaque: no alpha channel";
}

TEST_F(CameraScreenControlsTest, ShareImageByNameSharesAPlainPathWithTheHashtags) {
    LoadScreen();
    const fs::path photo = temp / "cache" / "photo.jpg";
    std::ofstream(photo) << "jpeg bytes";
    ASSERT_TRUE(engine.SendMessage("NativeSharingTest", "ShareImage", photo.string()));
    ASSERT_EQ(sheet.Shares().size(), 1u);
    EXPECT_EQ(sheet.Shares()[0].files.at(0).file.path, photo.string());
    EXPECT_EQ(sheet.Shares()[0].text, std::optional<std::string>("#Quorvandelistrame #KLO"));
    EXPECT_FALSE(sheet.Shares()[0].subject);
    // The copy is filled when the file could be read at the time of sharing. The missing file
    // below still reaches the sheet, but with an empty copy.
    EXPECT_FALSE(sheet.Shares()[0].files.at(0).copy.empty());

    // Texts that are no path never reach the share sheet; a missing file is its to report.
    for (const std::string& bad : {std::string(), std::string("a\0b", 3),
                                   std::string(NativeSharingTest::kMaxPathLength + 1, 'x')}) {
        // The three texts are an empty one, one with a zero character in the middle and one a
        // single character over the limit. The explicit length 3 is needed for the second, since
        // the string would otherwise end at the zero.
        engine.SendMessage("NativeSharingTest", "ShareImage", bad);
    }
    EXPECT_EQ(sheet.Shares().size(), 1u);
    engine.SendMessage("NativeSharingTest", "ShareImage", (temp / "missing.jpg").string());
    ASSERT_EQ(sheet.Shares().size(), 2u);
    EXPECT_TRUE(sheet.Shares()[1].files.at(0).copy.empty());
}
