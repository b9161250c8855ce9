#include "camerafilters/KLOCameraFilterData.h"

#include "platform/data/Json.h"

namespace KLOCameraFilterData {

std::shared_ptr<CameraFilterRoot> CameraFilterRoot::CreatFromJson(std::string_view jsonstring) {
    auto root = std::make_shared<CameraFilterRoot>();
    if (!ReadJson(jsonstring, *root)) {
        return nullptr;
    }
    return root;
}

}  // namespace KLOCameraFilterData
