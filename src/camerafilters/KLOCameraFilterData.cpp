/*
 * Fills a fresh root from the JSON text and hands it out only when the read succeeds, so a caller
 * gets null, not a half-filled root.
 */
#include "camerafilters/KLOCameraFilterData.h"

#include "platform/data/Json.h"
#include "platform/engine/Log.h"

using platform::Status;

namespace KLOCameraFilterData {

std::shared_ptr<CameraFilterRoot> CameraFilterRoot::CreatFromJson(std::string_view jsonstring) {
    auto root = std::make_shared<CameraFilterRoot>();
    if (const Status read = ReadJson(jsonstring, *root); !read) {
        Log::Info("the filter category document could not be read: " + read.message);
        return nullptr;
    }
    return root;
}

}  // namespace KLOCameraFilterData
