// The camera-filter catalogue and its image cache against faults: a category document, an icon
// or an overlay dropped, late, answered 500 with and without a JSON body, cut short, garbage, not
// a picture or claiming 100000 x 100000 pixels; a cache folder that cannot be written or is full;
// a key-value database that is corrupt or locked; a run killed in the middle of a cache write.
// Each case names what the user sees, and after each one nothing cached claims to be complete
// when it is not: every key names a file that decodes to exactly the picture served, and so does
// every file under a cache name. The next run without the fault downloads exactly the pictures
// that have no key and ends with all of them cached.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <set>

#include "FaultSupport.h"
#include "SampleBackend.h"
#include "camerafilters/CFBackendSimulator.h"
#include "host/DesktopSystem.h"
#include "platform/data/Files.h"
#include "platform/data/KeyValueStore.h"
#include "platform/data/RunSettings.h"
#include "platform/engine/Log.h"
#include "platform/render/ImageCodec.h"
#include "support/FreshRunContext.h"

namespace fs = std::filesystem;

namespace {

// The demo catalogue in the order the filter pass walks it.
const std::vector<std::string> kFilters = {
    "trophy_gold", "trophy_silver", "trophy_bronze", "trophy_champions", "shirt_blue", "shirt_red",
    "shirt_green", "shirt_orange",  "star_gold",     "star_pink",        "star_cyan"};

struct Picture {
    std::string name;  // the filter
    bool icon;

    std::string Id() const { return name + (icon ? "_icon" : "_overlay"); }
    std::string Served() const {
        return std::string("filters/") + (icon ? "icons/" : "overlays/") + name + ".png";
    }
};

std::vector<Picture> AllPictures() {
    std::vector<Picture> all;
    for (const std::string& name : kFilters) {
        all.push_back({name, true});
        all.push_back({name, false});
    }
    return all;
}

TexturePtr Decoded(const fs::path& path) {
    auto bytes = ReadWholeFile(path, 64u << 20);
    return bytes ? DecodeImage(*bytes).ValueOr(nullptr) : nullptr;
}

// What the user sees once the catalogue has settled.
enum class Sees {
    Filters,         // every strip with its filters, no message
    FiltersButOne,   // the same, without the filter whose picture is broken
    SomethingWrong,  // the error panel: "Something went wrong. Please try again later."
    Stuck,           // the progress panel, for good
};

class CatalogueFaults : public ::testing::Test, public FreshRunContext {
protected:
    void SetUp() override {
        data = CopyDemoData(temp);
        fs::create_directories(temp / "cacheroot");
        AppFolders::SetTemporaryCacheFolder(CacheText());
        AppFolders::SetDataFolder((temp / "kv").string());
        AppFolders::SetPicturesFolder((temp / "pictures").string());
    }
    void TearDown() override {
        system.reset();
        backend.reset();
    }

    // Cache files are named by the folder text with "icon" or "image" and the id appended, so
    // they lie beside the cache folder, in cacheroot.
    std::string CacheText() const { return (temp / "cacheroot" / "cache").string(); }
    fs::path CacheFile(const Picture& p) const {
        return CacheText() + (p.icon ? "icon" : "image") + p.Id();
    }
    fs::path StoreFile() const { return temp / "kv" / KeyValueStore::kFileName; }

