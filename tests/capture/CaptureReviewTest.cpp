/*
 * Drives a small camera screen from the shutter request to the review, the gallery, the share
 * sheet and the exit, and checks the pixels, files, sounds and panels that come out. A photo takes
 * two moves: CaptureOnclick asks for it, and the following Step ends the frame, fills
 * capture->review and shows the review panel. Saving then ends in one of three ways: the saved
 * pop-up, the failed pop-up or the permission panel. The fixture's pointers are null until
 * LoadScreen has built the scene, so it comes before any use of them. The gallery and the share
 * sheet belong to the fixture and keep their records when a test loads the screen again.
 */
#include "support/Touching.h"
// Taking, reviewing, saving and sharing a photo, and what the capture component leaves behind.
#include "capture/CaptureScene.h"

#include <fstream>

namespace fs = std::filesystem;

namespace {

class CaptureReviewTest : public CaptureSceneTest {};

}  // namespace

// Follows one photo through its stages: the state after loading, the state between the request and
// the frame's end, and the finished review.
TEST_F(CaptureReviewTest, APhotoIsWhatTheCaptureCameraSeesShownForReviewWithTheFlash) {
    LoadScreen();
    ASSERT_TRUE(capture->CaptureRenderTexture);
    EXPECT_EQ(capture->CaptureRenderTexture->Width(), kWidth);
    EXPECT_EQ(capture->CaptureRenderTexture->Height(), kHeight);
    EXPECT_EQ(capture->CaptureRenderTexture->DepthBits(), 24);
    EXPECT_FALSE(Reviewing());
    EXPECT_FALSE(blinking->ActiveSelf());
    EXPECT_EQ(Cptureimage::cachePath, (temp / "cache").string() + "/SharedImg.jpg");

    // Set to true by hand, because a check for false after the request would prove nothing if the
    // flag had been false all along.
    capture->captureSaved = true;
    capture->CaptureOnclick();
    EXPECT_FALSE(capture->captureSaved) << "a new photo is unsaved";
    EXPECT_EQ(snap->PlayCount(), 1u);
    EXPECT_EQ(rcam->targetTexture, capture->CaptureRenderTexture) << "until the frame's end";
    EXPECT_FALSE(Reviewing());
    Step();

    // These are assertions that stop the test, since the lines below dereference the photo and
    // read its pixels.
    ASSERT_TRUE(Reviewing());
    EXPECT_TRUE(blinking->ActiveSelf());
    EXPECT_EQ(rcam->targetTexture, nullptr) << "the camera draws to the screen again";
    ASSERT_TRUE(capture->review);
    EXPECT_EQ(reviewImage->texture, capture->review);
    const Texture& photo = *capture->review;
    ASSERT_EQ(photo.Width(), kWidth);
    ASSERT_EQ(photo.Height(), kHeight);
    // The camera's picture in the middle, the overlay's frame (1/5 of each side) around it.
    EXPECT_TRUE(Near(photo.GetPixel(45, 80), kPictureColour));
    // The overlay picture is 10 x 16 with a 2-pixel border. Stretched over 90 x 160 the border is
    // 18 pixels wide at the sides and 20 high at top and bottom, so points 4 pixels from an edge
    // lie well inside it, and (45, 80) lies in the transparent middle.
    for (auto [x, y] : {std::pair{4, 80}, {86, 80}, {45, 4}, {45, 156}}) {
        SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
        EXPECT_TRUE(Near(photo.GetPixel(x, y), kFrameColour));
    }
    // The photo is its own copy: the render target changing later does not change it.
    capture->CaptureRenderTexture->Colour().SetPixel(45, 80, Rgba{1, 2, 3, 255});
    EXPECT_TRUE(Near(photo.GetPixel(45, 80), kPictureColour));

    blinking->Get<BlinkingClose>()->Disablethis();
    EXPECT_FALSE(blinking->ActiveSelf());
    EXPECT_TRUE(Reviewing()) << "the flash goes, the review stays";
}

