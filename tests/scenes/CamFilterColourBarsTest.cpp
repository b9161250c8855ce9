// The camera-filter scene over GStreamer's test cameras: the preview shows the colour bars
// upright (the front camera mirrored, as a selfie preview is), and a photo holds them the way
// the preview showed them.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <memory>

#include "SampleBackend.h"
#include "camerafilters/ScrollSanp.h"
#include "host/DesktopSystem.h"
#include "platform/data/Dates.h"
#include "platform/data/Files.h"
#include "platform/data/RunSettings.h"
#include "platform/devices/TestVideo.h"
#include "platform/engine/Log.h"
#include "platform/render/ImageCodec.h"
#include "support/FreshRunContext.h"
#include "support/ScreenProbe.h"
#include "support/TempFolder.h"
#include "support/Touching.h"

namespace fs = std::filesystem;

namespace {

const char* kStrip = "Canvas/CategoryScroller/trophy";
const char* kBronze = "Canvas/CategoryScroller/trophy/ContentPanel/FilterButton2";

// The standard bars from left to right, and under each the colour of the thin row below it.
const std::array<Rgba, 7> kBars{Rgba{255, 255, 255, 255}, {255, 255, 0, 255}, {0, 255, 255, 255},
                                {0, 255, 0, 255},         {255, 0, 255, 255}, {255, 0, 0, 255},
                                {0, 0, 255, 255}};
const std::array<Rgba, 7> kBelow{Rgba{0, 0, 255, 255}, {0, 0, 0, 255},     {255, 0, 255, 255},
                                 {0, 0, 0, 255},       {0, 255, 255, 255}, {0, 0, 0, 255},
                                 {255, 255, 255, 255}};

bool Near(Rgba a, Rgba b, int tolerance = 60) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

int BarAt(const Texture& t, int x, int y) {
    for (int i = 0; i < 7; ++i) {
        if (Near(t.GetPixel(x, y), kBars[i])) {
            return i;
        }
    }
    return -1;
}

// How the bars run along a picture's rows: +1 in their own order from left to right, -1 in the
// mirrored order, 0 when no bars are seen. `y` counts rows from the top.
int Direction(const Texture& t, int y) {
    int last = -1;
    int run = 0;
    int sum = 0;
    int current = -1;
    for (int x = 0; x < t.Width(); ++x) {
        const int bar = BarAt(t, x, y);
        run = bar == current ? run + 1 : 1;
        current = bar;
        if (run == 12 && bar >= 0) {  // a bar, not the blend at an edge
            if (last >= 0 && bar == (last + 1) % 7) {
                ++sum;
            } else if (last >= 0 && bar == (last + 6) % 7) {
                --sum;
            }
            last = bar;
        }
    }
    return (sum > 0) - (sum < 0);
}

// Whether the bars stand upright: under the tallest bar of a column comes its thin row, above it
// does not. Columns of bars whose thin row is black are skipped.
bool Upright(const Texture& t, int& checked) {
    int up = 0;
    int down = 0;
    for (int x = t.Width() / 10; x < t.Width() * 9 / 10; x += t.Width() / 20) {
        int best = 0, bestFrom = 0, bestBar = -1;
        for (int y = 0; y < t.Height();) {
            const int bar = BarAt(t, x, y);
            int end = y + 1;
            while (end < t.Height() && BarAt(t, x, end) == bar) {
                ++end;
            }
            if (bar >= 0 && end - y > best) {
                best = end - y, bestFrom = y, bestBar = bar;
            }
            y = end;
        }
        if (bestBar < 0 || kBelow[bestBar] == Rgba{0, 0, 0, 255} || best < 40) {
            continue;
        }
        const int below = bestFrom + best + 6;
        const int above = bestFrom - 6;
        if (below < t.Height() && Near(t.GetPixel(x, below), kBelow[bestBar])) {
            ++up;
        }
        if (above >= 0 && Near(t.GetPixel(x, above), kBelow[bestBar])) {
            ++down;
        }
    }
    checked = up + down;
    return up > 0 && down == 0;
}

class CamFilterColourBars : public ::testing::Test, public FreshRunContext {
protected:
    void SetUp() override {
        SetTimeZone("UTC");
        std::string error;
        ASSERT_TRUE(backend.Start(&error)) << error;
        AppFolders::SetTemporaryCacheFolder((temp / "cache").string());
        AppFolders::SetDataFolder((temp / "data").string());
        AppFolders::SetPicturesFolder((temp / "pictures").string());
        ASSERT_TRUE(RunSettings::SetBackendBaseUrl(backend.BaseUrl()));
        const CameraSource bars = CameraSource::Bars();
        system = std::make_unique<DesktopSystem>(true);
        system->cameras->SetCameras(DesktopCameraDevices::CamerasFor(&bars, &bars));
        system->engine.SetPlatform(RunPlatform::Android);
        system->Launch("CamFilter");
        system->Step();
        ASSERT_TRUE(system->StepUntil(
            [this] {
                SceneObject* panel = system->engine.FindPath("Canvas/ProgressPanel");
                return panel && !panel->ActiveInHierarchy();
            },
            600));
        system->StepFrames(5);
    }
    void TearDown() override { system.reset(); }

