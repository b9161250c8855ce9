#include "camerafilters/CFBackendSimulator.h"

#include "camerafilters/ImageCachingJob.h"
#include "capture/Texture2Image.h"
#include "platform/data/Files.h"
#include "platform/data/KeyValueStore.h"
#include "platform/devices/Gallery.h"
#include "platform/engine/Log.h"
#include "platform/net/HttpClient.h"
#include "platform/render/DownloadedPicture.h"
#include "shell/ErrorMessagePanel.h"

using platform::HttpOutcome;
using platform::Result;

using KLOCameraFilterData::CameraFilterRoot;
using KLOCameraFilterData::Filter;
using KLOCameraFilterData::FilterList;
using KLOCameraFilterData::FilterListPtr;
using KLOCameraFilterData::FilterPtr;

namespace {

const char* const kCategoryKeys[] = {"trophy", "t_shirts", "super_star"};

// The list field of a category id, or null for an id without one.
template <class R>
auto ListOf(R& result, std::int32_t id) -> decltype(&result.trophy) {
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
    std::string out;
    for (char c : id.substr(0, 64)) {
        const auto u = static_cast<unsigned char>(c);
        out += u < 0x20 || u == 0x7f ? '?' : c;
    }
    return id.size() > 64 ? out + "..." : out;
}

bool Failed(const std::shared_ptr<HttpRequest>& request) {
    // An error status and a refused answer fail as much as a lost connection.
    return !request || (request->IsDone() && request->Outcome() != HttpOutcome::Success);
}

std::string Why(const std::shared_ptr<HttpRequest>& request) {
    if (!request) {
        return "no HTTP client";
    }
    return request->Url() + ": " + request->Error();
}

}  // namespace

void CFBackendSimulator::OnFirstFrame() {
    RequestsResult = std::make_shared<CameraFilterRoot>();
    const std::vector<std::string>& urls =
        LiveEnvironment ? LiveCategoriesLinks : TestingCategoriesLinks;
    categoryPass = StartRoutine(LoadCategoriesFromBackend(urls));
}

std::int32_t CFBackendSimulator::CategoryCount() const {
    return static_cast<std::int32_t>(TestingCategoriesLinks.size());
}

// ---- the category pass ----

Routine CFBackendSimulator::LoadCategoriesFromBackend(std::vector<std::string> urls) {
    categoryPassActive = true;
    HttpClient* http = GetEngine().Get<HttpClient>();
    for (std::int32_t i = 0; i < CategoryCount(); ++i) {
        if (static_cast<std::size_t>(i) >= urls.size()) {
            Log::Info("there is no URL for filter category " + std::to_string(i));
            categoryPassFailed = true;
            CategoryWebRequestFailed();
            co_return;
        }
        std::shared_ptr<HttpRequest> request;
        if (http) {
            request = http->Get(urls[i], {.timeoutSeconds = kCategoryTimeoutSeconds});
        }
        co_await request;
        if (Failed(request)) {
            Log::Info("filter category request failed: " + Why(request));
            categoryPassFailed = true;
            CategoryWebRequestFailed();
            co_return;
        }
        CategoryWebRequestSucceded(i, request->Text());
    }
    categoryPassActive = false;
    if (filterPassWanted) {
        filterPassWanted = false;
        DownloadFilters();
    }
}

void CFBackendSimulator::CategoryWebRequestSucceded(std::int32_t catgoryid,
                                                    const std::string& text) {
    auto root = CameraFilterRoot::CreatFromJson(text);
    if (!root) {
        Log::Info("filter category " + std::to_string(catgoryid) +
                  ": the document is not readable JSON; the category has no list");
        return;
    }
    FilterListPtr* own = ListOf(root->result, catgoryid);
    if (own && !*own) {
        Log::Info("filter category " + std::to_string(catgoryid) + ": the document has no \"" +
                  kCategoryKeys[catgoryid] + "\" list");
    }
    CacheCategoryList(catgoryid, root->result);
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
    if (categoryPassFailed) {
        Log::Info("the filters are not loaded: the category documents did not arrive");
        return;
    }
    if (categoryPassActive && categoryPass.Running()) {
        // Cutting the category pass short would leave categories without a list.
        Log::Info("the filters are loaded once the category documents are in");
        filterPassWanted = true;
        return;
    }
    StopAllRoutines();
    stopped = false;
    if (progresssPanel) {
        progresssPanel->maxValue = totalNumberOffilters;
    }
    StartRoutine(LoadFiltersFromBackend());
}