    bool StartBackend(std::vector<std::string> faults = {}) {
        SampleBackend::Options options;
        options.dataDir = data;
        options.faults = std::move(faults);
        backend = std::make_unique<SampleBackend>(options);
        std::string error;
        if (!backend->Start(&error)) {
            ADD_FAILURE() << error;
            return false;
        }
        return RunSettings::SetBackendBaseUrl(backend->BaseUrl());
    }
    // A run of the app: a new system on the same folders, with the scene launched.
    void Run() {
        system.reset();
        system = std::make_unique<DesktopSystem>(true);
        system->Launch("CamFilter");
        system->Step();
    }
    bool Active(const std::string& path) {
        SceneObject* o = system->engine.FindPath(path);
        return o && o->ActiveInHierarchy();
    }
    // Until the pass has ended (the progress panel gone), or the error panel is up.
    void Settle() {
        system->StepUntil(
            [this] {
                auto* catalogue = system->engine.FindFirst<CFBackendSimulator>();
                return (catalogue && catalogue->FilterPassDone() &&
                        !Active("Canvas/ProgressPanel")) ||
                       Active("Canvas/MessagePanel");
            },
            1200);
        system->StepFrames(30);
    }
    Sees Seen() {
        if (Active("Canvas/MessagePanel")) {
            return Sees::SomethingWrong;
        }
        return Active("Canvas/ProgressPanel") ? Sees::Stuck : Sees::Filters;
    }
    // The filters a strip holds; the buttons exist once per filter.
    std::size_t StripFilters(const std::string& category) {
        SceneObject* content =
            system->engine.FindPath("Canvas/CategoryScroller/" + category + "/ContentPanel");
        return content ? content->Children().size() : 0;
    }

    std::vector<std::string> PictureRequests() {
        std::vector<std::string> lines;
        for (const std::string& line : backend->AccessLog()) {
            if (line.find("/filters/icons/") != std::string::npos ||
                line.find("/filters/overlays/") != std::string::npos) {
                lines.push_back(line);
            }
        }
        return lines;
    }

    // Checks that nothing in the cache claims to be complete when it is not; returns the ids
    // that have a key. The run is over first, so the store is read as the next run finds it.
    std::set<std::string> HonestCache() {
        system.reset();
        std::set<std::string> keyed;
        KeyValueStore store(StoreFile());
        for (const Picture& p : AllPictures()) {
            SCOPED_TRACE(p.Id());
            const TexturePtr served = Decoded(data / p.Served());
            const bool key = store.HasKey(p.Id());
            const bool file = fs::exists(CacheFile(p));
            if (key) {
                keyed.insert(p.Id());
                EXPECT_TRUE(file) << "a key without its file";
            }
            if (file) {
                const TexturePtr cached = Decoded(CacheFile(p));
                EXPECT_TRUE(cached && served && cached->Pixels() == served->Pixels())
                    << "a cache file that is not the picture served";
            }
        }
        return keyed;
    }

    // The next run without the fault: exactly the pictures without a key are downloaded, in the
    // order of the catalogue, and then every picture is cached.
    void ExpectTheNextRunCompletesTheCache(const std::set<std::string>& keyed) {
        for (const Picture& p : AllPictures()) {
            fs::copy_file(fs::path(KLO_FIXTURE_DIR) / p.Served(), data / p.Served(),
                          fs::copy_options::overwrite_existing);
        }
        ASSERT_TRUE(backend || StartBackend());
        ASSERT_TRUE(backend->SetFaults({}));
        backend->ClearAccessLog();
        std::vector<std::string> expected;
        for (const Picture& p : AllPictures()) {
            if (!keyed.count(p.Id())) {
                expected.push_back("GET /" + p.Served() + " 200");
            }
        }
        Run();
        Settle();
        EXPECT_EQ(Seen(), Sees::Filters);
        backend->WaitForAccessLog(3 + expected.size(), std::chrono::seconds(10));
        EXPECT_EQ(PictureRequests(), expected);
        EXPECT_EQ(HonestCache().size(), AllPictures().size());
    }

