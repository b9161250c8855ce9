// The filter catalogue: the category pass, the filter pass with the on-device cache, progress,
// and the failure paths, over a scripted transport.
#include "camerafilters/CFBackendSimulator.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>

#include "camerafilters/FilterSceneSupport.h"
#include "platform/data/FifoWatch.h"

using namespace filtertest;
namespace fs = std::filesystem;

namespace {

// One engine, store and cache folder serve every load within a test, so a second LoadCatalogue
// meets the keys and files the first one left. Call NextLoad before another load, so that the
// checks see only what the new load requested and logged.
class CatalogueTest : public FilterSceneTest {
protected:
    void SetUp() override {
        FilterSceneTest::SetUp();
        progressSink = Log::AddSink([this](const LogLine& line) {
            // With start position 0, rfind can match only at the beginning, so this is a prefix
            // test. Each match adds to both vectors and keeps them parallel: progressFrames[i] is
            // the frame in which progressLines[i] was logged.
            if (line.text.rfind("Progress ", 0) == 0) {
                progressLines.push_back(line.text);
                progressFrames.push_back(engine.Time().frame);
            }
        });
    }
    void TearDown() override {
        // The sink captures this, so it has to go before the fixture is destroyed; a later log
        // line would otherwise reach a dead object.
        Log::RemoveSink(progressSink);
        FilterSceneTest::TearDown();
    }

    static std::string CategoryUrl(int id) { return kBase + "cat" + std::to_string(id) + ".json"; }

    // Scripts category `id` with the named filters and their pictures.
    void Category(int id, const std::vector<std::string>& names) {
        // The id also picks the document key from kKeys, so it must be 0 to 2. Id 1, for example,
        // serves cat1.json with its list under "t_shirts".
        std::vector<JsonFilter> filters;
        for (auto& name : names) {
            filters.push_back(Described(name));
            Pictures(filters.back());
        }
        transport->Respond(CategoryUrl(id), 200, Document(kKeys[id], filters));
    }
    // The picture is derived from the id and not from the URL, so two filters with the same icon
    // id are served identical bytes under different URLs.
    void Pictures(const JsonFilter& f) {
        transport->Respond(f.icon, 200, Png(f.iconId));
        transport->Respond(f.overlay, 200, Png(f.overlayId));
    }

    // The scene: error panel, capture controller, overlay, three strips, the progress panel and
    // the catalogue, whose fields `configure` may change.
    void LoadCatalogue(std::function<void(CFBackendSimulator&)> configure = {}) {
        LoadNext([this, configure](SceneBuilder& scene) {
            AddErrorPanel(scene);
            scene.Object("CaptureController").Add<Cptureimage>();
            SceneObject& canvas = AddCanvas(scene);
            AddOverlay(canvas);
            std::vector<Ref<ScrollSanp>> strips;
            // Strips and links are filled in the same id order, so index n of CategoryScroller and
            // of both link lists belongs to the strip whose CategoryID is n.
            for (int id = 0; id < 3; ++id) {
                strips.emplace_back(AddStrip(canvas, kKeys[id], id));
            }
            SceneObject& panel = canvas.Child("ProgressPanel");
            auto& bar = panel.Child("ProgressBarImage").Add<ImageElement>();
            panel.Add<CFProgressPanel>().ProgressBarImage = bar;
            auto& catalogue = scene.Object("CFBackendSimulator").Add<CFBackendSimulator>();
            for (int id = 0; id < 3; ++id) {
                catalogue.TestingCategoriesLinks.push_back(CategoryUrl(id));
                catalogue.LiveCategoriesLinks.push_back(CategoryUrl(id));
            }
            catalogue.CategoryScroller = strips;
            // An empty std::function tests false; calling it would throw std::bad_function_call.
            // Running it last lets a test replace the links set above.
            if (configure) {
                configure(catalogue);
            }
        });
    }

    // Runs until the progress panel is hidden or the frames run out.
    bool RunPass(int frames = 120) {
        // The panel is checked before each step, so no frame is spent once it is hidden, and the
        // check after the loop covers the last step. A missing panel also counts as hidden,
        // because Active gives false for a path it cannot find.
        for (int i = 0; i < frames; ++i) {
            if (!Active("Canvas/ProgressPanel")) {
                return true;
            }
            Step();
        }
        return !Active("Canvas/ProgressPanel");
    }

