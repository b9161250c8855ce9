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

// Fixture for loading the catalogue one or more times against scripted answers. A test scripts its
// documents and pictures, loads, runs the pass and compares the requests made with the expected
// list. The key store and the cache files outlive a load, so a second load within one test is a
// warm start; NextLoad goes before it so that requests and progress are counted afresh.
class CatalogueTest : public FilterSceneTest {
protected:
    void SetUp() override {
        FilterSceneTest::SetUp();
        // Progress is observed through the log, together with the frame in which each line was
        // written. That lets tests check how many filters were counted in one frame as well as the
        // values themselves.
        progressSink = Log::AddSink([this](const LogLine& line) {
            if (line.text.rfind("Progress ", 0) == 0) {
                progressLines.push_back(line.text);
                progressFrames.push_back(engine.Time().frame);
            }
        });
    }
    void TearDown() override {
        // The sink goes first because its callback uses the engine and this fixture, and a line
        // logged while the base class tears down would still reach it.
        progressSink.Reset();
        FilterSceneTest::TearDown();
    }

    static std::string CategoryUrl(int id) { return kBase + "cat" + std::to_string(id) + ".json"; }

    // Scripts category `id` with the named filters and their pictures.
    void Category(int id, const std::vector<std::string>& names) {
        std::vector<JsonFilter> filters;
        for (auto& name : names) {
            filters.push_back(Described(name));
            Pictures(filters.back());
        }
        // The filters are listed under the category's own key; a list under another category's key
        // is not found. `id` indexes kKeys, so it must be 0 to 2.
        transport->Respond(CategoryUrl(id), 200, Document(kKeys[id], filters));
    }
    // The URL comes from the filter, but the picture served is made from its id. A test that
    // changes an id must therefore do so before calling this, and two filters with equal ids are
    // served equal pictures.
    void Pictures(const JsonFilter& f) {
        transport->Respond(f.icon, 200, Png(f.iconId));
        transport->Respond(f.overlay, 200, Png(f.overlayId));
    }

    // References into the scene being built, for wiring up more fields inside the builder. They
    // must not be kept past the next load.
    struct BuiltCatalogue {
        CFBackendSimulator& catalogue;
        SceneObject& canvas;
    };
    // The scene: error panel, capture controller (with `capture`), overlay, three strips, the
    // progress panel and the catalogue with its testing links.
    BuiltCatalogue BuildCatalogue(SceneBuilder& scene, bool capture) {
        AddErrorPanel(scene);
        if (capture) {
            scene.Object("CaptureController").Add<Cptureimage>();
        }
        SceneObject& canvas = AddCanvas(scene);
        AddOverlay(canvas);
        std::vector<Ref<ScrollSanp>> strips;
        // Strips and links are added in the order of the category ids, so position `id` in either
        // list stands for the same category.
        for (int id = 0; id < 3; ++id) {
            strips.emplace_back(AddStrip(canvas, kKeys[id], id));
        }
        SceneObject& panel = canvas.Child("ProgressPanel");
        auto& bar = panel.Child("ProgressBarImage").Add<ImageElement>();
        panel.Add<CFProgressPanel>().ProgressBarImage = bar;
        auto& catalogue = scene.Object("CFBackendSimulator").Add<CFBackendSimulator>();
        for (int id = 0; id < 3; ++id) {
            catalogue.TestingCategoriesLinks.push_back(CategoryUrl(id));
        }
        catalogue.CategoryScroller = strips;
        return {catalogue, canvas};
    }

    // That scene with the live links as well, whose catalogue's fields `configure` may change.
    void LoadCatalogue(std::function<void(CFBackendSimulator&)> configure = {}) {
        // `configure` runs last, after both link lists are filled, so it can replace or clear what
        // was set up here. It is captured by value because the scene builder holds on to it.
        LoadNext([this, configure](SceneBuilder& scene) {
            CFBackendSimulator& catalogue = BuildCatalogue(scene, true).catalogue;
            for (int id = 0; id < 3; ++id) {
                catalogue.LiveCategoriesLinks.push_back(CategoryUrl(id));
            }
            if (configure) {
                configure(catalogue);
            }
        });
    }

    // Runs until the filter pass is over (the progress panel hidden) or the frames run out.
    bool RunPass(int frames = 120) {
        // Both conditions are needed: the pass may be over while the progress panel is still
        // shown. The catalogue is looked up anew each time, since a load replaces the object.
        auto done = [this] {
            auto* catalogue = engine.FindFirst<CFBackendSimulator>();
            return catalogue && catalogue->FilterPassDone() && !Active("Canvas/ProgressPanel");
        };
        for (int i = 0; i < frames && !done(); ++i) {
            Step();
        }
        // Asked once more after the loop so that a pass finishing in the very last frame counts as
        // done. A false result means that the frames ran out.
        return done();
    }