// Runs one table of overlay states on a single loaded screen; each entry alters a fresh overlay
// and says whether the photo must carry the frame.
TEST_F(CaptureReviewTest, ThePhotoCarriesTheOverlayOnlyWhileItIsShown) {
    struct Case {
        const char* name;
        std::function<void(RawImageElement&)> change;
        bool framed;
    };
    const Case cases[] = {
        {"shown", [](RawImageElement&) {}, true},
        {"no overlay yet", [](RawImageElement& o) { o.texture.reset(); }, false},
        {"made invisible", [](RawImageElement& o) { o.colour.a = 0; }, false},
        {"its object hidden", [](RawImageElement& o) { o.Object().SetActive(false); }, false},
    };
    LoadScreen();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round restores the visibility, texture and colour that a case may have altered;
        // otherwise the hidden object or the removed texture of one case would decide the result
        // of the next.
        overlay->Object().SetActive(true);
        overlay->texture = FramePicture();
        overlay->colour = Colour{1, 1, 1, 1};
        c.change(*overlay);
        reviewPanel->SetActive(false);
        TakePhoto();
        ASSERT_TRUE(capture->review);
        // The pixel (4, 80) lies in the left border, so it is blue (20, 40, 220) with the overlay
        // and the picture's red (200, 40, 40) without it. Both colours are checked, so that an
        // edge that is neither, such as a black one, fails too.
        EXPECT_EQ(Near(capture->review->GetPixel(4, 80), kFrameColour), c.framed);
        EXPECT_EQ(Near(capture->review->GetPixel(4, 80), kPictureColour), !c.framed);
    }
}

TEST_F(CaptureReviewTest, ANewPhotoReleasesThePreviousOne) {
    LoadScreen();
    TakePhoto();
    // A weak pointer watches the texture without owning it. A TexturePtr here would itself keep
    // the first photo alive, and the check below could not succeed.
    std::weak_ptr<Texture> first = capture->review;
    ASSERT_FALSE(first.expired());
    reviewPanel->SetActive(false);
    TakePhoto();
    // Expiry means that no owner is left: both the component and the review image have let go of
    // the first photo.
    EXPECT_TRUE(first.expired());
    EXPECT_EQ(reviewImage->texture, capture->review);
}

// The first request stays pending until Step, and the second one must neither replace it nor sound
// the shutter again. The later request shows that the pending state is cleared once the photo is
// taken.
TEST_F(CaptureReviewTest, TwoRequestsInOneFrameTakeOnePhoto) {
    LoadScreen();
    capture->CaptureOnclick();  // a volume message and a tap in the same frame
    capture->CaptureOnclick();
    Step();
    ASSERT_TRUE(Reviewing());
    EXPECT_EQ(snap->PlayCount(), 1u) << "one shutter sound, one photo";
    std::weak_ptr<Texture> first = capture->review;
    reviewPanel->SetActive(false);
    capture->CaptureOnclick();  // the next frame takes a new one
    Step();
    EXPECT_EQ(snap->PlayCount(), 2u);
    EXPECT_TRUE(first.expired());
}

TEST_F(CaptureReviewTest, APhotoIsSavedOnceAndANewPhotoCanBeSavedAgain) {
    LoadScreen();
    TakePhoto();
    // The tap goes through the input system to the button, so this also covers the button's wiring
    // and whether it can be reached on the screen; Step lets the tap take effect.
    ASSERT_TRUE(TapOn(input, saveButton->Object()));
    Step();
    ASSERT_TRUE(TapOn(input, saveButton->Object()));
    Step();
    EXPECT_EQ(click->PlayCount(), 2u) << "the second tap only clicks";
    ASSERT_EQ(gallery.SavedFiles().size(), 1u);
    // The name can be compared exactly because SetUp fixes the clock at the moment kStamp spells
    // out and the time zone at UTC.
    EXPECT_EQ(fs::path(gallery.SavedFiles()[0]), Album() / ("IMG" + std::string(kStamp) + ".jpg"));
    EXPECT_TRUE(capture->captureSaved);
    EXPECT_TRUE(savingPopUp->ActiveInHierarchy());
    EXPECT_FALSE(permissionPanel->ActiveSelf());
    TexturePtr saved = DecodedFile(gallery.SavedFiles()[0]);
    ASSERT_TRUE(saved);
    EXPECT_TRUE(Near(saved->GetPixel(45, 80), kPictureColour));
    EXPECT_TRUE(Near(saved->GetPixel(4, 80), kFrameColour));

    reviewPanel->SetActive(false);
    TakePhoto();
    EXPECT_FALSE(savingPopUp->ActiveSelf()) << "a new review starts without the pop-up";
    ASSERT_TRUE(TapOn(input, saveButton->Object()));
    Step();
    // The clock stands still, so both saves happen at the same time stamp; the count is what shows
    // that the second photo was stored.
    EXPECT_EQ(gallery.SavedFiles().size(), 2u);
}