    // The URLs requested since this load.
    std::vector<std::string> Requested() const {
        // The transport's list spans the whole test, so requests of earlier loads are skipped by
        // position. After a first load of three documents and eight pictures, started is 11 and
        // the result begins at index 11.
        const auto& all = transport->StartedUrls();
        return std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(started),
                                        all.end());
    }
    // This has to run before LoadCatalogue; run later, it would skip requests and progress lines
    // that belong to the new load.
    void NextLoad() {
        started = transport->StartedUrls().size();
        progressLines.clear();
        progressFrames.clear();
    }

    CFBackendSimulator& Catalogue() { return *engine.FindFirst<CFBackendSimulator>(); }
    ScrollSanp& StripOf(int id) {
        return *Find("Canvas/" + std::string(kKeys[id]))->Get<ScrollSanp>();
    }
    std::string Cache() const { return (temp / "cache").string(); }
    bool Cached(const std::string& file) const { return fs::exists(Cache() + file); }

    std::vector<std::string> progressLines;
    std::vector<std::uint64_t> progressFrames;
    int progressSink = 0;
    std::size_t started = 0;  // requests made before the current load
};

// Tests compare whole request lists, so the order counts: the icon and then the overlay of one
// name before the next name.
std::vector<std::string> Urls(const std::vector<std::string>& names) {
    std::vector<std::string> urls;
    for (auto& name : names) {
        urls.push_back(kBase + "icons/" + name + ".png");
        urls.push_back(kBase + "overlays/" + name + ".png");
    }
    return urls;
}

std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace

// With nothing cached, the request list shows the full order: all category documents first, then
// two images per filter, category by category.
TEST_F(CatalogueTest, AFirstPassDownloadsIconThenOverlayOfEachFilterAndCachesBoth) {
    Category(0, {"gold", "silver"});
    Category(1, {"blue"});
    Category(2, {"star"});
    LoadCatalogue();
    ASSERT_TRUE(RunPass());

    EXPECT_EQ(Requested(), Concat({CategoryUrl(0), CategoryUrl(1), CategoryUrl(2)},
                                  Urls({"gold", "silver", "blue", "star"})));
    for (const std::string name : {"gold", "silver", "blue", "star"}) {
        SCOPED_TRACE(name);
        // The file name carries a prefix that tells icon from overlay, while the store key is the
        // bare id.
        for (const auto& [prefix, id] :
             {std::pair<std::string, std::string>{"icon", name + "_icon"},
              {"image", name + "_overlay"}}) {
            auto bytes = ReadWholeFile(Cache() + prefix + id, 1 << 20);
            ASSERT_TRUE(bytes) << prefix + id;
            EXPECT_EQ(*bytes, EncodePng(*PictureFor(id)));
            EXPECT_TRUE(store.HasKey(id));
        }
    }
    EXPECT_EQ(progressLines, (std::vector<std::string>{"Progress 0.25", "Progress 0.5",
                                                       "Progress 0.75", "Progress 1"}));
    EXPECT_EQ(Catalogue().totalNumberOffilters, 4);
    EXPECT_EQ(StripOf(0).rectLength, 2);
    EXPECT_EQ(StripOf(1).rectLength, 1);
    EXPECT_EQ(StripOf(2).rectLength, 1);
    // The list entries are shared pointers, so equality here means the same record and not merely
    // equal contents.
    EXPECT_EQ(StripOf(0).captureButtons[1]->thisFilter, (*Catalogue().FetchCategoriesList(0))[1])
        << "the strip shows the catalogue's own records";
    EXPECT_FALSE(Active("MessagePanel"));
}

// The first load fills the cache; the second may request only the documents, since the backend's
// filter lists are not cached but the pictures are.
TEST_F(CatalogueTest, WithEveryKeyPresentTheWholePassRunsInOneStep) {
    Category(0, {"gold", "silver"});
    Category(1, {"blue"});
    Category(2, {"star"});
    LoadCatalogue();
    ASSERT_TRUE(RunPass());

    NextLoad();
    LoadCatalogue();
    ASSERT_TRUE(RunPass());
    EXPECT_EQ(Requested(),
              (std::vector<std::string>{CategoryUrl(0), CategoryUrl(1), CategoryUrl(2)}));
    ASSERT_EQ(progressFrames.size(), 4u);
    // Frames are recorded in the order they pass, so an equal first and last entry proves that the
    // two between them are equal too.
    EXPECT_EQ(progressFrames.front(), progressFrames.back()) << "one step advances every filter";
    EXPECT_EQ(StripOf(0).captureButtons[0]->thisFilter->FilterImage->Pixels(),
              PictureFor("gold_overlay")->Pixels())
        << "loaded from its cache file";
}

