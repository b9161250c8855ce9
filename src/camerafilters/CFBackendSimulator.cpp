/*
 * Loads the catalogue of camera filters, then the icon and overlay of its filters, and hands the
 * lists to the strips on screen. The category pass fills RequestsResult from the network or,
 * failing that, from the document kept on disk. The filter pass then walks those lists, uses
 * cached files where they exist, downloads the rest and marks filters without a usable picture,
 * which HandToScroller removes. Overlay decoding and file writing run beside the passes, and
 * Settle collects their results at fixed points. Once the filter pass is over, RefetchWhenShown
 * serves the pictures that the picture memory reports missing.
 */
#include "camerafilters/CFBackendSimulator.h"

#include <filesystem>
#include <system_error>

#include "camerafilters/ImageCachingJob.h"
#include "platform/data/Files.h"
#include "platform/data/KeyValueStore.h"
#include "platform/devices/Gallery.h"
#include "platform/engine/Log.h"
#include "platform/net/HttpClient.h"
#include "platform/render/DownloadedPicture.h"
#include "shell/ErrorMessagePanel.h"

using platform::HttpOutcome;
using platform::Result;
using platform::Status;

using KLOCameraFilterData::CameraFilterRoot;
using KLOCameraFilterData::Filter;
using KLOCameraFilterData::FilterList;
using KLOCameraFilterData::FilterListPtr;
using KLOCameraFilterData::FilterPtr;

namespace {

// Indexed by category id, in the same order as the cases of ListOf; the names also become file
// names in KeptDocumentPath. An id must be known to lie in 0 to 2 before it is used here.
const char* const kCategoryKeys[] = {"trophy", "t_shirts", "super_star"};

// The list field of a category id, or null for an id without one.
template <class R>
auto ListOf(R& result, std::int32_t id) -> decltype(&result.trophy) {
    // A template so that it serves const and non-const results alike: from a const result the
    // caller gets a pointer through which the list cannot be replaced.
    switch (id) {
        case 0:
            return &result.trophy;
        case 1:
            return &result.t_shirts;
        case 2:
            return &result.super_star;
        default:
            return nullptr;
    }
}

// An id from the backend as a log line may show it.
std::string Printable(const std::string& id) {
    // Cuts at 64 bytes and turns control bytes into '?', so an id with a line break cannot start a
    // log line of its own. An id of 70 bytes comes out as its first 64 followed by "...".
    std::string out;
    for (char c : id.substr(0, 64)) {
        // Where char is signed, bytes from 0x80 up are negative and would pass for control
        // characters; the cast lets UTF-8 text through unchanged.
        const auto u = static_cast<unsigned char>(c);
        out += u < 0x20 || u == 0x7f ? '?' : c;
    }
    return id.size() > 64 ? out + "..." : out;
}

// A request that is not done yet does not count as failed, so DownLoadImageTexture and
// DecodeOverlay check IsDone as well before they use the answer.
bool Failed(const std::shared_ptr<HttpRequest>& request) {
    // An error status and a refused answer fail as much as a lost connection.
    return !request || (request->IsDone() && request->Outcome() != HttpOutcome::Success);
}

// The ids a category document names, icons and overlays apart (the cache file names differ).
struct Ids {
    std::set<std::string> icons;
    std::set<std::string> overlays;
    void Add(const FilterList& list) {
        for (const FilterPtr& f : list) {
            if (f) {
                icons.insert(f->icon_id);
                overlays.insert(f->overlay_image_id);
            }
        }
    }
    // Looks in both sets, because the key in the key-value store is the bare id, without the
    // "icon" or "image" prefix that keeps the files apart.
    bool Has(const std::string& id) const { return icons.count(id) || overlays.count(id); }
};

std::string Why(const std::shared_ptr<HttpRequest>& request) {
    if (!request) {
        return "no HTTP client";
    }
    return request->Url() + ": " + request->Error();
}

}  // namespace

