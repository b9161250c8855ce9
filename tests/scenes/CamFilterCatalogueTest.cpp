// The camera-filter scene's catalogue end to end: the real scene data against the sample
// backend over HTTP on 127.0.0.1, in virtual time, with the cache, data and pictures folders of
// each test in a temporary folder. A new DesktopSystem on the same folders is a later run of
// the app.
#include <gtest/gtest.h>

#include "support/ScreenProbe.h"
#include "support/Touching.h"

#include <filesystem>
#include <memory>
#include <set>
#include <tuple>

#include "SampleBackend.h"
#include "camerafilters/CFBackendSimulator.h"
#include "camerafilters/CategoriesSnapMenu.h"
#include "camerafilters/ScrollSanp.h"
#include "host/DesktopSystem.h"
#include "platform/data/Files.h"
#include "platform/data/RunSettings.h"
#include "platform/engine/Log.h"
#include "platform/render/ImageCodec.h"
#include "platform/ui/Ui.h"
#include "support/FreshRunContext.h"
#include "support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

// The demo catalogue, in the order of its documents.
const std::vector<std::string> kFilters = {
    "trophy_gold", "trophy_silver", "trophy_bronze", "trophy_champions", "shirt_blue", "shirt_red",
    "shirt_green", "shirt_orange",  "star_gold",     "star_pink",        "star_cyan"};
const std::vector<std::string> kDocuments = {"GET /filters/trophy.json 200",
                                             "GET /filters/t_shirts.json 200",
                                             "GET /filters/super_star.json 200"};
const char* kStrip = "Canvas/CategoryScroller/trophy";

TexturePtr DecodedFile(const fs::path& path) {
    auto bytes = ReadWholeFile(path, 16 << 20);
    return bytes ? DecodeImage(*bytes).ValueOr(nullptr) : nullptr;
}

class CamFilterCatalogue : public ::testing::Test, public FreshRunContext {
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

    // A run of the app: a new system on the same folders, with the scene launched.
    void Run() {
        system.reset();
        system = std::make_unique<DesktopSystem>(true);
        // The drawn test pattern standing still: its white bar stays along the top of the screen.
        auto cameras = DesktopCameraDevices::DefaultCameras();
        for (auto& c : cameras) {
            c.framesPerSecond = 0.001;
        }
        system->cameras->SetCameras(cameras);
        system->Launch("CamFilter");
        system->Step();
    }
    // Until the catalogue is complete (its filter pass over, the progress panel hidden).
    bool UntilLoaded(long frames = 600) {
        return system->StepUntil(
            [this] {
                auto* catalogue = engine().FindFirst<CFBackendSimulator>();
                return catalogue && catalogue->FilterPassDone() && !Active("Canvas/ProgressPanel");
            },
            frames);
    }
    std::vector<std::string> AccessLog(std::size_t count) {
        backend.WaitForAccessLog(count, std::chrono::seconds(10));
        return backend.AccessLog();
    }

    Engine& engine() { return system->engine; }
    bool Active(const std::string& path) {
        SceneObject* o = engine().FindPath(path);
        return o && o->ActiveInHierarchy();
    }
    ScrollSanp& Strip(const std::string& path = kStrip) {
        return *engine().FindPath(path)->Get<ScrollSanp>();
    }
    TexturePtr Overlay() {
        return engine().FindPath("Canvas/FilterOverlay")->Get<RawImageElement>()->texture;
    }
    fs::path CacheFile(const std::string& kind, const std::string& name) {
        return temp / ("cache" + kind + name + (kind == "icon" ? "_icon" : "_overlay"));
    }
    static TexturePtr Served(const std::string& kind, const std::string& name) {
        return DecodedFile(fs::path(KLO_FIXTURE_DIR) / "filters" /
                           (kind == "icon" ? "icons" : "overlays") / (name + ".png"));
    }

    TempFolder temp;
    SampleBackend backend;
    std::unique_ptr<DesktopSystem> system;
};

}  // namespace

