// The filter catalogue of the camera-filter scene. Before its first frame it requests the
// category documents one after another (the category pass); the progress panel then starts the
// filter pass, which takes every filter's icon and overlay from the on-device cache or
// downloads it (and caches it), hands each complete category to its strip and hides the panel.
//
// Cache layout: the icon of a filter is the file <cache folder text>"icon"<icon_id>, its
// overlay <cache folder text>"image"<overlay_image_id> (no separator: the files lie beside the
// cache folder), each a PNG marked by the key-value entry <id> = 1. An id that could leave
// that place or name something else (see IsCacheableImageId) is never used as a file name or
// key: its image is downloaded and shown every time, and not cached.
//
// A failed request stops the catalogue and raises the scene's error panel.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "camerafilters/CFProgressPanel.h"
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

    static constexpr double kCategoryTimeoutSeconds = 3;

    Routine LoadCategoriesFromBackend(std::vector<std::string> urls);
    void CategoryWebRequestSucceded(std::int32_t catgoryid, const std::string& text);
    void CacheCategoryList(std::int32_t catgoryid,
                           const KLOCameraFilterData::Result& requestresult);
    KLOCameraFilterData::FilterListPtr FetchCategoriesList(std::int32_t catgoryid) const;
    // Starts the filter pass; called before the category pass has finished, it waits for it,
    // and after the category pass failed it does nothing.
    void DownloadFilters();
    Routine LoadFiltersFromBackend();
    void CreateCachePath(KLOCameraFilterData::Filter& filter);
    // A fit side of 0 leaves that side unbounded.
    void DownLoadImageTexture(const std::shared_ptr<HttpRequest>& uwr,
                              KLOCameraFilterData::Filter& filterobject, bool isicon, int fitWidth,
                              int fitHeight);
    void ImageWebrequestSucceded(TexturePtr texture, KLOCameraFilterData::Filter& filterobject,
                                 bool isicon);
    void CategoryWebRequestFailed();

protected:
    void OnFirstFrame() override;

private:
    std::int32_t CategoryCount() const;
    // The cached image, or null when it has no key or its file cannot be read.
    TexturePtr LoadCached(const std::string& id, const std::string& path) const;
    void AdvanceProgress();
    void HandToScroller(std::int32_t category, const KLOCameraFilterData::FilterListPtr& list);

    RoutineHandle categoryPass;
    bool categoryPassActive = false;
    bool filterPassWanted = false;
    // Set by the failure path: a stopped pass must not go on to wait for a further request.
    bool stopped = false;
    // A catalogue whose documents did not arrive stays stopped: the error panel is up for good.
    bool categoryPassFailed = false;
};