TEST_F(CaptureReviewTest, ARefusedSaveOffersTheSettingsAndSavesOnceAfterGranting) {
    for (GalleryPermission refusal : {GalleryPermission::Denied, GalleryPermission::ShouldAsk}) {
        SCOPED_TRACE(std::string(GalleryPermissionName(refusal)));
        LoadScreen();
        gallery.permission = refusal;
        // The gallery outlives the screens loaded in this loop, so the second round starts with
        // the first round's file and settings visit already counted. The checks compare with these
        // starting values.
        const std::size_t before = gallery.SavedFiles().size();
        const int settingsBefore = gallery.SettingsOpened();
        TakePhoto();
        ASSERT_TRUE(TapOn(input, saveButton->Object()));
        Step();
        EXPECT_TRUE(permissionPanel->ActiveSelf());
        EXPECT_FALSE(capture->captureSaved);
        EXPECT_FALSE(savingPopUp->ActiveSelf());
        Step();  // the panel's button is wired before its first frame

        // Still refused: the settings open, the save is asked again and the panel goes.
        Button& openSettings = *permissionPanel->Find("OpenSettings")->Get<Button>();
        ASSERT_TRUE(TapOn(input, openSettings.Object()));
        Step();
        EXPECT_EQ(gallery.SettingsOpened(), settingsBefore + 1);
        EXPECT_FALSE(permissionPanel->ActiveSelf());
        EXPECT_EQ(gallery.SavedFiles().size(), before);

        // The user granted it in the settings: the panel's retry saves at once.
        ASSERT_TRUE(TapOn(input, saveButton->Object()));
        Step();
        // The panel has to be showing again before its button can be tapped; the earlier retry hid
        // it.
        ASSERT_TRUE(permissionPanel->ActiveSelf());
        // The permission changes before the tap, because the retry asks the gallery during that
        // tap. Granted afterwards, the save would be refused as in the first attempt.
        gallery.permission = GalleryPermission::Granted;
        ASSERT_TRUE(TapOn(input, openSettings.Object()));
        Step();
        EXPECT_FALSE(permissionPanel->ActiveSelf());
        EXPECT_EQ(gallery.SavedFiles().size(), before + 1);
        EXPECT_TRUE(savingPopUp->ActiveSelf());
        EXPECT_TRUE(capture->captureSaved);
        // A save made through the panel's retry must block a repeat just as a direct save does.
        ASSERT_TRUE(TapOn(input, saveButton->Object()));
        Step();
        EXPECT_EQ(gallery.SavedFiles().size(), before + 1);
    }
}