TEST_F(CamFilterCatalogue, AFirstRunDownloadsEveryPictureOnceAndCachesIt) {
    Run();
    ASSERT_TRUE(UntilLoaded());
    std::vector<std::string> expected = kDocuments;
    for (const auto& name : kFilters) {
        expected.push_back("GET /filters/icons/" + name + ".png 200");
        expected.push_back("GET /filters/overlays/" + name + ".png 200");
    }
    EXPECT_EQ(AccessLog(expected.size()), expected);
    for (const auto& name : kFilters) {
        for (const std::string kind : {"icon", "image"}) {
            SCOPED_TRACE(name + " " + kind);
            TexturePtr cached = DecodedFile(CacheFile(kind, name));
            TexturePtr served = Served(kind, name);
            ASSERT_TRUE(cached);
            ASSERT_TRUE(served);
            EXPECT_EQ(cached->Pixels(), served->Pixels());
            EXPECT_TRUE(
                system->keyValueStore.HasKey(name + (kind == "icon" ? "_icon" : "_overlay")));
        }
    }
    EXPECT_FALSE(Active("Canvas/MessagePanel"));
    EXPECT_EQ(Log::Count("Progress "), kFilters.size());
    EXPECT_EQ(Strip().rectLength, 4);
}

TEST_F(CamFilterCatalogue, ALaterRunLoadsEverythingFromTheCacheWithoutAPictureRequest) {
    Run();
    ASSERT_TRUE(UntilLoaded());
    AccessLog(kDocuments.size() + 2 * kFilters.size());
    backend.ClearAccessLog();

    Run();
    EXPECT_TRUE(UntilLoaded(30)) << "the progress panel goes within the first frames";
    system->StepFrames(30);
    EXPECT_EQ(AccessLog(kDocuments.size()), kDocuments);
    EXPECT_FALSE(Active("Canvas/MessagePanel"));
    // The strips show the cached pictures.
    ASSERT_TRUE(Overlay());
    EXPECT_EQ(Overlay()->Pixels(), Served("image", "trophy_gold")->Pixels());
    auto* icon = engine().FindPath(std::string(kStrip) + "/ContentPanel/FilterButton1/FilterIcon");
    ASSERT_TRUE(icon);
    ASSERT_TRUE(icon->Get<RawImageElement>()->texture);
    EXPECT_EQ(icon->Get<RawImageElement>()->texture->Pixels(),
              Served("icon", "trophy_silver")->Pixels());
    // The next category's strip takes over the overlay.
    ASSERT_TRUE(TapOn(system->input, *engine().FindPath("Canvas/CategoriesSnapMenu/NextCategory")));
    system->StepFrames(2);
    EXPECT_TRUE(Active("Canvas/CategoryScroller/t_shirts"));
    EXPECT_FALSE(Active(kStrip));
    EXPECT_EQ(Overlay()->Pixels(), Served("image", "shirt_blue")->Pixels());
}

TEST_F(CamFilterCatalogue, ACacheFileDeletedBehindTheStoresBackIsDownloadedAgain) {
    Run();
    ASSERT_TRUE(UntilLoaded());
    AccessLog(kDocuments.size() + 2 * kFilters.size());
    system.reset();
    ASSERT_TRUE(fs::remove(CacheFile("image", "shirt_red")));
    backend.ClearAccessLog();

    Run();
    ASSERT_TRUE(UntilLoaded());
    std::vector<std::string> expected = kDocuments;
    expected.push_back("GET /filters/overlays/shirt_red.png 200");
    EXPECT_EQ(AccessLog(expected.size()), expected);
    TexturePtr cached = DecodedFile(CacheFile("image", "shirt_red"));
    ASSERT_TRUE(cached);
    EXPECT_EQ(cached->Pixels(), Served("image", "shirt_red")->Pixels());
    EXPECT_FALSE(Active("Canvas/MessagePanel"));
}

