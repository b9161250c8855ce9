// The camera-filter scene's photo end to end: the real scene data against the sample backend,
// in virtual time, with synthetic cameras and the cache, data and pictures folders of each test
// in a temporary folder. A photo is taken the way a user takes it (the selected filter tapped,
// or a volume key), reviewed, saved into the album "KLO" or shared.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "SampleBackend.h"
#include "camerafilters/Frontcamtoggel.h"
#include "camerafilters/ScrollSanp.h"
#include "capture/BackFromCameraFilters.h"
#include "capture/Cptureimage.h"
#include "capture/Texture2Image.h"
#include "host/DesktopSystem.h"
#include "platform/audio/SoundSource.h"
#include "platform/data/Dates.h"
#include "platform/data/Files.h"
#include "platform/data/RunSettings.h"
#include "platform/engine/Log.h"
#include "platform/render/ImageCodec.h"
#include "platform/ui/Ui.h"
#include "support/FreshRunContext.h"
#include "support/ScreenProbe.h"
#include "support/TempFolder.h"
#include "support/Touching.h"

namespace fs = std::filesystem;

namespace {

// 14:07:09 on 5 March 2024, in UTC.
const char* kPhotoName = "IMG05-03-2024-14-07-09.jpg";
const char* kStrip = "Canvas/CategoryScroller/trophy";
// trophy_bronze, the third filter of the first category (tools/sample-backend/data/README.md).
const char* kBronze = "Canvas/CategoryScroller/trophy/ContentPanel/FilterButton2";
const Rgba kBronzeFrame{0, 90, 50, 255};
const Rgba kBronzeMark{205, 127, 50, 255};

bool Near(Rgba a, Rgba b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

std::string Text(Rgba c) {
    std::ostringstream out;
    out << "(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ")";
    return out.str();
}

TexturePtr DecodedFile(const fs::path& path) {
    auto bytes = ReadWholeFile(path, 64 << 20);
    return bytes ? DecodeImage(*bytes).ValueOr(nullptr) : nullptr;
}

// The default cameras, with a still picture: at one frame per two seconds the moving bar of
// the test frame stays where it starts, so the picture is the same in every frame.
std::vector<DesktopCamera> StillCameras() {
    auto cameras = DesktopCameraDevices::DefaultCameras();
    for (auto& c : cameras) {
        c.framesPerSecond = 0.5;
    }
    return cameras;
}

class CamFilterCapture : public ::testing::Test, public FreshRunContext {
protected:
    void SetUp() override {
        SetTimeZone("UTC");
        SetNowForTests([] { return DateTime::FromUnixMillis(1709647629000); });
        std::string error;
        ASSERT_TRUE(backend.Start(&error)) << error;
        AppFolders::SetTemporaryCacheFolder((temp / "cache").string());
        AppFolders::SetDataFolder((temp / "data").string());
        AppFolders::SetPicturesFolder((temp / "pictures").string());
        ASSERT_TRUE(RunSettings::SetBackendBaseUrl(backend.BaseUrl()));
    }
    void TearDown() override { system.reset(); }

    // The app on `platform` with the camera screen opened and its catalogue loaded.
    void Open(RunPlatform platform = RunPlatform::Android) {
        system = std::make_unique<DesktopSystem>(true);
        system->cameras->SetCameras(StillCameras());
        system->engine.SetPlatform(platform);
        Launch();
    }
    void Launch() {
        system->Launch("CamFilter");
        system->Step();
        ASSERT_TRUE(system->StepUntil([this] { return !Active("Canvas/ProgressPanel"); }, 600));
        system->StepFrames(5);
    }