// Permission granted, but the gallery cannot store the photo: the user is told so, not
// "saved"; the photo stays under review and unsaved, and once the gallery can store again the
// same Save button saves that photo, once.
TEST_F(CaptureReviewTest, AGallerySaveThatCannotBeStoredSaysSoAndKeepsThePhotoSaveable) {
    // The album is the folder KLO inside the pictures folder. A plain file at either level keeps
    // the album from being created: the first case blocks the parent, the second only the album
    // itself.
    for (const char* blocked : {"pictures", "pictures/KLO"}) {
        SCOPED_TRACE(std::string("a file in the place of ") + blocked);
        LoadScreen();
        // Whatever stands there is removed first, since a file cannot be opened for writing where
        // a folder exists. The parent is then created: the temporary folder itself for "pictures",
        // the pictures folder for "pictures/KLO".
        fs::remove_all(temp / "pictures");
        fs::create_directories((temp / blocked).parent_path());
        std::ofstream(temp / blocked) << "not a folder";
        const std::size_t before = gallery.SavedFiles().size();
        TakePhoto();
        // Holding the photo keeps it alive, so the comparison after the failed save is with this
        // very texture.
        const TexturePtr photo = capture->review;
        // Click calls the button's listeners directly, and the results are checked without a Step:
        // the save is finished, or has failed, when Click returns.
        saveButton->Click();
        EXPECT_TRUE(saveFailedPopUp->ActiveInHierarchy());
        EXPECT_FALSE(savingPopUp->ActiveSelf()) << "an unsaved photo is reported saved";
        EXPECT_FALSE(permissionPanel->ActiveSelf());
        EXPECT_FALSE(capture->captureSaved);
        EXPECT_EQ(gallery.SavedFiles().size(), before);
        EXPECT_TRUE(Log::Contains("could not be stored"));
        EXPECT_TRUE(Reviewing());
        EXPECT_EQ(reviewImage->texture, photo) << "the photo under review is kept";

        // With the blocking file gone the album can be created, and the same photo is saved
        // without being taken again.
        fs::remove_all(temp / "pictures");
        saveButton->Click();
        EXPECT_FALSE(saveFailedPopUp->ActiveSelf());
        EXPECT_TRUE(savingPopUp->ActiveInHierarchy());
        EXPECT_TRUE(capture->captureSaved);
        ASSERT_EQ(gallery.SavedFiles().size(), before + 1);
        TexturePtr saved = DecodedFile(gallery.SavedFiles().back());
        ASSERT_TRUE(saved);
        EXPECT_TRUE(Near(saved->GetPixel(45, 80), kPictureColour));
        saveButton->Click();
        EXPECT_EQ(gallery.SavedFiles().size(), before + 1);

        // A new photo starts without either pop-up.
        fs::remove_all(temp / "pictures");
        // The failure is brought about once more so that the failed pop-up is showing when the
        // next photo is taken; above, it was a successful save that hid it.
        std::ofstream(temp / "pictures") << "not a folder";
        reviewPanel->SetActive(false);
        TakePhoto();
        saveButton->Click();
        ASSERT_TRUE(saveFailedPopUp->ActiveSelf());
        reviewPanel->SetActive(false);
        TakePhoto();
        EXPECT_FALSE(saveFailedPopUp->ActiveSelf());
        EXPECT_FALSE(savingPopUp->ActiveSelf());
        fs::remove_all(temp / "pictures");
    }
}

TEST_F(CaptureReviewTest, SharingWritesThePhotoEachTimeAndLeavesItsSavedStateAlone) {
    LoadScreen();
    TakePhoto();
    capture->SharePreviewImage();
    ASSERT_EQ(sheet.Shares().size(), 1u);
    const auto& first = sheet.Shares()[0];
    ASSERT_EQ(first.files.size(), 1u);
    EXPECT_EQ(first.files[0].file.path, SharedFile().string());
    EXPECT_TRUE(first.files[0].file.mimeType.empty());
    EXPECT_FALSE(first.subject);
    EXPECT_FALSE(first.text);
    EXPECT_TRUE(first.opened);
    // Sharing leaves the flag as it was, here false; after the save below it must likewise stay
    // true.
    EXPECT_FALSE(capture->captureSaved);
    EXPECT_EQ(click->PlayCount(), 1u);
    TexturePtr shared = DecodedFile(SharedFile());
    ASSERT_TRUE(shared);
    EXPECT_EQ(shared->Width(), kWidth);
    // The shared file gets a wider tolerance than the default 6: with 12, a red of 200 may come
    // back as anything from 188 to 212.
    EXPECT_TRUE(Near(shared->GetPixel(45, 80), kPictureColour, 12));
    EXPECT_TRUE(Near(shared->GetPixel(4, 80), kFrameColour, 12));

    ASSERT_TRUE(TapOn(input, saveButton->Object()));
    Step();
    // The first share's file is deleted, so its presence afterwards can only come from a second
    // write.
    fs::remove(SharedFile());
    capture->SharePreviewImage();
    EXPECT_EQ(sheet.Shares().size(), 2u);
    EXPECT_TRUE(fs::exists(SharedFile())) << "written again for the second share";
    EXPECT_TRUE(capture->captureSaved);
    EXPECT_EQ(gallery.SavedFiles().size(), 1u);
}