    // The URLs requested since this load.
    std::vector<std::string> Requested() const {
        // The transport keeps one list for the whole test; the entries before `started` belong to
        // earlier loads and are skipped.
        const auto& all = transport->StartedUrls();
        return std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(started),
                                        all.end());
    }
    // Call this before the load it belongs to, since everything requested or counted up to now is
    // dropped from the later comparisons. The first load of a test can do without it, as the
    // counters start empty.
    void NextLoad() {
        started = transport->StartedUrls().size();
        progressLines.clear();
        progressFrames.clear();
    }

    CFBackendSimulator& Catalogue() { return *engine.FindFirst<CFBackendSimulator>(); }
    ScrollSanp& StripOf(int id) {
        return *Find("Canvas/" + std::string(kKeys[id]))->Get<ScrollSanp>();
    }
    // The text has no separator at its end, so adding "iconX" names a file beside the folder, not
    // inside it. Cached and the direct path checks rely on this joining.
    std::string Cache() const { return (temp / "cache").string(); }
    bool Cached(const std::string& file) const { return fs::exists(Cache() + file); }

    std::vector<std::string> progressLines;
    std::vector<std::uint64_t> progressFrames;
    Registration progressSink;
    std::size_t started = 0;  // requests made before the current load
};

// Lists each name's icon and then its overlay, which is the order in which the pass requests them.
// Urls({"a", "b"}) gives icon a, overlay a, icon b, overlay b.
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

// Each cache file holds the picture's bytes as they were downloaded, a JPEG as much as a PNG.
TEST_F(CatalogueTest, AFirstPassDownloadsIconThenOverlayOfEachFilterAndCachesBoth) {
    Category(0, {"gold", "silver"});
    Category(1, {"blue"});
    Category(2, {"star"});
    // This answer replaces the PNG that Category scripted for the same URL, so it has to come
    // after that call. JPEG bytes under a .png name show that the cache keeps what was served
    // instead of encoding the picture again.
    const std::vector<std::uint8_t> jpeg = EncodeJpeg(*PictureFor("silver_overlay"), 90);
    transport->Respond(kBase + "overlays/silver.png", 200, std::string(jpeg.begin(), jpeg.end()));
    LoadCatalogue();
    ASSERT_TRUE(RunPass());

    // The comparison covers the order too: all the documents come first, then the pictures filter
    // by filter, through one category after another.
    EXPECT_EQ(Requested(), Concat({CategoryUrl(0), CategoryUrl(1), CategoryUrl(2)},
                                  Urls({"gold", "silver", "blue", "star"})));
    for (const std::string name : {"gold", "silver", "blue", "star"}) {
        SCOPED_TRACE(name);
        for (const auto& [prefix, id] :
             {std::pair<std::string, std::string>{"icon", name + "_icon"},
              {"image", name + "_overlay"}}) {
            auto bytes = ReadWholeFile(Cache() + prefix + id, 1 << 20);
            ASSERT_TRUE(bytes) << prefix + id;
            const std::string served =
                id == "silver_overlay" ? std::string(jpeg.begin(), jpeg.end()) : Png(id);
            EXPECT_EQ(std::string(bytes->begin(), bytes->end()), served);
            EXPECT_TRUE(store.HasKey(id));
        }
    }
    // Progress counts filters, not pictures: eight downloads for four filters give four steps of a
    // quarter.
    EXPECT_EQ(progressLines, (std::vector<std::string>{"Progress 0.25", "Progress 0.5",
                                                       "Progress 0.75", "Progress 1"}));
    EXPECT_EQ(Catalogue().totalNumberOffilters, 4);
    EXPECT_EQ(StripOf(0).rectLength, 2);
    EXPECT_EQ(StripOf(1).rectLength, 1);
    EXPECT_EQ(StripOf(2).rectLength, 1);
    EXPECT_EQ(StripOf(0).captureButtons[1]->thisFilter, (*Catalogue().FetchCategoriesList(0))[1])
        << "the strip shows the catalogue's own records";
    EXPECT_FALSE(Active("MessagePanel"));
}

// The first pass fills the cache and sets the keys; the second then needs only the documents. With
// nothing to wait for, all four filters are counted within a single frame.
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
    // The size is asserted first because front and back need entries. Frame numbers do not go
    // down, so equal first and last entries mean that the ones between are equal too.
    ASSERT_EQ(progressFrames.size(), 4u);
    EXPECT_EQ(progressFrames.front(), progressFrames.back()) << "one step advances every filter";
    Step();  // the selected overlay is decoded once it is about to be shown
    ASSERT_TRUE(StripOf(0).captureButtons[0]->thisFilter->FilterImage);
    EXPECT_EQ(StripOf(0).captureButtons[0]->thisFilter->FilterImage->Pixels(),
              PictureFor("gold_overlay")->Pixels())
        << "loaded from its cache file";
}