void CFBackendSimulator::OnFirstFrame() {
    RequestsResult = std::make_shared<CameraFilterRoot>();
    FilterPictures::Limits limits;
    limits.bytes = PictureBytesLimit;
    limits.overlayWidth = FitSide(false, true);
    limits.overlayHeight = FitSide(false, false);
    pictures = std::make_shared<FilterPictures>(GetEngine().Get<Gallery>(),
                                                GetEngine().Get<KeyValueStore>(), limits);
    pictures->onChanged = [this](const FilterPtr& filter, bool icon) { ShowPicture(filter, icon); };
    // Only queues the wish. The queue is served by RefetchWhenShown, which starts when the filter
    // pass has ended, so a picture missed earlier waits until then.
    pictures->onMissing = [this](const FilterPtr& filter, bool icon) {
        refetch.emplace_back(filter, icon);
    };
    cacheFiles =
        std::make_shared<FilterCacheFiles>(GetEngine().Get<KeyValueStore>(), CacheBytesLimit);
    // A run ended in the middle of a cache write leaves its temporary file beside the cache
    // files: cleared before this run's writer starts, which is then the only writer there.
    RemoveStaleTemporaryFiles(
        std::filesystem::path(AppFolders::TemporaryCacheFolder() + "x").parent_path());
    cacheWriter = std::make_shared<FilterCacheWriter>();
    if (OutdatedNote) {
        OutdatedNote->SetActive(false);
    }
    const std::vector<std::string>& urls =
        LiveEnvironment ? LiveCategoriesLinks : TestingCategoriesLinks;
    // The handle is kept so that DownloadFilters can tell whether this pass is still running.
    categoryPass = StartRoutine(LoadCategoriesFromBackend(urls));
}

void CFBackendSimulator::OnFrame() {
    ShowProgressOverLoadingPart();
    WantPictures();
}

void CFBackendSimulator::OnDestroy() {
    // A write under way ends whole; writes not begun are dropped and their keys never set, so
    // those pictures are downloaded again next time.
    cacheWriter.reset();
}

std::int32_t CFBackendSimulator::CategoryCount() const {
    // The testing links set the number of categories also when the live links are used. With three
    // testing links and two live ones, category 2 is still visited, finds no URL and falls back to
    // its kept document.
    return static_cast<std::int32_t>(TestingCategoriesLinks.size());
}

int CFBackendSimulator::FitSide(bool icon, bool width) const {
    // Icons have one side length for both directions. Overlays are fitted to the screen, or to the
    // default limits when the engine reports a size of zero or less.
    if (icon) {
        return FilterPictures::Limits{}.iconSide;
    }
    const int side = width ? GetEngine().ScreenWidth() : GetEngine().ScreenHeight();
    if (side > 0) {
        return side;
    }
    return width ? FilterPictures::Limits{}.overlayWidth : FilterPictures::Limits{}.overlayHeight;
}

// ---- the category pass ----

Routine CFBackendSimulator::LoadCategoriesFromBackend(std::vector<std::string> urls) {
    // The routine has its own copy of urls, which therefore stays valid across the waits below.
    categoryPassActive = true;
    // One slot per category, filled only with an answer that was accepted. KeepDocuments reads an
    // empty slot as "nothing new to write".
    freshDocuments.assign(static_cast<std::size_t>(std::max(CategoryCount(), 0)), std::nullopt);
    HttpClient* http = GetEngine().Get<HttpClient>();
    for (std::int32_t i = 0; i < CategoryCount(); ++i) {
        // NoteConnection may set this in the middle of the loop; the remaining categories then go
        // straight to their kept documents instead of waiting for a time-out each.
        if (!offline) {
            if (static_cast<std::size_t>(i) >= urls.size()) {
                Log::Info("there is no URL for filter category " + std::to_string(i));
            } else {
                std::shared_ptr<HttpRequest> request;
                if (http) {
                    request = http->Get(urls[i], {.timeoutSeconds = kCategoryTimeoutSeconds});
                }
                co_await request;
                NoteConnection(request);
                if (Failed(request)) {
                    Log::Info("filter category request failed: " + Why(request));
                } else if (CategoryWebRequestSucceded(i, request->Text())) {
                    freshDocuments[static_cast<std::size_t>(i)] = request->Text();
                    continue;
                }
            }
        }
        // Reached in four cases: no connection, no URL, a failed request, or an answer without a
        // usable list. The accepted answer above skips it with continue.
        if (!UseKeptDocument(i)) {
            Log::Info("filter category " + std::to_string(i) + " has no list to show");
        }
    }
    // Runs after the loop because a picture counts as gone only when none of the current lists
    // names it, and that needs all of them in place.
    KeepDocuments();
    // Cleared before DownloadFilters is called, which would otherwise take the pass for active and
    // postpone itself again. That call also stops all routines, so work that must still happen
    // here belongs before it.
    categoryPassActive = false;
    if (filterPassWanted) {
        filterPassWanted = false;
        DownloadFilters();
    }
}