// Each round starts with a complete pass, damages one of the eight cache files and loads again.
// The key in the store stays, so the test shows that a key alone is not enough to count as cached.
TEST_F(CatalogueTest, AKeyWhoseFileIsGoneOrDamagedIsDownloadedAgain) {
    for (const char* damage : {"deleted", "garbage", "truncated", "a FIFO"}) {
        SCOPED_TRACE(damage);
        // Declared per round and outside the branch, so that the watch lasts through the load it
        // has to observe and ends with the round.
        std::optional<FifoWatch> fifo;
        Category(0, {"gold", "silver"});
        Category(1, {"blue"});
        Category(2, {"star"});
        NextLoad();
        LoadCatalogue();
        ASSERT_TRUE(RunPass());
        const std::string file = Cache() + "iconsilver_icon";
        if (std::string(damage) == "deleted") {
            fs::remove(file);
        } else if (std::string(damage) == "a FIFO") {
            // The path must be free before the FIFO can be made there.
            fs::remove(file);
            fifo.emplace(file);
            ASSERT_TRUE(fifo->Made());
        } else if (std::string(damage) == "garbage") {
            std::ofstream(file, std::ios::trunc) << "not a picture";
        } else {
            // Half the file keeps a valid PNG beginning but loses its end, so a check of the
            // leading bytes alone would not notice the damage.
            fs::resize_file(file, fs::file_size(file) / 2);
        }

        NextLoad();
        // Without this, the message logged in an earlier round would satisfy the Contains check
        // below.
        Log::Clear();
        LoadCatalogue();
        ASSERT_TRUE(RunPass());
        // Only the damaged icon is fetched; silver's overlay and the other filters still come from
        // their files.
        EXPECT_EQ(Requested(),
                  (std::vector<std::string>{CategoryUrl(0), CategoryUrl(1), CategoryUrl(2),
                                            kBase + "icons/silver.png"}));
        EXPECT_TRUE(Log::Contains("could not be loaded; downloading it"));
        auto bytes = ReadWholeFile(file, 1 << 20);
        ASSERT_TRUE(bytes);
        EXPECT_EQ(*bytes, EncodePng(*PictureFor("silver_icon")));
        EXPECT_FALSE(Active("MessagePanel"));
        EXPECT_EQ(progressLines.size(), 4u) << "a re-download does not count twice";
        if (fifo) {
            // Opening a FIFO for reading normally blocks until a writer appears, which would stall
            // the frame loop. The loader therefore has to reject it without opening it, and the
            // byte check above shows that an ordinary file took its place.
            EXPECT_FALSE(fifo->Opened()) << "the FIFO was opened for reading";
        }
    }
}