// The key alone is no proof that a picture is there. Every round starts from a complete cache,
// spoils the file of one icon while its key stays set, and expects exactly that icon to be
// requested again and its file to be written anew.
TEST_F(CatalogueTest, AKeyWhoseFileIsGoneOrDamagedIsDownloadedAgain) {
    for (const char* damage : {"deleted", "garbage", "truncated", "a FIFO"}) {
        SCOPED_TRACE(damage);
        // Filled only in the FIFO round and destroyed at the end of it, so the watch lasts until
        // the last check has asked whether the FIFO was opened.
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
            fs::remove(file);
            // Opening a FIFO for reading can block for as long as nobody writes to it, which would
            // stop the whole load. The file type has to be noticed before the file is opened.
            fifo.emplace(file);
            ASSERT_TRUE(fifo->Made());
        } else if (std::string(damage) == "garbage") {
            std::ofstream(file, std::ios::trunc) << "not a picture";
        } else {
            fs::resize_file(file, fs::file_size(file) / 2);
        }

        NextLoad();
        // The log is cleared so that the download message checked below can only come from the
        // load with the spoiled file.
        Log::Clear();
        LoadCatalogue();
        ASSERT_TRUE(RunPass());
        // A file that is gone is seen by the pass; one spoiled inside when its icon is shown.
        Step(10);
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
            EXPECT_FALSE(fifo->Opened()) << "the FIFO was opened for reading";
        }
    }
}

// An id becomes part of a file name; one that could leave the cache place or name something
// else is never used as a file name or key: the image is downloaded and shown every time.
TEST_F(CatalogueTest, IdsThatCannotNameACacheFileAreNeverCached) {
    // The list mixes path parts, both kinds of slash, an empty id, control characters and an
    // overlong id of 129 characters. The id with a NUL is built with an explicit length, since a
    // plain literal would end at the "x".
    const std::vector<std::string> ids = {
        "../../escape",       "a/b", "a\\b", "..", "", std::string("x\0y", 3), "\n",
        std::string(129, 'i')};
    std::vector<JsonFilter> filters;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        // The name stays ordinary and unique, so each filter has its own URLs and a valid overlay
        // id; only the icon id is bad. The overlays are therefore cached as usual and the icons
        // are not.
        JsonFilter f = Described("f" + std::to_string(i));
        f.iconId = ids[i];
        filters.push_back(f);
        Pictures(f);
    }
    transport->Respond(CategoryUrl(0), 200, Document("trophy", filters));
    Category(1, {"blue"});
    Category(2, {"star"});
    // The second run shows that nothing was remembered: a cached icon would not be requested
    // again, but each of these is requested exactly once in both runs.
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
        // A stray file fails one of two checks. The prefix must be one of the three known ones,
        // and a slash may appear only after "data", at index 4. A file "cacheicona/b" would pass
        // the prefix check but has its slash at index 10.
        const bool ordinary = file.rfind("cacheimage", 0) == 0 || file.rfind("cacheicon", 0) == 0 ||
                              file.rfind("data/", 0) == 0;
        EXPECT_TRUE(ordinary) << file;
        EXPECT_EQ(file.find('/'), file.rfind("data/", 0) == 0 ? 4u : std::string::npos) << file;
    }
}

TEST_F(CatalogueTest, TheCacheFileJoinsTheFolderTextAndTheIdWithoutASeparator) {
    JsonFilter f = Described("cup");
    // The id is set before Pictures and Document are called, because both take it from the filter.
    // With the id "17" the path is the folder's text followed directly by "icon17".
    f.iconId = "17";
    Pictures(f);
    transport->Respond(CategoryUrl(0), 200, Document("trophy", {f}));
    Category(1, {"blue"});
    Category(2, {"star"});
    LoadCatalogue();
    ASSERT_TRUE(RunPass());
    auto& filter = *(*Catalogue().FetchCategoriesList(0))[0];
    EXPECT_EQ(filter.CachedIconPath, (temp / "cache").string() + "icon17");
    EXPECT_TRUE(fs::exists(temp / "cacheicon17")) << "beside the cache folder";
    EXPECT_FALSE(fs::exists(temp / "cache" / "icon17"));
}

// Keys hold only the id, while file names also hold "icon" or "image". The first icon sets key 17
// and writes icon17. The first overlay finds the key but no image17, so it is downloaded. The
// second icon finds both its key and icon17, so it is not requested and shows the same picture.
TEST_F(CatalogueTest, IconAndOverlayIdsShareOneKeySpace) {
    JsonFilter first = Described("a");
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
    EXPECT_EQ(list[1]->FilterIcon->Pixels(), PictureFor("17")->Pixels());
    EXPECT_TRUE(fs::exists(Cache() + "icon17"));
    EXPECT_TRUE(fs::exists(Cache() + "image17")) << "the overlay whose file was missing";
}

// A failed category document costs that category only; the others load and are usable.
TEST_F(CatalogueTest, AFailedCategoryRequestCostsOnlyThatCategory) {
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
        // Without their keys the pictures of the previous round no longer count as cached, so both
        // rounds expect the same requests. Category 1 never gets a good answer in this test, hence
        // no kept document can stand in for it.
        store.DeleteAll();
        Category(0, {"gold"});
        Category(2, {"star"});
        c.fail(*transport);
        NextLoad();
        LoadCatalogue();
        ASSERT_TRUE(RunPass());
        EXPECT_EQ(Requested(),
                  Concat({CategoryUrl(0), CategoryUrl(1), CategoryUrl(2)}, Urls({"gold", "star"})));
        EXPECT_FALSE(Active("MessagePanel"));
        EXPECT_EQ(StripOf(0).rectLength, 1);
        EXPECT_TRUE(StripOf(1).content.empty());
        EXPECT_EQ(StripOf(2).rectLength, 1);
    }
}