// The late document costs its own category: the others load and can be chosen.
TEST_F(CamFilterCatalogue, ACategoryRequestSlowerThanThreeSecondsCostsOnlyItsCategory) {
    ASSERT_TRUE(backend.SetFaults({"trophy\\.json=delay:4000"}));
    Run();
    ASSERT_TRUE(UntilLoaded());
    system->StepFrames(30);
    EXPECT_FALSE(Active("Canvas/MessagePanel"));
    EXPECT_FALSE(Active("Canvas/ProgressPanel"));
    EXPECT_TRUE(Strip().content.empty());
    EXPECT_EQ(Strip("Canvas/CategoryScroller/t_shirts").rectLength, 4);
    EXPECT_TRUE(Log::Contains("filter category request failed"));
    backend.Stop();  // ends the delayed answer
}

// While later categories still load (each super_star picture is slow), the first category is
// usable: the progress panel does not cover it, a tap on one of its filters reaches the button
// and shows that filter's overlay, and only a category still loading shows the progress.
TEST_F(CamFilterCatalogue, ATapOnABuiltCategoryDuringTheLoadReachesIt) {
    ASSERT_TRUE(backend.SetFaults({"filters/(icons|overlays)/star_.*=delay:400"}));
    Run();
    ASSERT_TRUE(system->StepUntil([this] { return Strip().buttonsReady; }, 600));
    system->StepFrames(5);
    auto* catalogue = engine().FindFirst<CFBackendSimulator>();
    ASSERT_TRUE(catalogue->FilterPassRunning()) << "the rest is still loading";
    EXPECT_FALSE(Active("Canvas/ProgressPanel")) << "not over a usable category";
    SceneObject& third = *engine().FindPath(std::string(kStrip) + "/ContentPanel/FilterButton2");
    EXPECT_TRUE(TapOn(system->input, third));
    system->StepFrames(3);
    EXPECT_EQ(Strip().idOfRectWithMinDistance, 2);
    ASSERT_TRUE(Overlay());
    EXPECT_EQ(Overlay()->Pixels(), Served("image", "trophy_bronze")->Pixels());

    // Two categories on: super_star still loads, so the progress covers its strip, and the
    // menu stays usable to go back.
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(
            TapOn(system->input, *engine().FindPath("Canvas/CategoriesSnapMenu/NextCategory")));
        system->StepFrames(2);
    }
    ASSERT_TRUE(Active("Canvas/CategoryScroller/super_star"));
    EXPECT_TRUE(Active("Canvas/ProgressPanel"));
    ASSERT_TRUE(UntilLoaded(1200));
    EXPECT_EQ(Strip("Canvas/CategoryScroller/super_star").rectLength, 3);
    EXPECT_FALSE(Active("Canvas/MessagePanel"));
}

TEST_F(CamFilterCatalogue, AStripGlidesToTheTappedButtonAndWrapsEndlesslyBothWays) {
    Run();
    ASSERT_TRUE(UntilLoaded());
    system->StepFrames(5);
    ScrollSanp& strip = Strip();
    SceneObject& third = *engine().FindPath(std::string(kStrip) + "/ContentPanel/FilterButton2");
    system->input.Tap(third);
    system->Step();
    EXPECT_EQ(Overlay()->Pixels(), Served("image", "trophy_bronze")->Pixels());
    system->StepFrames(180);
    EXPECT_EQ(strip.idOfRectWithMinDistance, 2);
    EXPECT_EQ(third.localScale, glm::vec3(2.0f));
    EXPECT_NEAR(strip.ContentPanel->anchoredPosition.x, -third.Get<UiRect>()->anchoredPosition.x,
                0.5f);
    EXPECT_NEAR(strip.Center2Compare->WorldPosition().x, third.Get<UiRect>()->WorldPosition().x,
                0.5f);

    // A finger dragging three times round the ring, one way and then the other.
    const float y = 200;  // the strip's height on the screen
    for (float step : {-20.0f, 20.0f}) {
        SCOPED_TRACE(step);
        const int next = step < 0 ? 1 : -1;
        int expected = strip.idOfRectWithMinDistance;
        int changes = 0;
        float x = 540;
        system->input.TouchDown(0, x, y);
        system->Step();
        for (int frame = 0; frame < 3 * 920 / 20; ++frame) {
            x += step;
            system->input.TouchMove(0, x, y);
            system->Step();
            if (strip.idOfRectWithMinDistance != expected) {
                expected = (expected + next + 4) % 4;
                EXPECT_EQ(strip.idOfRectWithMinDistance, expected) << "at change " << changes;
                ++changes;
            }
        }
        EXPECT_TRUE(strip.isDragging);
        system->input.TouchUp(0, x, y);
        system->StepFrames(240);
        EXPECT_FALSE(strip.isDragging);
        EXPECT_GE(changes, 11);
        std::multiset<float> distances(strip.rectDistancesRepos.begin(),
                                       strip.rectDistancesRepos.end());
        EXPECT_EQ(distances, (std::multiset<float>{-460, -230, 0, 230}));
    }
}