TEST_F(CaptureReviewTest, AShareFileThatCannotBeWrittenOpensNoShareSheet) {
    LoadScreen();
    TakePhoto();
    // The path is a static member, redirected after the screen has loaded. Its folder does not
    // exist, so the write fails and there is no file to hand to the share sheet.
    Cptureimage::cachePath = (temp / "no such folder" / "SharedImg.jpg").string();
    capture->SharePreviewImage();
    EXPECT_TRUE(sheet.Shares().empty());
    EXPECT_TRUE(Log::Contains("image not written"));
}

TEST_F(CaptureReviewTest, LeavingReleasesTheRenderTargetAndAlaterTapTakesNoPhoto) {
    LoadScreen();
    // Build connects this event to the component's OnUnload, so invoking it frees the render
    // target while the component itself stays alive and can still be asked for a photo.
    exit->OnQuit.Invoke();
    EXPECT_TRUE(capture->CaptureRenderTexture->Released());
    EXPECT_EQ(Log::Count("camera render texture released"), 1u);
    capture->CaptureOnclick();
    Step();
    EXPECT_FALSE(Reviewing());
    EXPECT_FALSE(capture->review);
    EXPECT_TRUE(Log::Contains("no photo taken"));
}

TEST_F(CaptureReviewTest, ATargetLeftOnTheCameraIsReleasedAndClearedByTheFirstPhoto) {
    auto leftOver = std::make_shared<RenderTarget>(8, 8);
    // The extra step runs after Build, when rcam already points at the new camera, so the screen
    // starts with a foreign target in place.
    LoadScreen(RunPlatform::Android, [&](SceneBuilder&) { rcam->targetTexture = leftOver; });
    EXPECT_TRUE(leftOver->Released());
    EXPECT_EQ(rcam->targetTexture, leftOver) << "the assignment stays until the first photo";
    EXPECT_NE(capture->CaptureRenderTexture, leftOver);
    TakePhoto();
    EXPECT_TRUE(Reviewing());
    EXPECT_EQ(rcam->targetTexture, nullptr);
}

TEST_F(CaptureReviewTest, ACaptureComponentStopsListeningWhenDestroyedAndTheNextScreenAnswers) {
    LoadScreen();
    // Shared ownership keeps the first component readable after its scene is gone. The fixture's
    // capture pointer will not do, because building the scene again points it at the new
    // component.
    const std::shared_ptr<Component> first = capture->shared_from_this();
    auto& firstCapture = static_cast<Cptureimage&>(*first);
    ASSERT_TRUE(Texture2Image::ImageSaved.Has(firstCapture, &Cptureimage::EnableSavePopUp));
    ASSERT_TRUE(Texture2Image::OpenSettings.Has(firstCapture, &Cptureimage::OnOpenSettings));

    // The camera screen opened a second time in the same process.
    engine.LoadScene("Capture");
    Step();
    ASSERT_TRUE(firstCapture.IsDestroyed());
    EXPECT_FALSE(Texture2Image::ImageSaved.Has(firstCapture, &Cptureimage::EnableSavePopUp));
    EXPECT_FALSE(Texture2Image::OpenSettings.Has(firstCapture, &Cptureimage::OnOpenSettings));
    EXPECT_FALSE(firstCapture.CaptureRenderTexture) << "nor does it keep its render target";
    // The events are static and outlast a scene, so a count of one means that the new component
    // listens and the old one no longer does.
    EXPECT_EQ(Texture2Image::ImageSaved.Count(), 1u);
    EXPECT_EQ(Texture2Image::OpenSettings.Count(), 1u);

    TakePhoto();
    ASSERT_TRUE(TapOn(input, saveButton->Object()));
    Step();
    EXPECT_TRUE(savingPopUp->ActiveSelf());
    EXPECT_TRUE(capture->captureSaved);
    // The new screen is tried with a refused save as well as a stored one, so both events are seen
    // to reach it.
    gallery.permission = GalleryPermission::Denied;
    reviewPanel->SetActive(false);
    TakePhoto();
    ASSERT_TRUE(TapOn(input, saveButton->Object()));
    Step();
    EXPECT_TRUE(permissionPanel->ActiveSelf());
}