    Engine& engine() { return system->engine; }
    SceneObject& At(const std::string& path) {
        SceneObject* o = engine().FindPath(path);
        EXPECT_TRUE(o) << path;
        return *o;
    }
    bool Active(const std::string& path) {
        SceneObject* o = engine().FindPath(path);
        return o && o->ActiveInHierarchy();
    }
    bool Reviewing() { return Active("Canvas/ImageReview"); }
    void Tap(const std::string& path) {
        system->input.Tap(At(path));
        system->Step();
    }
    Cptureimage& Capture() { return *engine().FindFirst<Cptureimage>(); }
    unsigned Shutters() { return At("CameraSnapAudio").Get<SoundSource>()->PlayCount(); }

    // Selects the bronze trophy and taps it again once it is selected: a photo under review.
    void PhotoOfBronze() {
        Tap(kBronze);
        ASSERT_TRUE(system->StepUntil(
            [this] { return At(kStrip).Get<ScrollSanp>()->idOfRectWithMinDistance == 2; }));
        system->StepFrames(60);
        Tap(kBronze);
        ASSERT_TRUE(Reviewing());
    }

    std::vector<fs::path> Album() {
        std::vector<fs::path> files;
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(temp / "pictures" / "KLO", ec)) {
            files.push_back(entry.path());
        }
        return files;
    }

    TempFolder temp;
    SampleBackend backend;
    std::unique_ptr<DesktopSystem> system;
};

}  // namespace

TEST_F(CamFilterCapture, APhotoOfTheChosenFilterIsSavedWithTheOverlayOverTheCameraPicture) {
    Open();
    PhotoOfBronze();
    EXPECT_EQ(Shutters(), 1u);
    EXPECT_FALSE(Active("Canvas/ExitButton")) << "hidden while reviewing";
    // The camera's picture of the frame the photo was taken in (it stands still).
    const auto& feed = engine().FindFirst<Frontcamtoggel>()->selectedCamTexture;
    ASSERT_TRUE(feed);
    ASSERT_GT(feed->Width(), 100);
    const Rgba cameraCentre = feed->GetTexture()->GetPixel(feed->Width() / 2, feed->Height() / 2);

    Tap("Canvas/ImageReview/SaveButton");
    EXPECT_TRUE(Active("Canvas/ImageReview/SavingPopUp"));
    ASSERT_EQ(Album(), std::vector<fs::path>{temp / "pictures" / "KLO" / kPhotoName});
    TexturePtr photo = DecodedFile(Album()[0]);
    ASSERT_TRUE(photo);
    ASSERT_EQ(photo->Width(), 1080);
    ASSERT_EQ(photo->Height(), 1920);
    // The overlay (540 x 960, stretched over the screen): its frame along the edges and its
    // emblem low in the middle; through its transparent middle, the camera's picture.
    EXPECT_TRUE(Near(photo->GetPixel(36, 960), kBronzeFrame, 8)) << Text(photo->GetPixel(36, 960));
    EXPECT_TRUE(Near(photo->GetPixel(540, 36), kBronzeFrame, 8)) << Text(photo->GetPixel(540, 36));
    EXPECT_TRUE(Near(photo->GetPixel(540, 1600), kBronzeMark, 8))
        << Text(photo->GetPixel(540, 1600));
    EXPECT_TRUE(Near(photo->GetPixel(540, 960), cameraCentre, 8))
        << Text(photo->GetPixel(540, 960)) << " against " << Text(cameraCentre);
    EXPECT_FALSE(Near(cameraCentre, kBronzeFrame, 40));

    // A second tap saves nothing more; the review's close control goes back to the camera.
    Tap("Canvas/ImageReview/SaveButton");
    EXPECT_EQ(Album().size(), 1u);
    Tap("Canvas/ImageReview/CloseButton");
    EXPECT_FALSE(Reviewing());
    EXPECT_TRUE(Active("Canvas/ExitButton"));
}