    TempFolder temp;
    fs::path data;
    std::unique_ptr<SampleBackend> backend;
    std::unique_ptr<DesktopSystem> system;
};

struct Fault {
    const char* name;
    const char* action;  // the sample backend's fault action; none: only the file is replaced
    std::optional<std::string> body;
    std::optional<std::vector<std::uint8_t>> picture;
    Sees sees;
};

const std::vector<std::uint8_t> kHugePng = PngClaimingSize(100000, 100000);

// The same faults on one picture, the second filter's icon or overlay: the first filter is
// cached, a picture that cannot be had costs its filter (left out of its strip) and the rest of
// the catalogue loads. Pictures have no time-out, so a late one only arrives late.
std::vector<Fault> PictureFaults() {
    return {
        {"dropped", "drop", {}, {}, Sees::FiltersButOne},
        {"late", "delay:1000", {}, {}, Sees::Filters},
        {"500 with the picture", "status:500", {}, {}, Sees::FiltersButOne},
        {"500 with an error page", "status:500", kHtmlErrorPage, {}, Sees::FiltersButOne},
        {"cut short", "truncate:300", {}, {}, Sees::FiltersButOne},
        {"garbage", "garbage", {}, {}, Sees::FiltersButOne},
        {"not a picture", nullptr, kHtmlErrorPage, {}, Sees::FiltersButOne},
        {"claims 100000 x 100000 pixels", nullptr, {}, kHugePng, Sees::FiltersButOne},
    };
}

}  // namespace

// A category document that cannot be had costs its category: the other two load.
TEST_F(CatalogueFaults, TheFirstCategoryDocument) {
    const Fault faults[] = {
        {"dropped", "drop", {}, {}, Sees::Filters},
        {"later than its 3 s time-out", "delay:3500", {}, {}, Sees::Filters},
        {"500 with its JSON", "status:500", {}, {}, Sees::Filters},
        {"500 with an error page", "status:500", kHtmlErrorPage, {}, Sees::Filters},
        {"cut short", "truncate:100", {}, {}, Sees::Filters},
        {"garbage", "garbage", {}, {}, Sees::Filters},
    };
    for (const Fault& f : faults) {
        SCOPED_TRACE(std::string(f.name) + ": the user sees the other categories");
        TempFolder runFolder;  // a cache of its own per case
        AppFolders::SetTemporaryCacheFolder((runFolder / "cache").string());
        AppFolders::SetDataFolder((runFolder / "kv").string());
        if (f.body) {
            WriteText(data / "filters/trophy.json", *f.body);
        }
        ASSERT_TRUE(StartBackend({std::string("trophy\\.json=") + f.action}));
        Run();
        Settle();
        EXPECT_EQ(Seen(), f.sees);
        EXPECT_EQ(StripFilters("trophy"), 0u);
        EXPECT_EQ(StripFilters("t_shirts"), 4u);
        EXPECT_EQ(StripFilters("super_star"), 3u);
        // A line is written once the requests before it are answered (the late one too).
        backend->WaitForAccessLog(3 + 14, std::chrono::seconds(10));
        EXPECT_EQ(PictureRequests().size(), 14u);
        system.reset();
        KeyValueStore store(runFolder / "kv" / KeyValueStore::kFileName);
        for (const Picture& p : AllPictures()) {
            const bool trophy = p.name.starts_with("trophy");
            EXPECT_EQ(store.HasKey(p.Id()), !trophy) << p.Id();
        }
        fs::copy_file(fs::path(KLO_FIXTURE_DIR) / "filters/trophy.json",
                      data / "filters/trophy.json", fs::copy_options::overwrite_existing);
        backend->Stop();  // ends a delayed answer
    }
}

