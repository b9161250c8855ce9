// The camera-filter scene's one framing: the live screen and the photo show the same crop of the
// camera's picture, covering the screen (never letterboxed, never stretched), upright, the front
// camera's mirrored as a selfie preview is, zoomed alike. The cameras are built as klo builds
// them (--cameras with a still picture for each side, reporting as a phone's) from a small test
// picture: a black circle and four coloured marks around it, in a 4:3 and a 16:9 picture. The
// controls and the overlay are put aside, so that only the camera picture is compared.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <sstream>

#include "SampleBackend.h"
#include "app/CameraChoice.h"
#include "camerafilters/Frontcamtoggel.h"
#include "capture/Cptureimage.h"
#include "host/DesktopSystem.h"
#include "platform/data/Files.h"
#include "platform/data/RunSettings.h"
#include "platform/devices/TestVideo.h"
#include "platform/devices/desktop/DevicePresets.h"
#include "platform/render/ImageCodec.h"
#include "support/FreshRunContext.h"
#include "support/ScreenProbe.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

const Rgba kGrey{200, 200, 200, 255};
const Rgba kBlack{0, 0, 0, 255};
// The marks, as the picture holds them: above the circle red (left) and green (right), below
// it blue (left) and yellow (right).
const Rgba kRed{230, 20, 20, 255};
const Rgba kGreen{20, 200, 20, 255};
const Rgba kBlue{20, 20, 230, 255};
const Rgba kYellow{240, 220, 0, 255};

// The test picture at `width` x `height`: close to its centre, so that the narrowest crop (a
// 16:9 picture on a 20:9 screen, zoomed 1.5 times) still shows all of it.
Texture TestPicture(int width, int height) {
    Texture t(width, height, kGrey);
    const float cx = width / 2.0f;
    const float cy = height / 2.0f;
    const float radius = width * 0.035f;
    const float side = width * 0.028f;
    const float dx = width * 0.06f;
    const float dy = height * 0.25f;
    struct Mark {
        float x, y;
        Rgba colour;
    } marks[] = {{cx - dx, cy - dy, kRed},
                 {cx + dx, cy - dy, kGreen},
                 {cx - dx, cy + dy, kBlue},
                 {cx + dx, cy + dy, kYellow}};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const float px = x + 0.5f;
            const float py = y + 0.5f;
            if (std::hypot(px - cx, py - cy) < radius) {
                t.SetPixel(x, y, kBlack);
            }
            for (const Mark& m : marks) {
                if (std::abs(px - m.x) < side / 2 && std::abs(py - m.y) < side / 2) {
                    t.SetPixel(x, y, m.colour);
                }
            }
        }
    }
    return t;
}

// What a picture shows of the test picture: the circle's box and each mark's centre.
struct Seen {
    ScreenRect circle;
    glm::vec2 red, green, blue, yellow;
};

Seen Look(const ScreenProbe& probe) {
    const Texture& t = probe.Picture();
    const ScreenRect all{0, 0, static_cast<float>(t.Width()), static_cast<float>(t.Height())};
    auto centre = [&](Rgba c) { return probe.BoxOf(c, all, 40).Centre(); };
    return {probe.BoxOf(kBlack, all, 40), centre(kRed), centre(kGreen), centre(kBlue),
            centre(kYellow)};
}

std::string Text(glm::vec2 p) {
    std::ostringstream out;
    out << "(" << p.x << ", " << p.y << ")";
    return out.str();
}

testing::AssertionResult Close(glm::vec2 a, glm::vec2 b, float tolerance) {
    if (glm::length(a - b) <= tolerance) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure()
           << Text(a) << " is not within " << tolerance << " of " << Text(b);
}

class CamFilterFraming : public ::testing::Test, public FreshRunContext {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(backend.Start(&error)) << error;
        AppFolders::SetTemporaryCacheFolder((temp / "cache").string());
        AppFolders::SetDataFolder((temp / "data").string());
        AppFolders::SetPicturesFolder((temp / "pictures").string());
        ASSERT_TRUE(RunSettings::SetBackendBaseUrl(backend.BaseUrl()));
    }
    void TearDown() override { system.reset(); }

    std::string Picture(const char* name, int width, int height) {
        const fs::path path = temp / name;
        EXPECT_TRUE(WriteWholeFile(path, EncodePng(TestPicture(width, height))));
        return path.string();
    }

    SceneObject& At(const std::string& path) {
        SceneObject* o = system->engine.FindPath(path);
        EXPECT_TRUE(o) << path;
        return *o;
    }

    // Two fingers spread (or pinched) 100 pixels apart at the screen's centre.
    void Pinch(bool spread) {
        const float x = system->engine.ScreenWidth() / 2.0f;
        const float y = system->engine.ScreenHeight() / 2.0f;
        const float from = spread ? 50 : 150;
        const float to = spread ? 150 : 50;
        system->input.TouchDown(0, x - from, y);
        system->input.TouchDown(1, x + from, y);
        system->Step();
        system->input.TouchMove(0, x - to, y);
        system->input.TouchMove(1, x + to, y);
        system->Step();
        system->input.TouchUp(0, x - to, y);
        system->input.TouchUp(1, x + to, y);
        system->Step();
    }

    TempFolder temp;
    SampleBackend backend;
    std::unique_ptr<DesktopSystem> system;
};