TEST_F(CamFilterCapture, ARefusedSaveShowsThePermissionPanelAndASaveAfterGrantingWorksOnce) {
    Open();
    system->gallery->permission = GalleryPermission::Denied;
    PhotoOfBronze();
    Tap("Canvas/ImageReview/SaveButton");
    EXPECT_TRUE(Active("Canvas/PermessionSettings"));
    EXPECT_TRUE(Album().empty());

    // The panel's button opens the settings and asks again: still refused, so nothing is saved.
    Tap("Canvas/PermessionSettings/OpenSettings");
    EXPECT_EQ(system->gallery->SettingsOpened(), 1);
    EXPECT_FALSE(Active("Canvas/PermessionSettings"));
    EXPECT_TRUE(Album().empty());

    // Granted in the settings; back in the review, Save saves the photo once.
    system->gallery->permission = GalleryPermission::Granted;
    Tap("Canvas/ImageReview/SaveButton");
    Tap("Canvas/ImageReview/SaveButton");
    EXPECT_EQ(Album().size(), 1u);
    EXPECT_TRUE(Active("Canvas/ImageReview/SavingPopUp"));
    EXPECT_FALSE(Active("Canvas/PermessionSettings"));
}

// The pictures folder cannot be made (a file stands in its way): the review says the photo was
// not saved, never "Saved to the gallery", and keeps the photo; once the folder can be made the
// same Save button saves it.
TEST_F(CamFilterCapture, AGallerySaveThatFailsSaysSoAndTheSamePhotoCanBeSavedLater) {
    Open();
    std::ofstream(temp / "pictures") << "not a folder";
    PhotoOfBronze();
    const TexturePtr photo = Capture().review;
    Tap("Canvas/ImageReview/SaveButton");
    EXPECT_FALSE(Active("Canvas/ImageReview/SavingPopUp")) << "an unsaved photo is said saved";
    ASSERT_TRUE(Active("Canvas/ImageReview/SaveFailedPopUp"));
    EXPECT_EQ(At("Canvas/ImageReview/SaveFailedPopUp/Text").Get<TextLabel>()->text,
              "The photo was not saved. Try again.");
    EXPECT_FALSE(Active("Canvas/PermessionSettings"));
    EXPECT_TRUE(Reviewing());
    EXPECT_EQ(Capture().review, photo);

    fs::remove(temp / "pictures");
    Tap("Canvas/ImageReview/SaveButton");
    EXPECT_EQ(Album(), std::vector<fs::path>{temp / "pictures" / "KLO" / kPhotoName});
    EXPECT_TRUE(Active("Canvas/ImageReview/SavingPopUp"));
    EXPECT_FALSE(Active("Canvas/ImageReview/SaveFailedPopUp"));
    Tap("Canvas/ImageReview/SaveButton");
    EXPECT_EQ(Album().size(), 1u) << "saved once";
}

TEST_F(CamFilterCapture, SharingWritesSharedImgAndTheShareSheetRecordsIt) {
    Open();
    PhotoOfBronze();
    Tap("Canvas/ImageReview/ShareButton");
    const fs::path shared = temp / "cache" / "SharedImg.jpg";
    TexturePtr photo = DecodedFile(shared);
    ASSERT_TRUE(photo);
    EXPECT_EQ(photo->Width(), 1080);
    EXPECT_TRUE(Near(photo->GetPixel(540, 1600), kBronzeMark, 16));
    ASSERT_EQ(system->shareSheet->Shares().size(), 1u);
    const auto& share = system->shareSheet->Shares()[0];
    ASSERT_EQ(share.files.size(), 1u);
    EXPECT_EQ(share.files[0].file.path, shared.string());
    EXPECT_FALSE(share.subject);
    EXPECT_FALSE(share.text);
    EXPECT_TRUE(fs::exists(share.files[0].copy));
    std::ifstream log(temp / "data" / "share-log.jsonl");
    std::string line;
    ASSERT_TRUE(std::getline(log, line));
    EXPECT_NE(line.find("SharedImg.jpg"), std::string::npos) << line;
    EXPECT_TRUE(Album().empty()) << "sharing does not save";
    EXPECT_EQ(At("Canvas/ImageReview/ShareButton").Get<ImageElement>()->sprite->name,
              "android_share");
}