    SceneObject& At(const std::string& path) {
        SceneObject* o = system->engine.FindPath(path);
        EXPECT_TRUE(o) << path;
        return *o;
    }
    void Tap(const std::string& path) {
        ASSERT_TRUE(TapOn(system->input, At(path)));
        system->Step();
    }
    // The saved photo of the bronze trophy over the camera picture: a tap selects it, a tap on
    // the selected filter takes the photo.
    TexturePtr Photo() {
        if (At(kStrip).Get<ScrollSanp>()->idOfRectWithMinDistance != 2) {
            Tap(kBronze);
            EXPECT_TRUE(system->StepUntil(
                [this] { return At(kStrip).Get<ScrollSanp>()->idOfRectWithMinDistance == 2; }));
            system->StepFrames(60);
        }
        Tap(kBronze);
        Tap("Canvas/ImageReview/SaveButton");
        for (const auto& entry : fs::directory_iterator(temp / "pictures" / "KLO")) {
            auto bytes = ReadWholeFile(entry.path(), 64 << 20);
            return bytes ? DecodeImage(*bytes).ValueOr(nullptr) : nullptr;
        }
        return nullptr;
    }

    TempFolder temp;
    SampleBackend backend;
    std::unique_ptr<DesktopSystem> system;
};

TEST_F(CamFilterColourBars, ThePhotoHoldsTheBarsAsThePreviewShowedThemWithEitherCamera) {
    struct Case {
        const char* name;
        bool front;
        int direction;  // the bars' order on screen: the front camera's is mirrored
    };
    for (const Case c : {Case{"front", true, -1}, Case{"back", false, +1}}) {
        SCOPED_TRACE(c.name);
        if (!c.front) {
            Tap("Canvas/FrontCamtgl");
            system->StepFrames(10);
        }
        // The two white controls at the top would read as a bar's thin row above the bars.
        const char* kTopControls[] = {"Canvas/FrontCamtgl", "Canvas/ExitButton"};
        for (const char* control : kTopControls) {
            At(control).SetActive(false);
        }
        ScreenProbe preview(system->engine);
        for (const char* control : kTopControls) {
            At(control).SetActive(true);
        }
        ASSERT_TRUE(preview.Ready());
        const Texture& seen = preview.Picture();
        const int row = seen.Height() / 4;  // among the tall bars, above the strips
        EXPECT_EQ(Direction(seen, row), c.direction);
        int checked = 0;
        EXPECT_TRUE(Upright(seen, checked)) << checked << " columns checked";
        EXPECT_GT(checked, 0);

        TexturePtr photo = Photo();
        ASSERT_TRUE(photo);
        EXPECT_EQ(Direction(*photo, photo->Height() / 4), c.direction);
        EXPECT_TRUE(Upright(*photo, checked)) << checked << " columns checked";
        EXPECT_GT(checked, 0);
        Tap("Canvas/ImageReview/CloseButton");
        fs::remove_all(temp / "pictures" / "KLO");
    }
}

}  // namespace
