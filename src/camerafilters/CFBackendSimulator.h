// The filter catalogue of the camera-filter scene. Before its first frame it requests the
// category documents one after another (the category pass); the progress panel then starts the
// filter pass, which takes every filter's icon and overlay from the on-device cache or
// downloads it (and caches it), hands each complete category to its strip and hides the panel.
//
// Cache layout: the icon of a filter is the file <cache folder text>"icon"<icon_id>, its
// overlay <cache folder text>"image"<overlay_image_id> (no separator: the files lie beside the
// cache folder), each the picture's bytes as they were downloaded (a PNG or a JPEG, decoded
// when shown), marked by the key-value entry <id> = 1 once the file is complete. An id that could
// leave that place or name something else (see IsCacheableImageId) is never used as a file name or
// key: its image is downloaded and shown every time, and not cached.
//
// What holds up when the catalogue is large or the network is not there:
//  - a downloaded picture is decoded once, to know that it is usable, and its bytes are
//    written as they came on a thread of their own (FilterCacheWriter); an overlay is decoded
//    on a thread of its own too, while the next request is under way; both are taken when
//    the next answer comes, and a category is handed to its strip once its overlays are all
//    in; the requests themselves stay one after another, in the catalogue's order;
//  - pictures stay files: only those about to be shown (the selected filter and its
//    neighbours, the icons in the strip's window) are decoded, a few per frame, within a share
//    of the picture memory (FilterPictures);
//  - a picture that cannot be had (a failed request, bytes that are no usable picture) costs
//    only its filter, which is left out of its category with a log line; the error panel comes
//    up only when no category has a filter to show;
//  - the last category documents that were read whole are kept in the app's data folder; a
//    category whose request fails is shown from its kept document, with OutdatedNote shown;
//    after a connection error nothing more is requested and pictures not cached are left out;
//  - a category is usable as soon as its filters are in: the progress panel shows only while
//    the category on screen is still loading; cached filters are checked a few per frame;
//  - the cache files stay within CacheBytesLimit (FilterCacheFiles), and the files and keys
//    of filters gone from the catalogue go.
#pragma once

#include <cstdint>
#include <deque>
#include <future>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "camerafilters/CFProgressPanel.h"
#include "camerafilters/FilterCacheFiles.h"
#include "camerafilters/FilterCacheWriter.h"
#include "camerafilters/FilterPictures.h"
#include "camerafilters/KLOCameraFilterData.h"
#include "camerafilters/ScrollSanp.h"
#include "platform/net/HttpRequest.h"

class CFBackendSimulator final : public Component {
public:
    std::vector<std::string> TestingCategoriesLinks;
    std::vector<std::string> LiveCategoriesLinks;
    RefList<ScrollSanp> CategoryScroller;
    bool LiveEnvironment = false;
    std::shared_ptr<KLOCameraFilterData::CameraFilterRoot> RequestsResult;
    std::int32_t totalNumberOffilters = 0;
    Ref<CFProgressPanel> progresssPanel;
    // Scene-configured: shown while a category comes from its kept document.
    Ref<SceneObject> OutdatedNote;
    // The most the cache files of the catalogue may take on the disk.
    std::uint64_t CacheBytesLimit = std::uint64_t{256} << 20;
    // The most decoded pictures the catalogue holds at once: a share of the picture memory.
    std::size_t PictureBytesLimit = PictureMemory::kDefaultBudget / 2;

    static constexpr double kCategoryTimeoutSeconds = 3;
    // Cached filters checked in one frame, so that a large catalogue starts without a long one.
    static constexpr int kCachedFiltersPerFrame = 40;
    // Connection errors in a row after which the catalogue counts as offline.
    static constexpr int kOfflineAfterConnectionErrors = 2;
    static constexpr std::size_t kMaxKeptDocumentBytes = std::size_t{32} << 20;
    static constexpr const char* kKeptDocumentsFolder = "filter-catalogue";