// The selected button is drawn at twice the size of the others: its frame and its icon. Each
// icon is found on the screen by its frame colour (unique to its filter), and the button's frame
// (white, nearly opaque, over whatever is behind it) in the column through the icon's centre.
TEST_F(CamFilterCatalogue, TheSelectedFiltersButtonAndIconAreDrawnAtTwiceTheSize) {
    struct Filter {
        const char* button;
        Rgba iconFrame;
    };
    const Filter gold{"FilterButton0", Rgba{13, 27, 94, 255}};
    const Filter silver{"FilterButton1", Rgba{110, 20, 30, 255}};
    // The strip's band, clear of the overlay's frame along the screen's edges.
    const ScreenRect strip{100, 100, 880, 340};
    const Rgba kButtonFrame{236, 236, 236, 255};  // 85 % white over any colour
    struct Drawn {
        ScreenRect icon;
        float frameHeight;
    };
    auto drawn = [&](const ScreenProbe& screen, const Filter& f) {
        const ScreenRect icon = screen.BoxOf(f.iconFrame, strip, 12);
        const float cx = icon.x + icon.width / 2;
        const ScreenRect column = screen.BoxOf(kButtonFrame, {cx - 4, 0, 8, 600}, 22);
        return Drawn{icon, column.height};
    };

    Run();
    ASSERT_TRUE(UntilLoaded());
    system->StepFrames(5);
    const ScreenProbe first(engine());
    ASSERT_TRUE(first.Ready());
    const Drawn goldSelected = drawn(first, gold);
    const Drawn silverPlain = drawn(first, silver);

    ASSERT_TRUE(TapOn(system->input,
                      *engine().FindPath(std::string(kStrip) + "/ContentPanel/" + silver.button)));
    system->StepFrames(180);
    ASSERT_EQ(Strip().idOfRectWithMinDistance, 1);
    const ScreenProbe second(engine());
    const Drawn goldPlain = drawn(second, gold);
    const Drawn silverSelected = drawn(second, silver);

    // The trophy icons' rounded square is 120 of 128 pixels of a 71-pixel icon; the button 150.
    const float plainIcon = 71.0f * 120 / 128;
    for (const auto& [name, look, selected] :
         {std::tuple{"gold selected", goldSelected, true},
          std::tuple{"silver not selected", silverPlain, false},
          std::tuple{"gold not selected", goldPlain, false},
          std::tuple{"silver selected", silverSelected, true}}) {
        SCOPED_TRACE(name);
        const float scale = selected ? 2 : 1;
        EXPECT_NEAR(look.icon.width, plainIcon * scale, 3) << look.icon;
        EXPECT_NEAR(look.icon.height, plainIcon * scale, 3) << look.icon;
        EXPECT_NEAR(look.frameHeight, 150 * scale, 3);
    }
    EXPECT_NEAR(silverSelected.icon.x + silverSelected.icon.width / 2, 540, 3)
        << "the selected button at the centre";
}