Routine CFBackendSimulator::LoadFiltersFromBackend() {
    HttpClient* http = GetEngine().Get<HttpClient>();
    for (std::int32_t c = 0; c < CategoryCount(); ++c) {
        const FilterListPtr list = FetchCategoriesList(c);
        if (!list) {
            Log::Info("filter category " + std::to_string(c) + " has no list to show");
            HandToScroller(c, std::make_shared<FilterList>());
            continue;
        }
        const FilterList filters = *list;
        for (const FilterPtr& f : filters) {
            if (!f) {
                continue;
            }
            CreateCachePath(*f);
            if (!ScrollSanp::IsFilterValid(f)) {
                // Its strip leaves it out; a request for an empty URL would only end the pass.
                Log::Info("a filter of category " + std::to_string(c) +
                          " without an icon or overlay URL is left out");
                AdvanceProgress();
                continue;
            }
            if (TexturePtr icon = LoadCached(f->icon_id, f->CachedIconPath)) {
                f->FilterIcon = std::move(icon);
            } else {
                std::shared_ptr<HttpRequest> request = http ? http->Get(f->icon) : nullptr;
                if (stopped) {
                    co_await WaitNextFrame{};  // a stopped pass ends here
                }
                co_await request;
                DownLoadImageTexture(request, *f, true, 0, 0);
            }
            if (TexturePtr overlay = LoadCached(f->overlay_image_id, f->CachedImagePath)) {
                AdvanceProgress();
                f->FilterImage = std::move(overlay);
            } else {
                // An overlay is shown at most as large as the screen.
                std::shared_ptr<HttpRequest> request = http ? http->Get(f->overlay_image) : nullptr;
                if (stopped) {
                    co_await WaitNextFrame{};
                }
                co_await request;
                DownLoadImageTexture(request, *f, false, GetEngine().ScreenWidth(),
                                     GetEngine().ScreenHeight());
            }
        }
        HandToScroller(c, list);
    }
    co_await WaitEndOfFrame{};
    if (progresssPanel) {
        progresssPanel->Object().SetActive(false);
    }
}

void CFBackendSimulator::CreateCachePath(Filter& filter) {
    const std::string cache = AppFolders::TemporaryCacheFolder();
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

TexturePtr CFBackendSimulator::LoadCached(const std::string& id, const std::string& path) const {
    if (path.empty()) {
        return nullptr;
    }
    KeyValueStore* store = GetEngine().Get<KeyValueStore>();
    if (!store || !store->HasKey(id)) {
        return nullptr;
    }
    Gallery* gallery = GetEngine().Get<Gallery>();
    ImageLoadOptions options;
    options.maxSize = -1;
    options.generateMipmaps = true;
    options.markTextureNonReadable = true;
    options.linearColorSpace = false;
    TexturePtr texture = gallery ? gallery->LoadImageAtPath(path, options) : nullptr;
    if (!texture) {
        // The platform may have cleared its cache folder while the keys remained.
        Log::Info("the cached image \"" + Printable(id) + "\" could not be loaded; downloading it");
    }
    return texture;
}

void CFBackendSimulator::DownLoadImageTexture(const std::shared_ptr<HttpRequest>& uwr,
                                              Filter& filterobject, bool isicon, int fitWidth,
                                              int fitHeight) {
    if (Failed(uwr)) {
        Log::Info("filter image request failed: " + Why(uwr));
        CategoryWebRequestFailed();
        return;
    }
    if (!uwr->IsDone()) {
        return;
    }
    // A picture that cannot be decoded fails its category like a failed request.
    Result<TexturePtr> picture =
        DecodeDownloadedPicture(uwr->Url(), uwr->Text(), fitWidth, fitHeight);
    if (!picture.Ok()) {
        Log::Info("filter image request failed: " + uwr->Url() +
                  ": picture not usable: " + picture.Error());
        CategoryWebRequestFailed();
        return;
    }
    if (!isicon) {
        AdvanceProgress();
    }
    ImageWebrequestSucceded(std::move(picture).Value(), filterobject, isicon);
}

void CFBackendSimulator::ImageWebrequestSucceded(TexturePtr texture, Filter& filterobject,
                                                 bool isicon) {
    if (isicon) {
        filterobject.FilterIcon = texture;
        if (texture && !filterobject.CachedIconPath.empty()) {
            Texture2Image::CacheTextureAsPngImage(texture, filterobject.CachedIconPath,
                                                  filterobject.icon_id);
        }
        return;
    }
    filterobject.FilterImage = texture;
    if (texture && !filterobject.CachedImagePath.empty()) {
        Texture2Image::CacheTextureAsPngImage(texture, filterobject.CachedImagePath,
                                              filterobject.overlay_image_id);
    }
}

void CFBackendSimulator::CategoryWebRequestFailed() {
    StopAllRoutines();
    stopped = true;
    categoryPassActive = false;
    filterPassWanted = false;
    if (auto* panel = GetEngine().FindFirst<ErrorMessagePanel>()) {
        panel->SomethingWentWrong.Invoke();
    } else {
        Log::Info("the filter catalogue failed and there is no error panel");
    }
}

void CFBackendSimulator::AdvanceProgress() {
    if (progresssPanel) {
        progresssPanel->UpdateProgressBar.Invoke();
    }
}

void CFBackendSimulator::HandToScroller(std::int32_t category, const FilterListPtr& list) {
    if (static_cast<std::size_t>(category) < CategoryScroller.size() &&
        CategoryScroller[category]) {
        CategoryScroller[category]->InitializeCategory(list);
    } else {
        Log::Info("filter category " + std::to_string(category) + " has no strip");
    }
}