// With the whole check of the cache and the next run after every fault.
TEST_F(CatalogueFaults, TheSecondFiltersIconAndOverlay) {
    struct Request {
        const char* pattern;  // the sample backend's rule for the picture
        Picture spoiled;
    };
    const Request requests[] = {
        {"icons/trophy_silver\\.png=", {"trophy_silver", true}},
        {"overlays/trophy_silver\\.png=", {"trophy_silver", false}},
    };
    for (const Request& r : requests) {
        for (const Fault& f : PictureFaults()) {
            const bool lost = f.sees == Sees::FiltersButOne;
            SCOPED_TRACE(r.spoiled.Id() + ", " + f.name +
                         (lost ? ": the user sees the other filters" : ": the user sees all"));
            for (const Picture& p : AllPictures()) {
                fs::remove(CacheFile(p));
            }
            fs::remove_all(temp / "kv");
            if (f.body) {
                WriteText(data / r.spoiled.Served(), *f.body);
            }
            if (f.picture) {
                WriteBytes(data / r.spoiled.Served(), *f.picture);
            }
            std::vector<std::string> rules;
            if (f.action) {
                rules.push_back(r.pattern + std::string(f.action));
            }
            ASSERT_TRUE(StartBackend(rules));
            Run();
            Settle();
            EXPECT_EQ(Seen(), Sees::Filters);
            EXPECT_EQ(StripFilters("trophy"), lost ? 3u : 4u);
            EXPECT_EQ(StripFilters("super_star"), 3u) << "the rest of the catalogue loads";
            const std::set<std::string> keyed = HonestCache();
            EXPECT_EQ(keyed.count("trophy_gold_icon"), 1u);
            EXPECT_EQ(keyed.count("trophy_gold_overlay"), 1u);
            EXPECT_EQ(keyed.count("star_cyan_overlay"), 1u);
            EXPECT_EQ(keyed.count(r.spoiled.Id()), lost ? 0u : 1u);
            EXPECT_EQ(fs::exists(CacheFile(r.spoiled)), !lost) << "no file for a failed picture";
            if (!r.spoiled.icon) {
                EXPECT_EQ(keyed.count("trophy_silver_icon"), 1u) << "cached before the overlay";
            }
            ExpectTheNextRunCompletesTheCache(keyed);
            backend.reset();
        }
    }
}

namespace {

// Whether this process can create a file in `folder` (permission bits do not bind root).
bool CanCreateIn(const fs::path& folder) {
    const fs::path probe = folder / ".probe";
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0) {
        return false;
    }
    ::close(fd);
    fs::remove(probe);
    return true;
}

// Limits the size of any file this process writes, as a full disk would; SIGXFSZ is ignored so
// that a write past the limit fails instead of ending the process. Undone when it goes.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved);
        previous = signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved;
        limit.rlim_cur = bytes;
        EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved);
        signal(SIGXFSZ, previous);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved{};
    sighandler_t previous = SIG_DFL;
};

}  // namespace