TEST_F(CamFilterFraming, TheLiveScreenAndThePhotoShowOneCropOfTheCamerasPicture) {
    struct Source {
        const char* name;
        int width, height;
    };
    const Source sources[] = {{"4:3", 640, 480}, {"16:9", 640, 360}};
    struct Screen {
        int width, height;
        const char* phone;  // whose cameras: none, the platform's phone
    };
    // The last, a tablet's, has 4:3 sensors.
    const Screen screens[] = {
        {1080, 1920, nullptr}, {720, 1280, nullptr}, {1080, 2400, nullptr}, {1536, 2048, "ipad"}};
    for (const Source& source : sources) {
        const std::string file =
            Picture(source.width * 3 == source.height * 4 ? "still-4x3.png" : "still-16x9.png",
                    source.width, source.height);
        CameraChoice choice;
        std::string error;
        ASSERT_TRUE(
            ParseCameraChoice("front=\"" + file + "\",back=\"" + file + "\"", choice, error))
            << error;
        for (const RunPlatform platform : {RunPlatform::Android, RunPlatform::IOS}) {
            for (const int rotation : {90, 270}) {
                for (const Screen& screen : screens) {
                    std::ostringstream what;
                    what << source.name << " picture, " << RunPlatformName(platform) << ", turned "
                         << rotation << ", " << screen.width << " x " << screen.height;
                    SCOPED_TRACE(what.str());
                    // The platform's phone, its cameras reporting `rotation`.
                    PhoneCameras phone = CamerasOf(screen.phone ? *FindDevicePreset(screen.phone)
                                                                : DefaultPresetFor(platform));
                    phone.front.rotationAngle = rotation;
                    phone.back.rotationAngle = rotation;
                    std::vector<std::string> notes;
                    system = std::make_unique<DesktopSystem>(true);
                    system->cameras->SetCameras(ChooseCameras(choice, true, notes, phone));
                    system->engine.SetPlatform(platform);
                    system->engine.SetScreenSize(screen.width, screen.height);
                    system->Launch("CamFilter");
                    system->StepFrames(3);
                    // Only the camera picture: the controls and the overlay are put aside.
                    At("Canvas").SetActive(false);
                    auto* controller = system->engine.FindFirst<Frontcamtoggel>();
                    ASSERT_TRUE(controller);
                    for (const bool front : {true, false}) {
                        if (!front) {
                            controller->FrontCamtgl->SetIsOn(false);
                            system->StepFrames(3);
                        }
                        for (const bool pinch : {false, true}) {
                            SCOPED_TRACE(std::string(front ? "front" : "back") +
                                         (pinch ? ", pinched to zoom" : ""));
                            if (pinch) {
                                Pinch(true);
                            }
                            // The back camera cannot be zoomed.
                            const float zoom = pinch && front ? 1.5f : 1.0f;
                            ASSERT_NEAR(At("ARCanvas/CameraZoom").localScale.x, zoom, 1e-4f);
                            system->StepFrames(2);
                            ASSERT_GT(controller->selectedCamTexture->FrameCount(), 0u);
                            const ScreenProbe live(system->engine);
                            ASSERT_TRUE(live.Ready());
                            ASSERT_TRUE(system->engine.SendMessage("VolumeButtonHandler",
                                                                   "VolumeChanged", ""));
                            system->StepFrames(2);
                            TexturePtr photo = system->engine.FindFirst<Cptureimage>()->review;
                            ASSERT_TRUE(photo);
                            ASSERT_EQ(photo->Width(), screen.width);
                            ASSERT_EQ(photo->Height(), screen.height);
                            const Seen a = Look(live);
                            const Seen b = Look(ScreenProbe(photo));

                            // Upright, the front camera's mirrored: red above blue, and red
                            // left of green (right of it in a mirror image).
                            EXPECT_GT(a.red.y, a.blue.y + 10) << "upright";
                            EXPECT_GT(a.green.y, a.yellow.y + 10) << "upright";
                            if (front) {
                                EXPECT_GT(a.red.x, a.green.x + 10) << "mirrored";
                            } else {
                                EXPECT_LT(a.red.x, a.green.x - 10) << "as it is";
                            }
                            // The picture keeps its shape and covers the screen: the circle is
                            // round and as large as covering makes it (the picture covers the
                            // sensor's upright picture, which covers the screen).
                            const float uprightW = controller->selectedCamTexture->Height();
                            const float uprightH = controller->selectedCamTexture->Width();
                            const float cover =
                                std::max(uprightW / source.width, uprightH / source.height) *
                                std::max(screen.width / uprightW, screen.height / uprightH) * zoom;
                            const float diameter = source.width * 0.07f * cover;
                            EXPECT_NEAR(a.circle.width, diameter, diameter * 0.04f + 2);
                            EXPECT_NEAR(a.circle.height, a.circle.width, 3) << "round";
                            const Texture& shown = live.Picture();
                            for (auto [x, y] : {std::pair{2, 2},
                                                {shown.Width() - 3, 2},
                                                {2, shown.Height() - 3},
                                                {shown.Width() - 3, shown.Height() - 3}}) {
                                EXPECT_TRUE(ColourNear(live.At(x, y), kGrey, 30))
                                    << "the picture reaches the corner " << x << ", " << y;
                            }

                            // The photo: the same.
                            EXPECT_TRUE(RectNear(b.circle, a.circle, 4)) << "the circle";
                            EXPECT_TRUE(Close(b.red, a.red, 4)) << "red";
                            EXPECT_TRUE(Close(b.green, a.green, 4)) << "green";
                            EXPECT_TRUE(Close(b.blue, a.blue, 4)) << "blue";
                            EXPECT_TRUE(Close(b.yellow, a.yellow, 4)) << "yellow";
                        }
                        Pinch(false);
                    }
                    system.reset();
                }
            }
        }
    }
}