// An id becomes part of a file name; one that could leave the cache place or name something
// else is never used as a file name or key: the image is downloaded and shown every time.
TEST_F(CatalogueTest, IdsThatCannotNameACacheFileAreNeverCached) {
    // The explicit length 3 keeps the embedded NUL; built from the literal alone, the string would
    // end after "x". The last id has only harmless characters and is refused for its 129-character
    // length.
    const std::vector<std::string> ids = {
        "../../escape",       "a/b", "a\\b", "..", "", std::string("x\0y", 3), "\n",
        std::string(129, 'i')};
    std::vector<JsonFilter> filters;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        JsonFilter f = Described("f" + std::to_string(i));
        // Only the icon id is replaced. The overlay keeps a usable id such as f0_overlay and is
        // cached as usual, which shows that the decision is made per image and not per filter.
        f.iconId = ids[i];
        filters.push_back(f);
        Pictures(f);
    }
    transport->Respond(CategoryUrl(0), 200, Document("trophy", filters));
    Category(1, {"blue"});
    Category(2, {"star"});
    // The second run is the one that proves the rule: a cached icon would no longer be requested,
    // but each of these is requested once again.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        NextLoad();
        LoadCatalogue();
        ASSERT_TRUE(RunPass());
        const auto requested = Requested();
        for (std::size_t i = 0; i < ids.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(std::count(requested.begin(), requested.end(), filters[i].icon), 1);
            EXPECT_FALSE(store.HasKey(ids[i]));
            auto& filter = *(*Catalogue().FetchCategoriesList(0))[i];
            EXPECT_TRUE(filter.FilterIcon) << "shown all the same";
            EXPECT_EQ(filter.CachedIconPath, "");
            EXPECT_EQ(filter.CachedImagePath, Cache() + "image" + filters[i].overlayId);
        }
        EXPECT_EQ(StripOf(0).rectLength, static_cast<int>(ids.size()));
    }
    // Nothing but the ordinary cache files was written anywhere.
    for (const std::string& file : temp.Files()) {
        const bool ordinary = file.rfind("cacheimage", 0) == 0 || file.rfind("cacheicon", 0) == 0 ||
                              file.rfind("data/", 0) == 0;
        EXPECT_TRUE(ordinary) << file;
        // The first slash of a store file stands at index 4, right after "data". Cache files have
        // no slash at all, because the folder text "cache" becomes the start of their name.
        EXPECT_EQ(file.find('/'), file.rfind("data/", 0) == 0 ? 4u : std::string::npos) << file;
    }
}

TEST_F(CatalogueTest, TheCacheFileJoinsTheFolderTextAndTheIdWithoutASeparator) {
    JsonFilter f = Described("cup");
    f.iconId = "17";
    Pictures(f);
    transport->Respond(CategoryUrl(0), 200, Document("trophy", {f}));
    Category(1, {"blue"});
    Category(2, {"star"});
    LoadCatalogue();
    ASSERT_TRUE(RunPass());
    auto& filter = *(*Catalogue().FetchCategoriesList(0))[0];
    // For id 17 the text is the cache folder's path followed directly by "icon17", so the file
    // cacheicon17 lands in the parent folder.
    EXPECT_EQ(filter.CachedIconPath, (temp / "cache").string() + "icon17");
    EXPECT_TRUE(fs::exists(temp / "cacheicon17")) << "beside the cache folder";
    EXPECT_FALSE(fs::exists(temp / "cache" / "icon17"));
}

TEST_F(CatalogueTest, IconAndOverlayIdsShareOneKeySpace) {
    JsonFilter first = Described("a");
    // Key 17 is set by the first icon. The first overlay then finds its key present but no image17
    // file, so it is downloaded; the second icon finds both key 17 and the file icon17 and needs
    // no request.
    first.iconId = "17";
    first.overlayId = "17";
    JsonFilter second = Described("b");
    second.iconId = "17";
    Pictures(first);
    Pictures(second);
    transport->Respond(CategoryUrl(0), 200, Document("trophy", {first, second}));
    Category(1, {"blue"});
    Category(2, {"star"});
    LoadCatalogue();
    ASSERT_TRUE(RunPass());
    const auto requested = Requested();
    // The second filter's icon counts as cached once the first filter's icon set key 17.
    EXPECT_EQ(std::count(requested.begin(), requested.end(), second.icon), 0);
    auto& list = *Catalogue().FetchCategoriesList(0);
    // Both icons share an id and thus a picture, so equal pixels alone would not prove a cache
    // hit; the request count of 0 above does.
    EXPECT_EQ(list[1]->FilterIcon->Pixels(), PictureFor("17")->Pixels());
    EXPECT_TRUE(fs::exists(Cache() + "icon17"));
    EXPECT_TRUE(fs::exists(Cache() + "image17")) << "the overlay whose file was missing";
}

