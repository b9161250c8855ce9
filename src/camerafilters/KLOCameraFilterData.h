// The filter catalogue records: one category document of the backend, read from JSON whose keys
// are the field names, plus the decoded images and cache paths filled in at run time.
//
//   auto root = KLOCameraFilterData::CameraFilterRoot::CreatFromJson(body);
//   if (root && root->result.trophy) { for (const auto& filter : *root->result.trophy) ... }
//
// A category list is shared, not copied: the merged catalogue stores the response's list object
// itself, and the snap scroller shows the same Filter records that received the textures.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/Texture.h"

namespace KLOCameraFilterData {

struct Filter {
    std::string icon;              // URL of the icon image
    std::string overlay_image;     // URL of the overlay image
    std::string icon_id;           // key-value key and cache file part of the icon
    std::string overlay_image_id;  // the same for the overlay
    // Run time, never read from JSON (a path must not come from the backend).
    TexturePtr FilterIcon;
    TexturePtr FilterImage;
    std::string CachedIconPath;
    std::string CachedImagePath;

    template <class V>
    void Fields(V& v) {
        v("icon", icon);
        v("overlay_image", overlay_image);
        v("icon_id", icon_id);
        v("overlay_image_id", overlay_image_id);
    }
};

using FilterPtr = std::shared_ptr<Filter>;
using FilterList = std::vector<FilterPtr>;
// Null when the category has no list (absent from the response, or not stored yet); a list that
// is present may be empty.
using FilterListPtr = std::shared_ptr<FilterList>;

struct Result {
    FilterListPtr trophy;      // category 0
    FilterListPtr t_shirts;    // category 1
    FilterListPtr super_star;  // category 2

    template <class V>
    void Fields(V& v) {
        v("trophy", trophy);
        v("t_shirts", t_shirts);
        v("super_star", super_star);
    }
};

struct CameraFilterRoot {
    std::int32_t status = 0;
    std::string message;
    Result result;  // without a result object all three lists stay null

    // Null when the text is not a JSON object.
    static std::shared_ptr<CameraFilterRoot> CreatFromJson(std::string_view jsonstring);

    template <class V>
    void Fields(V& v) {
        v("status", status);
        v("message", message);
        v("result", result);
    }
};

}  // namespace KLOCameraFilterData