// The user sees every filter (they were downloaded); nothing is cached, and the next run with a
// writable folder downloads them again. A read-only folder, and a file where the folder should
// be (as root, permission bits do not stop a write, so there only the second case bites).
TEST_F(CatalogueFaults, ACacheFolderThatCannotBeWrittenCachesNothingAndCostsTheNextRunADownload) {
    for (const std::string kind : {"read-only folder", "a file in the folder's place"}) {
        SCOPED_TRACE(kind + ": the user sees the filters");
        fs::remove_all(temp / "cacheroot");
        fs::remove_all(temp / "kv");
        fs::create_directories(temp / "cacheroot" / "cache");
        bool blocked = false;
        if (kind == "read-only folder") {
            fs::permissions(temp / "cacheroot", fs::perms::owner_read | fs::perms::owner_exec);
            blocked = !CanCreateIn(temp / "cacheroot");
        }
        if (!blocked) {
            fs::permissions(temp / "cacheroot", fs::perms::owner_all);
            fs::remove_all(temp / "cacheroot");
            WriteText(temp / "cacheroot", "a file where the cache folder should be");
        }
        ASSERT_TRUE(StartBackend());
        Run();
        Settle();
        EXPECT_EQ(Seen(), Sees::Filters);
        EXPECT_EQ(StripFilters("trophy"), 4u);
        EXPECT_EQ(PictureRequests().size(), AllPictures().size());
        EXPECT_TRUE(Log::Contains("image not cached"));
        EXPECT_TRUE(HonestCache().empty()) << "no key for a file that was never written";

        fs::permissions(temp / "cacheroot", fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(temp / "cacheroot");
        fs::create_directories(temp / "cacheroot");
        ExpectTheNextRunCompletesTheCache({});
    }
}

// A disk that fills up while the catalogue is cached: every file can grow only to 256 KiB, which
// the icons and the key-value database stay under and the overlays (large pictures here) do
// not. The user sees every filter; the overlays, written only in part, have no key and leave no
// partial file, and the next run downloads exactly them.
TEST_F(CatalogueFaults, ACacheOnAFullDiskKeepsOnlyWhatWasWrittenCompletely) {
    constexpr rlim_t kLimit = 256 * 1024;
    for (const Picture& p : AllPictures()) {
        if (!p.icon) {
            WriteBytes(data / p.Served(),
                       NoisePng(512, 512, static_cast<std::uint32_t>(p.name.size())));
            ASSERT_GT(EncodePng(*Decoded(data / p.Served())).size(), kLimit);
        }
    }
    {
        KeyValueStore store(StoreFile());  // the database exists before the disk fills
        ASSERT_TRUE(store.SetInt("an earlier entry", 1));
    }
    ASSERT_TRUE(StartBackend());
    {
        FileSizeLimit full(kLimit);
        Run();
        Settle();
        EXPECT_EQ(Seen(), Sees::Filters);
        EXPECT_EQ(StripFilters("super_star"), 3u);
        system.reset();
    }
    EXPECT_TRUE(Log::Contains("File too large"));
    const std::set<std::string> keyed = HonestCache();
    std::set<std::string> icons;
    for (const std::string& name : kFilters) {
        icons.insert(name + "_icon");
    }
    EXPECT_EQ(keyed, icons) << "the icons fit, no overlay does";
    for (const auto& entry : fs::directory_iterator(temp / "cacheroot")) {
        EXPECT_NE(entry.path().extension(), ".tmp") << "a partial file was left behind";
    }
    ExpectTheNextRunCompletesTheCache(keyed);
}

// A database file that is not one, is cut off, or whose "entries" table is another program's:
// the store moves it aside and starts empty, so the user sees every filter and the whole
// catalogue is downloaded and cached again, once.
TEST_F(CatalogueFaults, ACorruptKeyValueDatabaseCostsOneDownloadOfEverything) {
    ASSERT_TRUE(StartBackend());
    Run();
    Settle();
    ASSERT_EQ(HonestCache().size(), AllPictures().size());
    for (const std::string kind :
         {"overwritten with garbage", "cut off after its header", "a foreign entries table"}) {
        SCOPED_TRACE(kind + ": the user sees the filters");
        {
            KeyValueStore checkpoint(StoreFile());  // the last connection folds the WAL back in
            ASSERT_TRUE(checkpoint.HasKey("trophy_gold_icon"));
        }
        ASSERT_FALSE(fs::exists(StoreFile().string() + "-wal"));
        if (kind == "overwritten with garbage") {
            WriteText(StoreFile(), std::string(8192, '\x5a'));
        } else if (kind == "cut off after its header") {
            fs::resize_file(StoreFile(), 100);
        } else {
            fs::remove(StoreFile());
            sqlite3* foreign = nullptr;
            ASSERT_EQ(sqlite3_open(StoreFile().c_str(), &foreign), SQLITE_OK);
            ASSERT_EQ(sqlite3_exec(foreign,
                                   "CREATE TABLE entries (id INTEGER PRIMARY KEY, name TEXT);"
                                   "INSERT INTO entries (name) VALUES ('trophy_gold_icon')",
                                   nullptr, nullptr, nullptr),
                      SQLITE_OK);
            sqlite3_close(foreign);
        }
        backend->ClearAccessLog();
        Run();
        Settle();
        EXPECT_EQ(Seen(), Sees::Filters);
        EXPECT_EQ(PictureRequests().size(), AllPictures().size());
        EXPECT_EQ(HonestCache().size(), AllPictures().size());
        EXPECT_TRUE(fs::exists(StoreFile().string() + ".corrupt"));
        fs::remove(StoreFile().string() + ".corrupt");

        // The fresh store holds: the run after needs no picture at all.
        backend->ClearAccessLog();
        Run();
        Settle();
        EXPECT_EQ(Seen(), Sees::Filters);
        EXPECT_TRUE(PictureRequests().empty());
        EXPECT_FALSE(fs::exists(StoreFile().string() + ".corrupt"));
        system.reset();
    }
}

// Another process holds the database's write lock through the whole run: the user sees every
// filter, the files are written but no key claims them, and once the lock is gone the next run
// downloads and caches everything.
TEST_F(CatalogueFaults, ALockedKeyValueDatabaseClaimsNothing) {
    {
        KeyValueStore store(StoreFile());
        ASSERT_TRUE(store.SetInt("an earlier entry", 1));
    }
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(StoreFile().c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    ASSERT_TRUE(StartBackend());
    Run();
    Settle();
    EXPECT_EQ(Seen(), Sees::Filters);
    EXPECT_EQ(StripFilters("trophy"), 4u);
    system.reset();
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_TRUE(HonestCache().empty());
    for (const Picture& p : AllPictures()) {
        EXPECT_TRUE(fs::exists(CacheFile(p))) << "written, just not claimed: " << p.Id();
    }
    EXPECT_FALSE(fs::exists(StoreFile().string() + ".corrupt")) << "a lock is not damage";
    ExpectTheNextRunCompletesTheCache({});
}

// A run that the system ends in the middle of writing a cache file: the first overlay is a large
// picture, and the kernel stops the process with SIGXFSZ when that file reaches a limit (as a
// kill at that moment would). The partial file has no key, so the next run downloads that
// overlay again, what was cached before the kill stays cached, and the partial temporary file
// is gone once the next run has written the cache.
TEST_F(CatalogueFaults, ARunKilledInTheMiddleOfACacheWriteLeavesNoKeyAndTheNextRunDownloadsAgain) {
    WriteBytes(data / "filters/overlays/trophy_gold.png", NoisePng(1024, 1024, 7));
    constexpr rlim_t kLimit = 256 * 1024;

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // No gtest here: the exit status tells the parent how the run ended.
        const rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        signal(SIGXFSZ, SIG_DFL);
        if (!StartBackend()) {
            _exit(10);
        }
        Run();
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = kLimit;
        setrlimit(RLIMIT_FSIZE, &limit);
        Settle();
        _exit(11);  // the write should have ended the run
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status))
        << "the run was not killed; exit status " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    EXPECT_EQ(WTERMSIG(status), SIGXFSZ);

    // What the killed run left: the first icon cached, a partial temporary file of the overlay.
    std::vector<std::uintmax_t> partial;
    for (const auto& entry : fs::directory_iterator(temp / "cacheroot")) {
        if (entry.path().extension() == ".tmp") {
            partial.push_back(entry.file_size());
        }
    }
    EXPECT_EQ(partial, std::vector<std::uintmax_t>{kLimit}) << "killed in the middle of the write";
    EXPECT_FALSE(fs::exists(CacheFile({"trophy_gold", false})));
    const std::set<std::string> keyed = HonestCache();
    EXPECT_EQ(keyed, std::set<std::string>{"trophy_gold_icon"});

    // The served overlay stays the large one: it is downloaded again and cached complete.
    const fs::path large = temp / "large.png";
    fs::copy_file(data / "filters/overlays/trophy_gold.png", large);
    ASSERT_TRUE(StartBackend());
    std::vector<std::string> expected;
    for (const Picture& p : AllPictures()) {
        if (p.Id() != "trophy_gold_icon") {
            expected.push_back("GET /" + p.Served() + " 200");
        }
    }
    Run();
    Settle();
    EXPECT_EQ(Seen(), Sees::Filters);
    backend->WaitForAccessLog(3 + expected.size(), std::chrono::seconds(10));
    EXPECT_EQ(PictureRequests(), expected);
    EXPECT_EQ(HonestCache().size(), AllPictures().size());
    const TexturePtr cached = Decoded(CacheFile({"trophy_gold", false}));
    ASSERT_TRUE(cached);
    EXPECT_EQ(cached->Width(), 1024);
    EXPECT_EQ(cached->Pixels(), Decoded(large)->Pixels());
    for (const auto& entry : fs::directory_iterator(temp / "cacheroot")) {
        EXPECT_NE(entry.path().extension(), ".tmp") << "the killed run's partial file stayed";
    }
}