bool CFBackendSimulator::CategoryWebRequestSucceded(std::int32_t catgoryid,
                                                    const std::string& text) {
    auto root = CameraFilterRoot::CreatFromJson(text);
    if (!root) {
        Log::Info("filter category " + std::to_string(catgoryid) +
                  ": the document is not readable JSON; the category has no list");
        return false;
    }
    // Null for an id outside 0 to 2: such a document stores nothing and the method returns false.
    // For a known id the list must be present, but it may be empty.
    FilterListPtr* own = ListOf(root->result, catgoryid);
    if (own && !*own) {
        Log::Info("filter category " + std::to_string(catgoryid) + ": the document has no \"" +
                  kCategoryKeys[catgoryid] + "\" list");
        return false;
    }
    CacheCategoryList(catgoryid, root->result);
    return own != nullptr;
}

std::string CFBackendSimulator::KeptDocumentPath(std::int32_t catgoryid) {
    // Guards the index into kCategoryKeys; UseKeptDocument takes the empty path as "no kept
    // document". Id 1 gives a file named t_shirts.json.
    if (catgoryid < 0 || catgoryid > 2) {
        return {};
    }
    return AppFolders::DataFolder() + "/" + kKeptDocumentsFolder + "/" + kCategoryKeys[catgoryid] +
           ".json";
}