// The turn is anticlockwise: red, green over blue, white becomes green, white over red, blue. A
// negative y scale first swaps the rows to blue, white over red, green, and the same turn then
// gives white, green over blue, red.
TEST_F(CaptureReviewTest, AFullScreenPictureTurnedAQuarterIsPhotographedTheRightWayRound) {
    // As the desktop's front camera lies on its quad: turned a quarter, mirrored or not. At
    // full size this once crashed the software renderer, and mirrored it came out tiled.
    const Rgba red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255},
        white{255, 255, 255, 255};
    // Quarters of 64 pixels a side: filtered, only a narrow seam between them blends.
    auto corners = std::make_shared<Texture>(128, 128);
    for (int y = 0; y < 128; ++y) {
        for (int x = 0; x < 128; ++x) {
            corners->SetPixel(x, y, y < 64 ? (x < 64 ? red : green) : (x < 64 ? blue : white));
        }
    }
    struct Case {
        const char* name;
        float ySign;
        Rgba topLeft, topRight, bottomLeft, bottomRight;
    };
    const Case cases[] = {
        {"turned", 1, green, white, red, blue},
        {"turned and mirrored", -1, white, green, blue, red},
    };
    // The size is set before loading, because the component's render target already has the
    // screen's size once the screen is loaded.
    engine.SetScreenSize(1080, 1920);
    LoadScreen();
    // The overlay's border would be 216 pixels wide here and cover outer samples such as (30, 40).
    overlay->texture.reset();
    SceneObject& picture = *engine.FindPath("PictureQuad");
    picture.Get<RenderedSurface>()->FirstMaterial()->SetMainTexture(corners);
    // The original scale is read once, before the loop overwrites it.
    const glm::vec3 size = picture.localScale;
    picture.localRotation = glm::quat(glm::vec3(0, 0, glm::radians(90.0f)));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Width and height are exchanged to make up for the quarter turn. The quad was about 13.6
        // wide and 24.2 high; scaled to 24.2 by 13.6 and then turned, it fills the upright view
        // again.
        picture.localScale = glm::vec3(size.y, c.ySign * size.x, 1);
        reviewPanel->SetActive(false);
        TakePhoto();
        ASSERT_TRUE(capture->review);
        const Texture& photo = *capture->review;
        ASSERT_EQ(photo.Width(), 1080);
        // Every sample of a quarter shows that quarter's colour.
        for (int y = 40; y < 1920; y += 120) {
            // The grid keeps clear of the seams at x = 540 and y = 960: the nearest columns are
            // 480 and 570, the nearest rows 880 and 1000. One texel covers roughly 9 by 16 pixels,
            // so filtering does not reach them and the colours can be compared exactly.
            for (int x = 30; x < 1080; x += 90) {
                const bool top = y < 960;
                const bool left = x < 540;
                const Rgba expected =
                    top ? (left ? c.topLeft : c.topRight) : (left ? c.bottomLeft : c.bottomRight);
                ASSERT_EQ(photo.GetPixel(x, y), expected) << x << "," << y;
            }
        }
    }
}
