// The filter-category reader on any bytes: never a crash, no null filters, and every image id
// that passes the cache check names a file beside the cache folder, never anywhere else.
#include <filesystem>
#include <string>

#include "FuzzSupport.h"
#include "camerafilters/ImageCachingJob.h"
#include "camerafilters/KLOCameraFilterData.h"

namespace {

const std::filesystem::path kCacheText = "/run/klo/cache";

void CheckId(const std::string& id, const char* kind) {
    if (!KLOCameraFilterData::IsCacheableImageId(id)) {
        return;
    }
    // The cache file is the folder text with the kind and the id appended, no separator.
    const std::filesystem::path file =
        std::filesystem::path(kCacheText.string() + kind + id).lexically_normal();
    KLO_FUZZ_CHECK(file.parent_path() == kCacheText.parent_path());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto root = KLOCameraFilterData::CameraFilterRoot::CreatFromJson(AsText(data, size));
    if (!root) {
        return 0;
    }
    const auto& result = root->result;
    for (const auto* list : {&result.trophy, &result.t_shirts, &result.super_star}) {
        if (!*list) {
            continue;
        }
        for (const KLOCameraFilterData::FilterPtr& filter : **list) {
            KLO_FUZZ_CHECK(filter != nullptr);
            KLO_FUZZ_CHECK(filter->CachedIconPath.empty() && filter->CachedImagePath.empty());
            CheckId(filter->icon_id, "icon");
            CheckId(filter->overlay_image_id, "image");
        }
    }
    return 0;
}