bool CFBackendSimulator::UseKeptDocument(std::int32_t catgoryid) {
    const std::string path = KeptDocumentPath(catgoryid);
    if (path.empty() || !std::filesystem::exists(path)) {
        return false;
    }
    auto bytes = ReadWholeFile(path, kMaxKeptDocumentBytes);
    if (!bytes) {
        Log::Info("the kept filter category " + std::to_string(catgoryid) +
                  " could not be read: " + bytes.Error());
        return false;
    }
    // The view points into bytes, so bytes has to live until the parse is done.
    auto root = CameraFilterRoot::CreatFromJson(
        std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    FilterListPtr* own = root ? ListOf(root->result, catgoryid) : nullptr;
    if (!own || !*own) {
        Log::Info("the kept filter category " + std::to_string(catgoryid) + " has no list");
        return false;
    }
    Log::Info("filter category " + std::to_string(catgoryid) +
              " is shown as it was last loaded; it may be out of date");
    CacheCategoryList(catgoryid, root->result);
    // Set for the whole catalogue as soon as one category comes from disk; the note is shown at
    // the same moment.
    outdated = true;
    if (OutdatedNote) {
        OutdatedNote->SetActive(true);
    }
    return true;
}

void CFBackendSimulator::KeepDocuments() {
    // Works in two rounds: first the ids are gathered from the current lists and from the old
    // files, then the old files are overwritten. Writing earlier would lose the record of which
    // pictures the previous catalogue had.
    Ids current;
    Ids kept;
    for (std::int32_t c = 0; c < CategoryCount() && c < 3; ++c) {
        // Taken also for categories without a fresh document, so that pictures named by a list
        // still in use are not removed as gone.
        if (const FilterListPtr list = FetchCategoriesList(c)) {
            current.Add(*list);
        }
        if (!freshDocuments[static_cast<std::size_t>(c)]) {
            continue;  // its kept document, if any, is the one in use
        }
        const std::string path = KeptDocumentPath(c);
        // An old document that cannot be read or parsed adds no ids, so nothing is removed on its
        // account.
        if (auto bytes = ReadWholeFile(path, kMaxKeptDocumentBytes)) {
            auto root = CameraFilterRoot::CreatFromJson(
                std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
            if (FilterListPtr* own = root ? ListOf(root->result, c) : nullptr; own && *own) {
                kept.Add(**own);
            }
        }
    }
    // Only names built from ids the kept catalogue knew, and only those the current one lacks.
    const std::string cache = AppFolders::TemporaryCacheFolder();
    auto forget = [&](const std::set<std::string>& ids, const std::set<std::string>& stay,
                      const char* prefix) {
        for (const std::string& id : ids) {
            if (stay.count(id) || !KLOCameraFilterData::IsCacheableImageId(id)) {
                continue;
            }
            // The store is handed over only if the id has left the catalogue in both roles. If id
            // "7" is gone as an icon but still names an overlay, the file icon7 goes while the
            // shared key "7" must stay for image7.
            KeyValueStore* store = current.Has(id) ? nullptr : GetEngine().Get<KeyValueStore>();
            FilterCacheFiles(store, 0).Remove(id, cache + prefix + id);
            Log::Info("the filter picture \"" + Printable(id) +
                      "\" left the catalogue; its cache file goes");
        }
    };
    forget(kept.icons, current.icons, "icon");
    forget(kept.overlays, current.overlays, "image");
    for (std::int32_t c = 0; c < CategoryCount() && c < 3; ++c) {
        const auto& fresh = freshDocuments[static_cast<std::size_t>(c)];
        if (!fresh) {
            continue;
        }
        const std::string path = KeptDocumentPath(c);
        std::error_code error;
        // The error code is not looked at; a failure to keep the document is reported through the
        // status of the write that follows.
        std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
        if (const Status written = WriteWholeFile(path, *fresh); !written) {
            Log::Info("the filter category " + std::to_string(c) +
                      " could not be kept: " + written.message);
        }
    }
}

void CFBackendSimulator::CacheCategoryList(std::int32_t catgoryid,
                                           const KLOCameraFilterData::Result& requestresult) {
    if (!RequestsResult) {
        RequestsResult = std::make_shared<CameraFilterRoot>();
    }
    FilterListPtr* into = ListOf(RequestsResult->result, catgoryid);
    if (!into) {
        return;
    }
    // The list object itself: the strips show the very records that receive the images.
    *into = *ListOf(requestresult, catgoryid);
    if (*into) {
        // Becomes the maximum of the progress panel in DownloadFilters. The category pass stores a
        // list at most once per category, from the network or from disk, so no list is counted
        // twice.
        totalNumberOffilters += static_cast<std::int32_t>((*into)->size());
    }
}

FilterListPtr CFBackendSimulator::FetchCategoriesList(std::int32_t catgoryid) const {
    if (!RequestsResult) {
        return nullptr;
    }
    FilterListPtr* list = ListOf(RequestsResult->result, catgoryid);
    return list ? *list : nullptr;
}

// ---- the filter pass ----

void CFBackendSimulator::DownloadFilters() {
    // The filter pass starts once; later calls return here, also after it has ended.
    if (filterPassStarted) {
        return;
    }
    // Both tests matter. The flag is already cleared when the category pass calls this method as
    // its last step, and Running tells a pass that was stopped from one still at work.
    if (categoryPassActive && categoryPass.Running()) {
        // Cutting the category pass short would leave categories without a list.
        Log::Info("the filters are loaded once the category documents are in");
        filterPassWanted = true;
        return;
    }
    StopAllRoutines();
    stopped = false;
    filterPassStarted = true;
    if (progresssPanel) {
        progresssPanel->maxValue = totalNumberOffilters;
    }
    StartRoutine(LoadFiltersFromBackend());
}

std::shared_ptr<HttpRequest> CFBackendSimulator::RequestPicture(const Filter& filter, bool icon) {
    HttpClient* http = GetEngine().Get<HttpClient>();
    return http ? http->Get(icon ? filter.icon : filter.overlay_image) : nullptr;
}

bool CFBackendSimulator::IsCached(const std::string& id, const std::string& path) {
    if (path.empty()) {
        return false;
    }
    // Finishing the write also sets its key, which HasKey below needs to see. Without this, two
    // filters that share a picture would download it twice.
    if (cacheWriter && cacheWriter->Writes(path)) {
        cacheWriter->Finish();  // a filter before this one has the same picture
    }
    KeyValueStore* store = GetEngine().Get<KeyValueStore>();
    // The key is set after the file is complete, so a file without a key may be only partly
    // written and is not used.
    if (!store || !store->HasKey(id)) {
        return false;
    }
    std::error_code error;
    // The size is asked for only once the file is known to be a regular one. On failure file_size
    // returns a huge number rather than zero, which is why the error is tested again after it.
    const auto status = std::filesystem::status(path, error);
    if (error || !std::filesystem::is_regular_file(status) ||
        std::filesystem::file_size(path, error) == 0 || error) {
        // The platform may have cleared its cache folder while the keys remained.
        Log::Info("the cached image \"" + Printable(id) + "\" could not be loaded; downloading it");
        return false;
    }
    cacheFiles->Note(id, path);
    return true;
}

Routine CFBackendSimulator::LoadFiltersFromBackend() {
    filterPassRunning = true;
    int checked = 0;
    for (std::int32_t c = 0; c < CategoryCount(); ++c) {
        const FilterListPtr list = FetchCategoriesList(c);
        if (!list) {
            Log::Info("filter category " + std::to_string(c) + " has no list to show");
            // The strip is still initialised, with an empty list, so that it does not hold up the
            // progress panel as one that was never handed anything.
            HandToScroller(c, std::make_shared<FilterList>());
            continue;
        }
        // A copy of the pointers, so the loop does not depend on the shared list staying unchanged
        // while the routine waits. The filters themselves are the shared ones.
        const FilterList filters = *list;
        for (const FilterPtr& f : filters) {
            if (!f) {
                continue;
            }
            // Must come before the IsCached calls below, which work with the paths set here.
            CreateCachePath(*f);
            if (!ScrollSanp::IsFilterValid(f)) {
                LeaveOut(f, c, "it has no icon or overlay URL");
                AdvanceProgress();
                continue;
            }
            // Cached filters involve no network wait, so without this pause a fully cached
            // catalogue would be checked in a single frame. Filters without valid URLs are not
            // counted.
            if (++checked % kCachedFiltersPerFrame == 0) {
                co_await WaitNextFrame{};
            }
            bool usable = true;
            // The icon decides first: a filter whose icon cannot be had is left out without its
            // overlay being requested.
            if (!IsCached(f->icon_id, f->CachedIconPath)) {
                if (offline) {
                    LeaveOut(f, c, "its icon is not cached and there is no connection");
                    usable = false;
                } else {
                    std::shared_ptr<HttpRequest> request = RequestPicture(*f, true);
                    if (stopped) {
                        co_await WaitNextFrame{};  // a stopped pass ends here
                    }
                    co_await request;
                    NoteConnection(request);
                    // Comes before the icon is handled, because that starts a new cache write and
                    // the previous one has to be finished and keyed by then.
                    Settle();
                    usable = DownLoadImageTexture(request, f, true, FitSide(true, true),
                                                  FitSide(true, false));
                    if (!usable) {
                        LeaveOut(f, c, "its icon could not be had");
                    }
                }
            }
            if (!usable) {
                // Each path through the loop body counts a filter once. For one whose overlay is
                // downloaded, the step is taken in DecodeOverlay on failure or in
                // TakeDecodedOverlays otherwise.
                AdvanceProgress();
                continue;
            }
            if (IsCached(f->overlay_image_id, f->CachedImagePath)) {
                AdvanceProgress();
            } else if (offline) {
                LeaveOut(f, c, "its overlay is not cached and there is no connection");
                AdvanceProgress();
            } else {
                std::shared_ptr<HttpRequest> request = RequestPicture(*f, false);
                if (stopped) {
                    co_await WaitNextFrame{};
                }
                co_await request;
                NoteConnection(request);
                Settle();
                DecodeOverlay(request, f, c);
            }
        }
        // The last overlays of the category may still be decoding. Their failures have to be in
        // leftOut before HandToScroller filters the list, or the strip would get buttons for
        // filters without a picture.
        Settle();
        HandToScroller(c, list);
    }
    // The pass ends with every downloaded picture's file complete and keyed.
    cacheWriter->Finish();
    co_await WaitEndOfFrame{};
    // From here on ShowProgressOverLoadingPart returns early, so the panel hidden below is not
    // switched on again, and AdvanceProgress no longer counts.
    filterPassRunning = false;
    filterPassDone = true;
    if (progresssPanel) {
        progresssPanel->Object().SetActive(false);
    }
    cacheFiles->Trim();
    if (!AnythingToShow()) {
        Log::Info("no filter category has a filter to show");
        CategoryWebRequestFailed();
        co_return;
    }
    StartRoutine(RefetchWhenShown());
}

Routine CFBackendSimulator::RefetchWhenShown() {
    for (;;) {
        co_await WaitUntil{[this] { return !refetch.empty(); }};
        // The entry is copied out before pop_front destroys it. Each entry ends either with a
        // picture offered to the memory or with GiveUp.
        auto [filter, icon] = refetch.front();
        refetch.pop_front();
        if (offline || (icon ? filter->icon : filter->overlay_image).empty()) {
            pictures->GiveUp(filter, icon);
            continue;
        }
        std::shared_ptr<HttpRequest> request = RequestPicture(*filter, icon);
        co_await request;
        NoteConnection(request);
        if (!DownLoadImageTexture(request, filter, icon, FitSide(icon, true),
                                  FitSide(icon, false))) {
            pictures->GiveUp(filter, icon);
        }
        // One picture now and then: its file is complete and keyed before the next is asked.
        cacheWriter->Finish();
    }
}

void CFBackendSimulator::LeaveOut(const FilterPtr& filter, std::int32_t category,
                                  const std::string& why) {
    // Only marks the filter by its address; the removal from the list waits for HandToScroller,
    // when the whole category has been walked.
    leftOut.insert(filter.get());
    Log::Info("the filter \"" + Printable(filter->overlay_image_id) + "\" of category " +
              std::to_string(category) + " is left out: " + why);
}

void CFBackendSimulator::CreateCachePath(Filter& filter) {
    const std::string cache = AppFolders::TemporaryCacheFolder();
    // Cleared first, so that an id refused below leaves an empty path, which IsCached and
    // ImageWebrequestSucceded take as "not cached". Id "42" gives icon42 and image42, so one id
    // can serve both kinds.
    filter.CachedIconPath.clear();
    filter.CachedImagePath.clear();
    if (KLOCameraFilterData::IsCacheableImageId(filter.icon_id)) {
        filter.CachedIconPath = cache + "icon" + filter.icon_id;
    } else {
        Log::Info("the icon id \"" + Printable(filter.icon_id) +
                  "\" cannot name a cache file; the icon is not cached");
    }
    if (KLOCameraFilterData::IsCacheableImageId(filter.overlay_image_id)) {
        filter.CachedImagePath = cache + "image" + filter.overlay_image_id;
    } else {
        Log::Info("the overlay id \"" + Printable(filter.overlay_image_id) +
                  "\" cannot name a cache file; the overlay is not cached");
    }
}

bool CFBackendSimulator::DownLoadImageTexture(const std::shared_ptr<HttpRequest>& uwr,
                                              const FilterPtr& filterobject, bool isicon,
                                              int fitWidth, int fitHeight) {
    if (Failed(uwr)) {
        Log::Info("filter image request failed: " + Why(uwr));
        return false;
    }
    if (!uwr->IsDone()) {
        return false;
    }
    // Decodes on the calling thread, unlike DecodeOverlay. The filter pass uses it for icons,
    // RefetchWhenShown for both kinds.
    Result<TexturePtr> picture =
        DecodeDownloadedPicture(uwr->Url(), uwr->Text(), fitWidth, fitHeight);
    if (!picture.Ok()) {
        Log::Info("filter image request failed: " + uwr->Url() +
                  ": picture not usable: " + picture.Error());
        return false;
    }
    // An icon is not a step of its own, since progress is counted per filter.
    if (!isicon) {
        AdvanceProgress();
    }
    ImageWebrequestSucceded(std::move(picture).Value(), filterobject, isicon, uwr->Text());
    return true;
}

void CFBackendSimulator::DecodeOverlay(const std::shared_ptr<HttpRequest>& request,
                                       const FilterPtr& filter, std::int32_t category) {
    if (Failed(request) || !request->IsDone()) {
        Log::Info("filter image request failed: " + Why(request));
        LeaveOut(filter, category, "its overlay could not be had");
        AdvanceProgress();
        return;
    }
    OverlayDecode decode;
    decode.filter = filter;
    decode.category = category;
    decode.url = request->Url();
    // The bytes are shared between the task, which reads them, and the queue entry, which later
    // passes them on to the cache file.
    decode.bytes = std::make_shared<std::string>(request->Text());
    // The sizes are worked out here, before the task starts, so the task needs neither this object
    // nor the engine; it holds its own copy of the URL and a share of the bytes.
    decode.picture = std::async(
        std::launch::async, [url = decode.url, bytes = decode.bytes, width = FitSide(false, true),
                             height = FitSide(false, false)] {
            return DecodeDownloadedPicture(url, *bytes, width, height);
        });
    // The destructor of a future from std::async waits for its task. Keeping the entry in the
    // queue lets the pass go on to the next filter while the overlay decodes.
    decoding.push_back(std::move(decode));
}

// At each answer: the work begun during the request before it is finished by now on a real
// network, so waiting for it costs nothing there; it is taken at the same point of the pass
// however fast the answers come, and a complete file is keyed before the next write begins.
void CFBackendSimulator::Settle() {
    cacheWriter->Finish();
    TakeDecodedOverlays();
}

void CFBackendSimulator::TakeDecodedOverlays() {
    while (!decoding.empty()) {
        OverlayDecode decode = std::move(decoding.front());
        decoding.pop_front();
        // Waits if the decoding is not finished. Entries are taken in the order in which they were
        // queued.
        Result<TexturePtr> picture = decode.picture.get();
        AdvanceProgress();
        if (!picture.Ok()) {
            Log::Info("filter image request failed: " + decode.url +
                      ": picture not usable: " + picture.Error());
            LeaveOut(decode.filter, decode.category, "its overlay could not be had");
            continue;
        }
        // The bytes can be moved out without a copy: get has returned, so the task no longer reads
        // them.
        ImageWebrequestSucceded(std::move(picture).Value(), decode.filter, false,
                                std::move(*decode.bytes));
    }
}

void CFBackendSimulator::ImageWebrequestSucceded(TexturePtr texture, const FilterPtr& filterobject,
                                                 bool isicon, std::string downloaded) {
    if (!filterobject || !texture) {
        return;
    }
    // References into the filter; the callback below captures copies of both strings, because it
    // runs after this method may have returned.
    const std::string& path = isicon ? filterobject->CachedIconPath : filterobject->CachedImagePath;
    const std::string& id = isicon ? filterobject->icon_id : filterobject->overlay_image_id;
    // A picture whose id cannot serve as both file name and key is still shown, just not cached.
    if (!path.empty() && cacheWriter && KeyValueStore::IsValidKey(id)) {
        // The bytes as they came: decoding checked them, and a re-encoded PNG would cost more
        // than the request. The key follows the complete file, on this thread.
        cacheWriter->Write(path, std::move(downloaded), [this, path, id](const Status& written) {
            KeyValueStore* store = GetEngine().Get<KeyValueStore>();
            // A failed write sets no key, so IsCached answers false for this picture next time and
            // it is downloaded again.
            if (!written || !store) {
                Log::Info("image not cached: " +
                          (written ? "no key-value store for \"" + id + "\"" : written.message));
                return;
            }
            store->SetInt(id, 1);
            cacheFiles->Note(id, path);
            cacheFiles->Trim(path);
        });
    }
    // Held only as long as the picture memory's share allows; later it is read from its file.
    if (pictures) {
        pictures->Offer(filterobject, isicon, std::move(texture));
    } else {
        (isicon ? filterobject->FilterIcon : filterobject->FilterImage) = std::move(texture);
    }
}

void CFBackendSimulator::CategoryWebRequestFailed() {
    StopAllRoutines();
    // Tells a filter pass that is still between its steps to stop at its next wait, as
    // StopAllRoutines is called here from within that pass.
    stopped = true;
    categoryPassActive = false;
    filterPassWanted = false;
    if (auto* panel = GetEngine().FindFirst<ErrorMessagePanel>()) {
        panel->SomethingWentWrong.Invoke();
    } else {
        Log::Info("the filter catalogue failed and there is no error panel");
    }
}

void CFBackendSimulator::NoteConnection(const std::shared_ptr<HttpRequest>& request) {
    // A null request counts as a connection error. Only errors in a row add up: an error, then an
    // answer of another kind, then an error leave the count at 1.
    if (request && request->Outcome() != HttpOutcome::ConnectionError) {
        connectionErrors = 0;
        return;
    }
    // Without a connection every further request would fail too, each after its time-out.
    if (++connectionErrors == kOfflineAfterConnectionErrors) {
        offline = true;
        Log::Info("the filter catalogue has no connection: nothing more is requested");
    }
}

void CFBackendSimulator::AdvanceProgress() {
    // Once per filter of the pass; a picture downloaded again later does not count.
    if (progresssPanel && filterPassRunning) {
        progresssPanel->UpdateProgressBar.Invoke();
    }
}

void CFBackendSimulator::HandToScroller(std::int32_t category, const FilterListPtr& list) {
    // The list object itself stays shared with the catalogue: the filters left out leave both.
    if (list && !leftOut.empty()) {
        // Null entries are kept; only filters marked by LeaveOut are erased.
        std::erase_if(*list, [this](const FilterPtr& f) { return f && leftOut.count(f.get()); });
    }
    if (static_cast<std::size_t>(category) < CategoryScroller.size() &&
        CategoryScroller[category]) {
        ScrollSanp& strip = *CategoryScroller[category];
        // The buttons are collected after this call, once the strip has been given its filters.
        // The map lets ShowPicture find the button of a filter whose picture changes.
        strip.InitializeCategory(list);
        for (const Ref<FilterSnapButton>& button : strip.captureButtons) {
            if (button && button->thisFilter) {
                buttons[button->thisFilter.get()] = button;
            }
        }
    } else {
        Log::Info("filter category " + std::to_string(category) + " has no strip");
    }
}

// ---- every frame: the progress over what still loads, the pictures about to be shown ----

void CFBackendSimulator::ShowProgressOverLoadingPart() {
    if (!filterPassStarted || !filterPassRunning || !progresssPanel) {
        return;
    }
    // The category on screen is the strip whose object is active; the panel covers the strips.
    bool shown = false;
    bool loading = false;
    for (const Ref<ScrollSanp>& strip : CategoryScroller) {
        if (strip && strip->Object().ActiveInHierarchy()) {
            shown = true;
            loading = loading || !strip->buttonsReady;
        }
    }
    // With no active strip the panel counts as loading too. It is hidden during the pass only when
    // each active strip has its buttons ready.
    loading = loading || !shown;
    SceneObject& panel = progresssPanel->Object();
    if (panel.ActiveSelf() != loading) {
        panel.SetActive(loading);
    }
}

void CFBackendSimulator::WantPictures() {
    if (!pictures) {
        return;
    }
    std::vector<ScrollSanp*> shown;
    for (const Ref<ScrollSanp>& ref : CategoryScroller) {
        ScrollSanp* strip = ref.Get();
        // The test for an empty strip also protects filterAt below, which divides by the number of
        // buttons.
        if (strip && strip->buttonsReady && !strip->captureButtons.empty() &&
            strip->Object().ActiveInHierarchy()) {
            shown.push_back(strip);
        }
    }
    auto filterAt = [](const ScrollSanp& strip, std::int32_t i) -> FilterPtr {
        const auto count = static_cast<std::int32_t>(strip.captureButtons.size());
        // Wraps round in both directions; the remainder of a negative number is negative in C++,
        // hence the added count. With 5 buttons, -1 becomes 4 and 5 becomes 0.
        const Ref<FilterSnapButton>& button = strip.captureButtons[((i % count) + count) % count];
        return button ? button->thisFilter : nullptr;
    };
    // Most wanted first: what is selected, then its neighbours either side, then the icons in
    // the strip's window and one button beyond it on each side.
    for (ScrollSanp* strip : shown) {
        pictures->Want(filterAt(*strip, strip->idOfRectWithMinDistance), false);
        pictures->Want(filterAt(*strip, strip->idOfRectWithMinDistance), true);
    }
    for (ScrollSanp* strip : shown) {
        pictures->Want(filterAt(*strip, strip->idOfRectWithMinDistance + 1), false);
        pictures->Want(filterAt(*strip, strip->idOfRectWithMinDistance - 1), false);
    }
    for (ScrollSanp* strip : shown) {
        const float margin = static_cast<float>(strip->RectDistance);
        // The two vectors may differ in length, so the loop keeps to the shorter one.
        const std::size_t count =
            std::min(strip->captureButtons.size(), strip->rectDistancesRepos.size());
        for (std::size_t i = 0; i < count; ++i) {
            const float d = strip->rectDistancesRepos[i];
            // The window runs from rangeRight up to rangeLeft. With -300, 300 and a RectDistance
            // of 100, distances from -400 to 400 qualify.
            if (strip->rangeRight - margin <= d && d <= strip->rangeLeft + margin) {
                pictures->Want(filterAt(*strip, static_cast<std::int32_t>(i)), true);
            }
        }
    }
    // Comes last, when all wishes of this frame have been made in their order of importance.
    pictures->Step();
}

void CFBackendSimulator::ShowPicture(const FilterPtr& filter, bool icon) {
    const auto it = buttons.find(filter.get());
    // A filter without a strip button has nowhere to show its picture, so the change is ignored.
    if (it == buttons.end() || !it->second) {
        return;
    }
    it->second->AssignTextureToRawImage(icon ? filter->FilterIcon : filter->FilterImage, icon);
}

bool CFBackendSimulator::AnythingToShow() const {
    for (const Ref<ScrollSanp>& strip : CategoryScroller) {
        // Judges by the buttons and not by the lists, so a list that was emptied or has no strip
        // does not count as something to show.
        if (strip && !strip->captureButtons.empty()) {
            return true;
        }
    }
    return false;
}