// Nothing at all to show: every document failed and none was kept.
TEST_F(CatalogueTest, WithoutAnyCategoryTheErrorPanelComesUp) {
    // Status errors do not stop the document requests, so all three are made. The pass still has
    // to end with no filter at all, otherwise RunPass would run out of frames.
    for (int id = 0; id < 3; ++id) {
        transport->Respond(CategoryUrl(id), 500, "{}");
    }
    LoadCatalogue();
    ASSERT_TRUE(RunPass());
    EXPECT_EQ(Requested(),
              (std::vector<std::string>{CategoryUrl(0), CategoryUrl(1), CategoryUrl(2)}));
    EXPECT_TRUE(Active("MessagePanel"));
}

// A picture that cannot be had costs only its filter: it is left out of its category with a log
// line naming it, the rest of the catalogue loads and is usable, and nothing claims it cached.
TEST_F(CatalogueTest, ABrokenPictureCostsOnlyItsFilter) {
    const std::string png = Png("silver_overlay");
    // The length of 13 is given because the header contains NUL bytes, which would cut a plain
    // literal short. The result begins like a real GIF, so the picture has to be refused for its
    // format, whatever the URL's ending says.
    const std::string gif =
        std::string("GIF89a\x01\x00\x01\x00\x80\x00\x00", 13) + std::string(20, '\0') + ";";
    using Spoil = std::function<void(MemoryTransport&, const std::string& url)>;
    struct Case {
        const char* name;
        bool icon;  // which picture of "silver" is broken
        Spoil spoil;
    };
    // The icon row stands first on purpose of its last check: the overlay rows download silver's
    // icon successfully and may leave iconsilver_icon on disk, while the icon row expects that
    // file to be absent.
    const Case cases[] = {
        {"404 icon", true,
         [](MemoryTransport& t, const std::string& u) { t.Respond(u, 404, "no such icon"); }},
        {"garbage overlay", false,
         [](MemoryTransport& t, const std::string& u) { t.Respond(u, 200, "\x89PNG garbage"); }},
        {"truncated overlay", false,
         [&](MemoryTransport& t, const std::string& u) {
             t.Respond(u, 200, png.substr(0, png.size() / 2));
         }},
        {"dropped overlay", false,
         [](MemoryTransport& t, const std::string& u) { t.FailConnection(u, "reset by peer"); }},
        {"a GIF behind a .png name", false,
         [&](MemoryTransport& t, const std::string& u) { t.Respond(u, 200, gif); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(temp / "cache");
        store.DeleteAll();
        Category(0, {"gold", "silver", "bronze"});
        Category(1, {"blue"});
        Category(2, {"star"});
        const std::string url = kBase + (c.icon ? "icons/" : "overlays/") + "silver.png";
        // Spoiling comes after Category, whose good answer for the same URL would otherwise win.
        c.spoil(*transport, url);
        NextLoad();
        Log::Clear();
        LoadCatalogue();
        ASSERT_TRUE(RunPass());
        std::vector<std::string> expected =
            Concat({CategoryUrl(0), CategoryUrl(1), CategoryUrl(2)}, Urls({"gold"}));
        expected.push_back(kBase + "icons/silver.png");
        // A filter's icon is fetched before its overlay, so a broken icon ends the filter after
        // one request, whereas a broken overlay costs two. The pass then goes on with bronze.
        if (!c.icon) {
            expected.push_back(kBase + "overlays/silver.png");
        }
        expected = Concat(expected, Urls({"bronze", "blue", "star"}));
        EXPECT_EQ(Requested(), expected) << "no request for a filter already lost";
        EXPECT_FALSE(Active("MessagePanel"));
        ASSERT_EQ(StripOf(0).rectLength, 2);
        EXPECT_EQ(StripOf(0).captureButtons[0]->thisFilter->icon_id, "gold_icon");
        EXPECT_EQ(StripOf(0).captureButtons[1]->thisFilter->icon_id, "bronze_icon");
        EXPECT_EQ(Catalogue().FetchCategoriesList(0)->size(), 2u) << "left out of its category";
        EXPECT_EQ(StripOf(1).rectLength, 1);
        EXPECT_EQ(StripOf(2).rectLength, 1);
        // The log names the filter by its overlay id in every row, even where the icon was the
        // broken picture.
        EXPECT_TRUE(Log::Contains("the filter \"silver_overlay\" of category 0 is left out"));
        EXPECT_FALSE(store.HasKey(c.icon ? "silver_icon" : "silver_overlay"));
        EXPECT_FALSE(Cached(c.icon ? "iconsilver_icon" : "imagesilver_overlay"));
        // If lost filters were not counted, the bar would stop at 4 of 5 and never reach 1.
        EXPECT_EQ(progressLines.back(), "Progress 1") << "the lost filter counts too";
        // The filters that are there can be chosen: the selected one's overlay shows.
        Step(3);
        EXPECT_TRUE(StripOf(0).captureButtons[0]->thisFilter->FilterImage);
        transport->Respond(url, 200, Png(c.icon ? "silver_icon" : "silver_overlay"));
    }
}

// With the documents kept from an earlier run and every picture cached, a run without a
// connection shows the catalogue as it was, with the note; without a kept catalogue, or with
// pictures that were never cached, there is nothing to show but the error panel.
TEST_F(CatalogueTest, OfflineTheKeptCatalogueIsShownWithItsNote) {
    // A smaller scene than LoadCatalogue builds: no capture controller and no live links, but with
    // the note object wired up so that the test can see whether it is shown.
    auto load = [this] {
        LoadNext([this](SceneBuilder& scene) {
            const BuiltCatalogue built = BuildCatalogue(scene, false);
            built.catalogue.OutdatedNote = built.canvas.Child("OutdatedNote");
        });
    };
    struct Case {
        const char* name;
        bool keptDocuments;
        bool cachedPictures;
        bool shown;
    };
    const Case cases[] = {
        {"a full cache", true, true, true},
        {"no cache at all", false, false, false},
        {"kept documents, pictures never cached", true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(temp / "cache");
        // The kept documents lie in the data folder, apart from the picture cache, so both places
        // and the keys are cleared to start each row from nothing.
        fs::remove_all(AppFolders::DataFolder() + "/filter-catalogue");
        store.DeleteAll();
        Category(0, {"gold", "silver"});
        Category(1, {"blue"});
        Category(2, {"star"});
        // An online run is the only way the documents get kept. It caches the pictures as well, so
        // the row without pictures removes their keys again below.
        if (c.keptDocuments) {
            NextLoad();
            load();
            ASSERT_TRUE(RunPass());
            EXPECT_FALSE(Active("Canvas/OutdatedNote")) << "online, nothing is out of date";
            ASSERT_TRUE(fs::exists(CFBackendSimulator::KeptDocumentPath(0)));
        }
        if (!c.cachedPictures) {
            fs::remove_all(temp / "cache");
            store.DeleteAll();
        }
        // From here on every URL fails to connect, pictures included, so whatever is shown can
        // only come from what the online run left behind.
        for (int id = 0; id < 3; ++id) {
            transport->FailConnection(CategoryUrl(id), "could not connect");
        }
        for (const std::string& url : Urls({"gold", "silver", "blue", "star"})) {
            transport->FailConnection(url, "could not connect");
        }
        NextLoad();
        Log::Clear();
        load();
        ASSERT_TRUE(RunPass());
        // Two failures in a row are taken as being offline, so the third document and all the
        // pictures are not even tried. Without this a large catalogue would wait for one failing
        // request after another.
        EXPECT_EQ(Requested(), (std::vector<std::string>{CategoryUrl(0), CategoryUrl(1)}))
            << "after two connection errors in a row nothing more is requested";
        EXPECT_EQ(Active("MessagePanel"), !c.shown);
        // The note depends on the kept documents alone. In the third row it is active together
        // with the error panel, because the documents are there but none of their pictures can be
        // had.
        EXPECT_EQ(Active("Canvas/OutdatedNote"), c.keptDocuments);
        EXPECT_EQ(StripOf(0).rectLength, c.shown ? 2 : 0);
        EXPECT_EQ(StripOf(2).rectLength, c.shown ? 1 : 0);
        if (c.shown) {
            Step(3);
            ASSERT_TRUE(StripOf(0).captureButtons[0]->thisFilter->FilterImage);
            EXPECT_EQ(StripOf(0).captureButtons[0]->thisFilter->FilterImage->Pixels(),
                      PictureFor("gold_overlay")->Pixels());
        }
    }
}

// An answer that is not read whole keeps the kept document; the files and keys of filters that
// left the catalogue go, and nothing else in the cache place is touched.
TEST_F(CatalogueTest, FiltersGoneFromTheCatalogueLoseTheirFilesAndKeys) {
    Category(0, {"gold", "silver"});
    Category(1, {"blue"});
    Category(2, {"star"});
    LoadCatalogue();
    ASSERT_TRUE(RunPass());
    ASSERT_TRUE(Cached("imagesilver_overlay"));
    // This file has the cache's prefix and the key below looks like any other id, but no document
    // ever listed them. They show that the clean-up goes by ids known from the catalogue and not
    // by file name patterns.
    std::ofstream(Cache() + "iconsomething_else") << "not ours";
    store.SetInt("something_else", 1);

    Category(0, {"gold"});  // silver left the catalogue
    // A status of 200 with an unreadable body. The category must fall back to the document kept by
    // the first load, otherwise blue would count as gone and lose its files and keys too.
    transport->Respond(CategoryUrl(1), 200, "<html>not JSON</html>");
    NextLoad();
    LoadCatalogue();
    ASSERT_TRUE(RunPass());
    EXPECT_FALSE(Cached("iconsilver_icon"));
    EXPECT_FALSE(Cached("imagesilver_overlay"));
    EXPECT_FALSE(store.HasKey("silver_icon"));
    EXPECT_FALSE(store.HasKey("silver_overlay"));
    EXPECT_TRUE(Cached("icongold_icon"));
    EXPECT_TRUE(Cached("iconblue_icon")) << "its category came from the kept document";
    EXPECT_TRUE(store.HasKey("blue_overlay"));
    EXPECT_EQ(StripOf(1).rectLength, 1);
    EXPECT_TRUE(Cached("iconsomething_else")) << "a name no filter of ours had";
    EXPECT_TRUE(store.HasKey("something_else"));
    // The kept document is read back to see that it still lists blue: using the old document for
    // this run is not enough, since the next run depends on the file as well.
    auto kept = ReadWholeFile(CFBackendSimulator::KeptDocumentPath(1), 1 << 20);
    ASSERT_TRUE(kept);
    EXPECT_NE(std::string(kept->begin(), kept->end()).find("blue_icon"), std::string::npos)
        << "an unreadable answer does not replace the kept document";
}

// The second body is valid JSON with a filter in it, but under the key "trophy", which is not the
// one category 1 is read by. Neither body yields a list, and no earlier good answer was kept, so
// the category's list is null.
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
        EXPECT_FALSE(Active("MessagePanel")) << "the other categories are there to be used";
        EXPECT_EQ(StripOf(0).rectLength, 1);
        EXPECT_EQ(StripOf(2).rectLength, 1);
        // The total holds only the filters that were found, here gold and star, so a missing
        // category does not keep the bar from filling.
        EXPECT_EQ(progressLines.back(), "Progress 1");
    }
}

// An empty list is a valid answer and differs from a failed one: FetchCategoriesList returns a
// list with no entries, not null. The two remaining filters make each step a half.
TEST_F(CatalogueTest, AnEmptyCategoryCostsNoRequestAndNoProgressStep) {
    Category(0, {"gold"});
    Category(1, {});
    Category(2, {"star"});
    LoadCatalogue();
    ASSERT_TRUE(RunPass());
    EXPECT_EQ(Requested(),
              Concat({CategoryUrl(0), CategoryUrl(1), CategoryUrl(2)}, Urls({"gold", "star"})));
    EXPECT_EQ(progressLines, (std::vector<std::string>{"Progress 0.5", "Progress 1"}));
    ASSERT_TRUE(Catalogue().FetchCategoriesList(1));
    EXPECT_TRUE(Catalogue().FetchCategoriesList(1)->empty());
    EXPECT_FALSE(Active("MessagePanel"));
}

TEST_F(CatalogueTest, ThreeFiltersFillTheBarInThirds) {
    Category(0, {"a"});
    Category(1, {"b"});
    Category(2, {"c"});
    std::vector<float> fills;
    LoadCatalogue();
    auto* bar = Find("Canvas/ProgressPanel/ProgressBarImage")->Get<ImageElement>();
    EXPECT_EQ(bar->FillAmount(), 0);
    // Steps one frame at a time, without RunPass, so that each value the bar takes is seen. Only
    // changes are recorded, and the leading 0 shows that the bar is still empty after the first
    // frame.
    for (int frame = 0; frame < 60; ++frame) {
        Step();
        if (fills.empty() || fills.back() != bar->FillAmount()) {
            fills.push_back(bar->FillAmount());
        }
    }
    // Exact comparison works because the expected values are the same float divisions: 1/3, 2/3
    // and 3/3. Adding up rounded thirds might end slightly beside 1.
    EXPECT_EQ(fills, (std::vector<float>{0, 1.0f / 3, 2.0f / 3, 1}));
    EXPECT_EQ(progressLines, (std::vector<std::string>{"Progress 0.33333334", "Progress 0.6666667",
                                                       "Progress 1"}));
}

// The number of requests follows the three testing links even in the live environment, so
// live3.json is never asked for although it is scripted and linked.
TEST_F(CatalogueTest, TheLiveEnvironmentRequestsAsManyLiveUrlsAsThereAreTestingOnes) {
    for (int id = 0; id < 4; ++id) {
        transport->Respond(kBase + "live" + std::to_string(id) + ".json", 200,
                           Document(id < 3 ? kKeys[id] : "trophy", {}));
    }
    LoadCatalogue([](CFBackendSimulator& catalogue) {
        catalogue.LiveEnvironment = true;
        // LoadCatalogue has already put three live links in place; without clearing them the new
        // ones would be appended and the old URLs requested.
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
    // Documents are requested one after another, so holding the second answer also keeps the third
    // from being requested. The filter pass is asked to start meanwhile and must wait instead of
    // running with one category.
    transport->Hold(CategoryUrl(1));
    LoadCatalogue();
    Step(30);  // well past the panel's 0.1 seconds
    EXPECT_EQ(Requested(), (std::vector<std::string>{CategoryUrl(0), CategoryUrl(1)}));
    EXPECT_TRUE(Log::Contains("the filters are loaded once the category documents are in"));
    transport->Release(CategoryUrl(1));
    ASSERT_TRUE(RunPass());
    EXPECT_EQ(Requested(), Concat({CategoryUrl(0), CategoryUrl(1), CategoryUrl(2)},
                                  Urls({"gold", "blue", "star"})));
    EXPECT_EQ(progressLines.back(), "Progress 1");
    EXPECT_FALSE(Active("MessagePanel"));
}

// The missing URL is known from the document, so the filter is dropped before either of its
// pictures is requested, the overlay included. Its neighbours keep their order in the strip.
TEST_F(CatalogueTest, AFilterWithoutAnImageUrlIsLeftOutWithoutARequest) {
    JsonFilter noIcon = Described("broken");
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

namespace {

// What every frame of a load did, as counts: the figures a frame's length comes from.
struct FrameCounts {
    int mostChecks = 0;             // filters counted in one frame (cached or downloaded)
    int mostDecodes = 0;            // pictures decoded in one frame
    int mostRequests = 0;           // requests started in one frame
    std::size_t mostHeld = 0;       // the picture memory's bytes, at the end of a frame
    std::size_t mostCatalogue = 0;  // the catalogue's decoded pictures
};

}  // namespace

// Catalogues of any size load whole, cold and warm: no error panel, the decoded pictures
// within the catalogue's share of the picture memory, and every frame doing a bounded amount
// of work (at most kCachedFiltersPerFrame filters, one overlay and a few icons decoded, one
// request), so that no frame is long however large the catalogue.
TEST_F(CatalogueTest, CataloguesOfAnySizeLoadColdAndWarmWithinTheBudgets) {
    struct Case {
        const char* name;
        int filters;
        int overlayWidth;  // 0: small test pictures
        int overlayHeight;
    };
    const Case cases[] = {
        {"11 filters", 11, 0, 0},
        {"40 overlays of 1080 x 1920", 40, 1080, 1920},
        {"2000 filters", 2000, 0, 0},

    };
    // A cold start writes up to 4000 cache files, each flushed to its device: on a disk that
    // would time the disk, so the cache lies in memory where the system has such a folder.
    std::unique_ptr<TempFolder> inMemory;
    if (fs::is_directory("/dev/shm")) {
        const char* saved = std::getenv("TMPDIR");
        // The value is copied before setenv, which may make the pointer from getenv unusable.
        // Afterwards the pointer is only compared with null, to tell a variable that was empty
        // from one that was not set. TMPDIR is changed just while the folder is created.
        const std::string before = saved ? saved : "";
        setenv("TMPDIR", "/dev/shm", 1);
        inMemory = std::make_unique<TempFolder>();
        saved ? setenv("TMPDIR", before.c_str(), 1) : unsetenv("TMPDIR");
    }
    const fs::path cache = (inMemory ? inMemory->path : temp.path) / "cache";
    AppFolders::SetTemporaryCacheFolder(cache.string());
    for (const Case& c : cases) {
        std::string overlay;
        if (c.overlayWidth > 0) {
            // One large picture is encoded once and served for every overlay. Decoded at four
            // bytes a pixel it takes 1080 * 1920 * 4 = 8,294,400 bytes, so all 40 held at once
            // would need about 332 MB; the memory limits checked below have to make room by
            // letting pictures go.
            Texture picture(c.overlayWidth, c.overlayHeight, Rgba{200, 30, 60, 128});
            for (int y = 0; y < c.overlayHeight; y += 7) {
                // The modulo keeps x inside the picture where the height exceeds the width: row
                // 1085 is marked at x = 5.
                picture.SetPixel(y % c.overlayWidth, y, Rgba{1, 2, 3, 255});
            }
            const auto bytes = EncodePng(picture);
            overlay.assign(bytes.begin(), bytes.end());
        }
        store.DeleteAll();  // a cold start: no picture counts as cached
        // Dealing the filters out in turn gives 4, 4 and 3 for 11 filters. Each strip needs at
        // least two, because the checks at the end look at its second button.
        std::vector<std::string> names[3];
        for (int i = 0; i < c.filters; ++i) {
            names[i % 3].push_back("f" + std::to_string(i));
        }
        for (int id = 0; id < 3; ++id) {
            Category(id, names[id]);
            if (!overlay.empty()) {
                for (const std::string& name : names[id]) {
                    transport->Respond(kBase + "overlays/" + name + ".png", 200, overlay);
                }
            }
        }
        // The warm start must follow the cold one, since it lives on the keys and files the cold
        // one left. The store is therefore cleared per case and not per start.
        for (const char* start : {"cold", "warm"}) {
            SCOPED_TRACE(std::string(c.name) + ", " + start);
            NextLoad();
            Log::Clear();
            LoadCatalogue();
            // Totals are turned into amounts per frame by remembering the previous totals.
            // NextLoad emptied the progress lines, so that count starts at 0, while requests made
            // during the load itself are already in `requests` and count for no frame.
            FrameCounts most;
            std::size_t progress = 0;
            std::size_t requests = Requested().size();
            // A bound that grows with the catalogue: 266 frames for 11 filters and 12,200 for
            // 2000. A load that never ends leaves the loop this way and fails at the assertion
            // after it.
            for (int frame = 0; frame < 6 * c.filters + 200; ++frame) {
                Step();
                CFBackendSimulator& catalogue = Catalogue();
                most.mostChecks =
                    std::max(most.mostChecks, static_cast<int>(progressLines.size() - progress));
                progress = progressLines.size();
                most.mostRequests =
                    std::max(most.mostRequests, static_cast<int>(Requested().size() - requests));
                requests = Requested().size();
                // The pictures object may not exist yet in the early frames, so it is checked
                // before its figures are read.
                if (catalogue.Pictures()) {
                    most.mostDecodes =
                        std::max(most.mostDecodes, catalogue.Pictures()->DecodesInLastStep());
                    most.mostCatalogue =
                        std::max(most.mostCatalogue, catalogue.Pictures()->HeldBytes());
                }
                // This figure covers the whole process and is compared with the process budget,
                // while the catalogue's own bytes are held to its smaller share.
                most.mostHeld = std::max(most.mostHeld, PictureMemory::Process().HeldBytes());
                if (catalogue.FilterPassDone() && !Active("Canvas/ProgressPanel")) {
                    break;
                }
            }
            ASSERT_TRUE(Catalogue().FilterPassDone());
            // The selected overlays and visible icons are decoded when they are about to be shown,
            // which can be after the pass itself has ended.
            Step(5);
            EXPECT_FALSE(Active("MessagePanel"));
            EXPECT_FALSE(Log::Contains("no room for a"));
            EXPECT_EQ(StripOf(0).rectLength + StripOf(1).rectLength + StripOf(2).rectLength,
                      c.filters);
            EXPECT_EQ(progressLines.size(), static_cast<std::size_t>(c.filters));
            EXPECT_LE(most.mostChecks, CFBackendSimulator::kCachedFiltersPerFrame);
            EXPECT_LE(most.mostRequests, 1) << "requests one after another";
            const auto& limits = Catalogue().Pictures()->GetLimits();
            // The allowance is the sum of both kinds, since one step may decode overlays and icons
            // alike.
            EXPECT_LE(most.mostDecodes, limits.overlayDecodesPerStep + limits.iconDecodesPerStep);
            EXPECT_LE(most.mostCatalogue, Catalogue().PictureBytesLimit);
            EXPECT_LE(most.mostHeld, PictureMemory::Process().Budget());
            if (std::string(start) == "warm") {
                EXPECT_EQ(Requested().size(), 3u) << "only the documents";
            }
            // Each strip shows its selected overlay and the icons in its window.
            for (int id = 0; id < 3; ++id) {
                ScrollSanp& strip = StripOf(id);
                ASSERT_FALSE(strip.captureButtons.empty());
                EXPECT_TRUE(strip.captureButtons[0]->thisFilter->FilterImage);
                EXPECT_TRUE(strip.captureButtons[1]->thisFilter->FilterIcon);
            }
        }
    }
}

// The cache files stay within their limit: past it the files used longest ago go with their
// keys, and a picture whose file went is downloaded again when it is about to be shown.
TEST_F(CatalogueTest, TheCacheFilesStayWithinTheirLimit) {
    // With blue and star there are 32 filters and so 64 files, several times what the limit lets
    // stay. The 30 filters of category 0 are written first, which makes f0 the first to go and
    // star the last to arrive.
    std::vector<std::string> names;
    for (int i = 0; i < 30; ++i) {
        names.push_back("f" + std::to_string(i));
    }
    Category(0, names);
    Category(1, {"blue"});
    Category(2, {"star"});
    // The limit is expressed in sizes of a real encoded icon, about a dozen files, so it stays
    // fitting if the test pictures or the encoder's output change.
    const std::uint64_t limit = 12 * Png("f0_icon").size();
    LoadCatalogue([&](CFBackendSimulator& c) { c.CacheBytesLimit = limit; });
    ASSERT_TRUE(RunPass(400));
    Step(5);
    std::uint64_t bytes = 0;
    int files = 0;
    // The files lie beside the cache folder, so its parent is searched. Asking for regular files
    // leaves out the folder itself, whose name has the same prefix.
    for (const auto& entry : fs::directory_iterator(temp.path)) {
        if (entry.is_regular_file() && entry.path().filename().string().rfind("cache", 0) == 0) {
            bytes += entry.file_size();
            ++files;
        }
    }
    EXPECT_LE(bytes, limit);
    // Guards against passing with an empty cache, which would meet any limit.
    EXPECT_GT(files, 0);
    EXPECT_FALSE(Cached("iconf0_icon")) << "the first written went first";
    EXPECT_FALSE(store.HasKey("f0_icon"));
    EXPECT_TRUE(Cached("imagestar_overlay")) << "the last written stays";
    EXPECT_FALSE(Active("MessagePanel"));

    // The first filter is selected: its overlay is decoded from memory or downloaded again.
    NextLoad();
    // The second load gets the same limit, so files may be dropped again while it runs. The
    // overlay of f0 must still end up decoded, and its URL must appear among this load's requests
    // because its file had gone.
    LoadCatalogue([&](CFBackendSimulator& c) { c.CacheBytesLimit = limit; });
    ASSERT_TRUE(RunPass(400));
    Step(10);
    ASSERT_TRUE(StripOf(0).captureButtons[0]->thisFilter->FilterImage);
    const auto requested = Requested();
    EXPECT_NE(std::find(requested.begin(), requested.end(), kBase + "overlays/f0.png"),
              requested.end());
}