    Routine LoadCategoriesFromBackend(std::vector<std::string> urls);
    // True when the body held the category's own list.
    bool CategoryWebRequestSucceded(std::int32_t catgoryid, const std::string& text);
    void CacheCategoryList(std::int32_t catgoryid,
                           const KLOCameraFilterData::Result& requestresult);
    KLOCameraFilterData::FilterListPtr FetchCategoriesList(std::int32_t catgoryid) const;
    // Starts the filter pass; called before the category pass has finished, it waits for it,
    // and after the category pass failed it does nothing.
    void DownloadFilters();
    Routine LoadFiltersFromBackend();
    void CreateCachePath(KLOCameraFilterData::Filter& filter);
    // True when the picture was usable (and is cached); a fit side of 0 leaves that side
    // unbounded.
    bool DownLoadImageTexture(const std::shared_ptr<HttpRequest>& uwr,
                              const KLOCameraFilterData::FilterPtr& filterobject, bool isicon,
                              int fitWidth, int fitHeight);
    // `downloaded`: the picture's bytes as they came, for its cache file.
    void ImageWebrequestSucceded(TexturePtr texture,
                                 const KLOCameraFilterData::FilterPtr& filterobject, bool isicon,
                                 std::string downloaded);
    void CategoryWebRequestFailed();

    // The catalogue's decoded pictures (null before the first frame).
    FilterPictures* Pictures() const { return pictures.get(); }
    const FilterCacheFiles* CacheFiles() const { return cacheFiles.get(); }
    bool FilterPassRunning() const { return filterPassRunning; }
    bool FilterPassDone() const { return filterPassDone; }
    // Whether a category came from its kept document in this run.
    bool ShowsKeptCatalogue() const { return outdated; }
    static std::string KeptDocumentPath(std::int32_t catgoryid);

protected:
    void OnFirstFrame() override;
    void OnFrame() override;
    void OnDestroy() override;

private:
    std::int32_t CategoryCount() const;
    // Whether the picture has its key and a file to decode, counting the file in the cache.
    bool IsCached(const std::string& id, const std::string& path);
    // The request for one picture, or null (with the reason logged) when none can be made.
    std::shared_ptr<HttpRequest> RequestPicture(const KLOCameraFilterData::Filter& filter,
                                                bool icon);
    // Decodes the overlay's bytes on a thread of its own; TakeDecodedOverlays takes the result.
    void DecodeOverlay(const std::shared_ptr<HttpRequest>& request,
                       const KLOCameraFilterData::FilterPtr& filter, std::int32_t category);
    // Takes every decode begun (their filters cached and offered, or left out), waiting for
    // those not finished.
    void TakeDecodedOverlays();
    // Finishes the cache writes and the decodes begun before the last answer came.
    void Settle();
    // Taken from the refetch queue: a picture shown again whose file went.
    Routine RefetchWhenShown();
    void LeaveOut(const KLOCameraFilterData::FilterPtr& filter, std::int32_t category,
                  const std::string& why);
    void NoteConnection(const std::shared_ptr<HttpRequest>& request);
    void AdvanceProgress();
    void HandToScroller(std::int32_t category, const KLOCameraFilterData::FilterListPtr& list);
    bool UseKeptDocument(std::int32_t catgoryid);
    // After the category pass: keeps the documents read whole and removes the cache files and
    // keys of the filters the kept catalogue had and the current one has not.
    void KeepDocuments();
    void WantPictures();
    void ShowProgressOverLoadingPart();
    bool AnythingToShow() const;
    void ShowPicture(const KLOCameraFilterData::FilterPtr& filter, bool icon);
    int FitSide(bool icon, bool width) const;

    RoutineHandle categoryPass;
    bool categoryPassActive = false;
    bool filterPassWanted = false;
    bool filterPassStarted = false;
    bool filterPassRunning = false;
    bool filterPassDone = false;
    // Set by the failure path: a stopped pass must not go on to wait for a further request.
    bool stopped = false;
    // Connection errors in a row: nothing more is requested in this run.
    bool offline = false;
    int connectionErrors = 0;
    bool outdated = false;
    std::vector<std::optional<std::string>> freshDocuments;  // by category, read whole
    std::set<const KLOCameraFilterData::Filter*> leftOut;
    std::shared_ptr<FilterPictures> pictures;  // made anew before the first frame
    std::shared_ptr<FilterCacheFiles> cacheFiles;
    // Shared, as the pictures are, so that the component stays copyable (scene clones).
    std::shared_ptr<FilterCacheWriter> cacheWriter;
    struct OverlayDecode {
        KLOCameraFilterData::FilterPtr filter;
        std::int32_t category = 0;
        std::string url;
        std::shared_ptr<std::string> bytes;
        std::shared_future<platform::Result<TexturePtr>> picture;
    };
    std::deque<OverlayDecode> decoding;  // oldest first
    std::unordered_map<const KLOCameraFilterData::Filter*, Ref<FilterSnapButton>> buttons;
    // Pictures to download again when shown: their files went past the cache's limit or spoiled.
    std::deque<std::pair<KLOCameraFilterData::FilterPtr, bool>> refetch;
};