TEST_F(CamFilterCapture, TheVolumeKeyTakesAPhotoOnlyWhileNoReviewIsShown) {
    Open();
    ASSERT_TRUE(engine().SendMessage("VolumeButtonHandler", "VolumeChanged", ""));
    system->Step();
    EXPECT_TRUE(Reviewing());
    EXPECT_EQ(Shutters(), 1u);
    const TexturePtr first = Capture().review;

    ASSERT_TRUE(engine().SendMessage("VolumeButtonHandler", "VolumeChanged", ""));
    system->StepFrames(2);
    EXPECT_EQ(Shutters(), 1u);
    EXPECT_EQ(Capture().review, first);

    Tap("Canvas/ImageReview/CloseButton");
    ASSERT_FALSE(Reviewing());
    engine().SendMessage("VolumeButtonHandler", "VolumeChanged", "");
    system->Step();
    EXPECT_TRUE(Reviewing());
    EXPECT_EQ(Shutters(), 2u);
}

TEST_F(CamFilterCapture, TheExitControlLeavesAtOnceAndTheBackKeyOnlyAfterTwoSeconds) {
    struct Case {
        RunPlatform platform;
        bool quits;
    };
    for (const Case c : {Case{RunPlatform::Android, true}, Case{RunPlatform::IOS, false}}) {
        SCOPED_TRACE(std::string(RunPlatformName(c.platform)));
        Open(c.platform);
        Tap("Canvas/ExitButton");
        EXPECT_TRUE(engine().Unloaded());
        EXPECT_EQ(engine().QuitRequested(), c.quits);
        EXPECT_TRUE(Log::Contains("camera render texture released"));
        EXPECT_TRUE(Log::Contains("Webcam stopped"));
        EXPECT_EQ(system->cameras->PlayingFeedCount(), 0u);

        // Back in the same process: the back key waits until the control has been shown for
        // 2 seconds. The catalogue comes from the cache in well under that.
        Log::Clear();
        system->Launch("CamFilter");
        system->Step();
        system->StepSeconds(1);
        system->input.KeyDown(Key::Escape);
        system->StepSeconds(0.5);
        EXPECT_FALSE(engine().Unloaded());
        system->input.KeyUp(Key::Escape);
        system->StepSeconds(1);
        EXPECT_FALSE(engine().Unloaded());
        system->input.KeyDown(Key::Escape);
        system->StepFrames(2);
        EXPECT_TRUE(engine().Unloaded());
        EXPECT_EQ(engine().QuitRequested(), c.quits);
        EXPECT_EQ(Log::Count("camera render texture released"), 1u);
        system.reset();
    }
}

TEST_F(CamFilterCapture, TheCameraScreenOpenedAgainInTheSameProcessSavesThroughItsOwnListeners) {
    Open(RunPlatform::IOS);
    PhotoOfBronze();
    Tap("Canvas/ImageReview/CloseButton");
    Tap("Canvas/ExitButton");
    ASSERT_TRUE(engine().Unloaded());
    EXPECT_EQ(Texture2Image::ImageSaved.Count(), 0u);
    EXPECT_EQ(Texture2Image::OpenSettings.Count(), 0u);

    Launch();
    EXPECT_EQ(Texture2Image::ImageSaved.Count(), 1u);
    EXPECT_EQ(Texture2Image::OpenSettings.Count(), 1u);
    PhotoOfBronze();
    Tap("Canvas/ImageReview/SaveButton");
    EXPECT_EQ(Album().size(), 1u);
    EXPECT_TRUE(Active("Canvas/ImageReview/SavingPopUp"));
    EXPECT_EQ(At("Canvas/ImageReview/ShareButton").Get<ImageElement>()->sprite->name, "ios_share");
}