TEST_F(CatalogueTest, AFailedCategoryRequestStopsTheCatalogueWithTheErrorPanel) {
    struct Case {
        const char* name;
        std::function<void(MemoryTransport&)> fail;
    };
    const Case cases[] = {
        {"error status", [](MemoryTransport& t) { t.Respond(CategoryUrl(1), 404, "{}"); }},
        {"connection", [](MemoryTransport& t) { t.FailConnection(CategoryUrl(1), "refused"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Category 1 is left to the case's fail function, which scripts the failing answer for it.
        Category(0, {"gold"});
        Category(2, {"star"});
        c.fail(*transport);
        NextLoad();
        LoadCatalogue();
        // A fixed number of frames is used because the progress panel stays up after a failure, so
        // RunPass could only run out of frames and return false.
        Step(60);
        // The documents are requested one after another, so a failure of the second means that the
        // third is not asked for. Strip 0 stays empty as well, although its own document arrived.
        EXPECT_EQ(Requested(), (std::vector<std::string>{CategoryUrl(0), CategoryUrl(1)}));
        EXPECT_TRUE(Active("MessagePanel"));
        EXPECT_TRUE(Active("Canvas/ProgressPanel")) << "the progress panel stays";
        EXPECT_TRUE(StripOf(0).content.empty());
    }
}

TEST_F(CatalogueTest, AFailedImageStopsThePassAfterAtMostOneMoreRequest) {
    Category(0, {"gold", "silver", "bronze"});
    Category(1, {"blue"});
    Category(2, {"star"});
    transport->Respond(kBase + "icons/silver.png", 503, "busy");
    // Holding the overlay keeps a request that may already be under way unanswered, so that its
    // late answer can be tested after the pass has stopped.
    transport->Hold(kBase + "overlays/silver.png");
    LoadCatalogue();
    Step(60);
    const auto requested = Requested();
    const auto failed = std::find(requested.begin(), requested.end(), kBase + "icons/silver.png");
    ASSERT_NE(failed, requested.end());
    // The distance to the end counts the failed request itself: 1 means that nothing followed it,
    // 2 that one more request did.
    EXPECT_LE(requested.end() - failed, 2) << "at most one more request after the failure";
    EXPECT_TRUE(Active("MessagePanel"));
    EXPECT_TRUE(Active("Canvas/ProgressPanel"));
    transport->ReleaseAll();
    Step(30);
    EXPECT_EQ(Requested().size(), requested.size()) << "the stopped pass never resumes";
    // Even when the held answer comes in, its picture must not be recorded as cached.
    EXPECT_FALSE(store.HasKey("silver_overlay"));
}

// Unlike a failed request, an answer with status 200 and a useless body does not stop the pass.
// The first body is not JSON; the second is a valid document whose list stands under "trophy",
// while category 1 reads "t_shirts".
TEST_F(CatalogueTest, AnUnreadableOrListlessDocumentLeavesOnlyThatStripEmpty) {
    for (const std::string& body :
         {std::string("<html>502</html>"), Document("trophy", {Described("misplaced")})}) {
        SCOPED_TRACE(body);
        Category(0, {"gold"});
        transport->Respond(CategoryUrl(1), 200, body);
        Category(2, {"star"});
        NextLoad();
        LoadCatalogue();
        ASSERT_TRUE(RunPass());
        EXPECT_EQ(Catalogue().FetchCategoriesList(1), nullptr);
        EXPECT_TRUE(StripOf(1).content.empty());
        EXPECT_TRUE(Active("MessagePanel")) << "the empty strip reports it";
        EXPECT_EQ(StripOf(0).rectLength, 1);
        EXPECT_EQ(StripOf(2).rectLength, 1);
        // The total leaves out the category without a list, so gold and star alone bring the
        // progress to 1.
        EXPECT_EQ(progressLines.back(), "Progress 1");
    }
}

TEST_F(CatalogueTest, AnEmptyCategoryCostsNoRequestAndNoProgressStep) {
    Category(0, {"gold"});
    Category(1, {});
    Category(2, {"star"});
    LoadCatalogue();
    ASSERT_TRUE(RunPass());
    EXPECT_EQ(Requested(),
              Concat({CategoryUrl(0), CategoryUrl(1), CategoryUrl(2)}, Urls({"gold", "star"})));
    EXPECT_EQ(progressLines, (std::vector<std::string>{"Progress 0.5", "Progress 1"}));
    // An empty list is present but has no entries, whereas an unusable document gives a null list.
    // The error panel shows in both cases.
    ASSERT_TRUE(Catalogue().FetchCategoriesList(1));
    EXPECT_TRUE(Catalogue().FetchCategoriesList(1)->empty());
    EXPECT_TRUE(Active("MessagePanel"));
}

TEST_F(CatalogueTest, ThreeFiltersFillTheBarInThirds) {
    Category(0, {"a"});
    Category(1, {"b"});
    Category(2, {"c"});
    std::vector<float> fills;
    LoadCatalogue();
    auto* bar = Find("Canvas/ProgressPanel/ProgressBarImage")->Get<ImageElement>();
    EXPECT_EQ(bar->FillAmount(), 0);
    for (int frame = 0; frame < 60; ++frame) {
        Step();
        // Only changes are recorded, so the expected four values also show that the bar passes
        // through every third and that no two filters finish in the same frame here.
        if (fills.empty() || fills.back() != bar->FillAmount()) {
            fills.push_back(bar->FillAmount());
        }
    }
    EXPECT_EQ(fills, (std::vector<float>{0, 1.0f / 3, 2.0f / 3, 1}));
    // These are the shortest decimals that read back as the float values of 1/3 and 2/3.
    EXPECT_EQ(progressLines, (std::vector<std::string>{"Progress 0.33333334", "Progress 0.6666667",
                                                       "Progress 1"}));
}

TEST_F(CatalogueTest, TheLiveEnvironmentRequestsAsManyLiveUrlsAsThereAreTestingOnes) {
    for (int id = 0; id < 4; ++id) {
        // kKeys has three entries, so index 3 would be out of range; the fourth document uses
        // "trophy" instead. All lists are empty, which keeps image requests out of the result.
        transport->Respond(kBase + "live" + std::to_string(id) + ".json", 200,
                           Document(id < 3 ? kKeys[id] : "trophy", {}));
    }
    LoadCatalogue([](CFBackendSimulator& catalogue) {
        catalogue.LiveEnvironment = true;
        // LoadCatalogue has already filled both link lists with three entries. Only the live list
        // is replaced, by four, so the three testing links set the count and live3.json is not
        // requested.
        catalogue.LiveCategoriesLinks.clear();
        for (int id = 0; id < 4; ++id) {
            catalogue.LiveCategoriesLinks.push_back(kBase + "live" + std::to_string(id) + ".json");
        }
    });
    Step(30);
    EXPECT_EQ(Requested(), (std::vector<std::string>{kBase + "live0.json", kBase + "live1.json",
                                                     kBase + "live2.json"}));
}

TEST_F(CatalogueTest, FiltersStartedBeforeTheDocumentsAreInWaitForThem) {
    Category(0, {"gold"});
    Category(1, {"blue"});
    Category(2, {"star"});
    // With the second document held, the third is not requested either, and the filter pass has to
    // wait although the first list is already there.
    transport->Hold(CategoryUrl(1));
    LoadCatalogue();
    Step(30);  // well past the panel's 0.1 seconds
    EXPECT_EQ(Requested(), (std::vector<std::string>{CategoryUrl(0), CategoryUrl(1)}));
    EXPECT_TRUE(Log::Contains("the filters are loaded once the category documents are in"));
    transport->Release(CategoryUrl(1));
    ASSERT_TRUE(RunPass());
    // The early start is not lost: after the release the pass runs by itself, in the usual order
    // and with each URL requested once.
    EXPECT_EQ(Requested(), Concat({CategoryUrl(0), CategoryUrl(1), CategoryUrl(2)},
                                  Urls({"gold", "blue", "star"})));
    EXPECT_EQ(progressLines.back(), "Progress 1");
    EXPECT_FALSE(Active("MessagePanel"));
}

TEST_F(CatalogueTest, AFilterWithoutAnImageUrlIsLeftOutWithoutARequest) {
    JsonFilter noIcon = Described("broken");
    // The overlay URL stays valid, yet the whole record is dropped: neither of its images is
    // requested and the strip shows two of three filters. The total leaves it out too, or the
    // progress would end short of 1.
    noIcon.icon.clear();
    std::vector<JsonFilter> filters = {Described("gold"), noIcon, Described("silver")};
    Pictures(filters[0]);
    Pictures(filters[2]);
    transport->Respond(CategoryUrl(0), 200, Document("trophy", filters));
    Category(1, {"blue"});
    Category(2, {"star"});
    LoadCatalogue();
    ASSERT_TRUE(RunPass());
    EXPECT_EQ(Requested(), Concat({CategoryUrl(0), CategoryUrl(1), CategoryUrl(2)},
                                  Urls({"gold", "silver", "blue", "star"})));
    EXPECT_EQ(StripOf(0).rectLength, 2);
    EXPECT_EQ(progressLines.back(), "Progress 1");
    EXPECT_FALSE(Active("MessagePanel"));
}