// The overlay of a selfie: over the mirrored camera picture it stays readable, where the
// preview shows it, in the photo too. The overlay holds a mark in its upper left part.
TEST_F(CamFilterFraming, ASelfiesOverlayIsWhereThePreviewShowedItAndReadable) {
    const Rgba kMark{255, 0, 255, 255};
    auto overlay = std::make_shared<Texture>(64, 64, Rgba{0, 0, 0, 0});
    for (int y = 10; y < 22; ++y) {
        for (int x = 10; x < 22; ++x) {
            overlay->SetPixel(x, y, kMark);  // rows from the top
        }
    }
    const std::string file = Picture("still.png", 640, 480);
    CameraChoice choice;
    std::string error;
    ASSERT_TRUE(ParseCameraChoice("front=\"" + file + "\"", choice, error)) << error;
    for (const RunPlatform platform : {RunPlatform::Android, RunPlatform::IOS}) {
        SCOPED_TRACE(RunPlatformName(platform));
        std::vector<std::string> notes;
        system = std::make_unique<DesktopSystem>(true);
        system->cameras->SetCameras(
            ChooseCameras(choice, true, notes, CamerasOf(DefaultPresetFor(platform))));
        system->engine.SetPlatform(platform);
        system->Launch("CamFilter");
        system->Step();
        ASSERT_TRUE(
            system->StepUntil([this] { return !At("Canvas/ProgressPanel").ActiveSelf(); }, 600));
        system->StepFrames(60);
        // The strips are put aside, so that none chooses its own overlay again.
        At("Canvas/CategoryScroller").SetActive(false);
        auto* image = At("Canvas/FilterOverlay").Get<RawImageElement>();
        image->texture = overlay;
        image->colour = Colour{1, 1, 1, 1};
        system->StepFrames(2);
        const ScreenProbe live(system->engine);
        ASSERT_TRUE(live.Ready());
        ASSERT_TRUE(system->engine.SendMessage("VolumeButtonHandler", "VolumeChanged", ""));
        system->StepFrames(2);
        TexturePtr photo = system->engine.FindFirst<Cptureimage>()->review;
        ASSERT_TRUE(photo);
        const ScreenRect all{0, 0, 1080, 1920};
        const ScreenRect seen = live.BoxOf(kMark, all, 30);
        // 10 to 22 of 64 from the left and from the top (its edges blend into the picture).
        EXPECT_TRUE(Close(seen.Centre(), {270, 1440}, 3)) << "upper left, not mirrored";
        EXPECT_NEAR(seen.width, 202.5f, 20);
        EXPECT_NEAR(seen.height, 360, 30);
        EXPECT_TRUE(RectNear(ScreenProbe(photo).BoxOf(kMark, all, 30), seen, 3));
        system.reset();
    }
}

}  // namespace
