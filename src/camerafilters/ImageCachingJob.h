// Writes one downloaded filter image into the on-device cache as a PNG file, then marks its id
// as cached in the persistent key-value store of the running engine.
//
//   KLOCameraFilterData::ImageCachingJob job{texture, cachePath, "trophy_gold_icon"};
//   if (!job.Execute()) { /* not cached: it is downloaded again next time */ }
//
// The key means "the file at the path is complete": the file is written to a temporary file
// beside it and renamed into place before the key is set, so a crash or a failed write never
// leaves a key pointing at a partial file.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/render/Texture.h"

namespace KLOCameraFilterData {

struct ImageCachingJob {
    TexturePtr ImageToCache;
    std::string CachePath;
    std::string TextureID;

    // True when the file is complete and the key is set; a failure is logged.
    bool Execute() const;
};

// Whether an image id from the backend may become part of a cache file name and a key: 1 to
// kMaxImageIdBytes bytes, no path separator ('/' or '\'), no "..", no control character.
inline constexpr std::size_t kMaxImageIdBytes = 128;
bool IsCacheableImageId(std::string_view id);

}  // namespace KLOCameraFilterData
