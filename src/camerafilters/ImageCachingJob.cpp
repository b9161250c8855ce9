/*
 * Encodes the picture as PNG, writes it to the cache path and only then sets the id to 1 in the
 * key-value store. A step that fails ends the job with false before the key is touched.
 * IsCacheableImageId is a separate check that Execute does not call.
 */
#include "camerafilters/ImageCachingJob.h"

#include <algorithm>
#include <filesystem>

#include "platform/data/Files.h"
#include "platform/data/KeyValueStore.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/render/ImageCodec.h"

using platform::Status;

namespace KLOCameraFilterData {

bool IsCacheableImageId(std::string_view id) {
    if (id.empty() || id.size() > kMaxImageIdBytes || id.find("..") != std::string_view::npos) {
        return false;
    }
    // The cast keeps bytes from 0x80 up from comparing as negative where char is signed, so UTF-8
    // bytes such as 0xc3 pass while 0x1f and 0x7f are refused.
    return std::none_of(id.begin(), id.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return c == '/' || c == '\\' || u < 0x20 || u == 0x7f;
    });
}

bool ImageCachingJob::Execute() const {
    if (!ImageToCache || ImageToCache->Empty() || CachePath.empty() ||
        !KeyValueStore::IsValidKey(TextureID)) {
        Log::Info("image not cached: nothing to write for \"" + TextureID + "\"");
        return false;
    }
    // A run ended in the middle of a cache write leaves its temporary file beside the cache
    // files; the next write clears such leftovers.
    RemoveStaleTemporaryFiles(std::filesystem::path(CachePath).parent_path());
    const std::vector<std::uint8_t> png = EncodePng(*ImageToCache);
    const Status written = png.empty()
                               ? Status::Failure(Status::Kind::InvalidData, "PNG encoding failed")
                               : WriteWholeFile(CachePath, png);
    if (!written) {
        Log::Info("image not cached: " + written.message);
        return false;
    }
    Engine* engine = RunContext::Current().RunningEngine();
    KeyValueStore* store = engine ? engine->Get<KeyValueStore>() : nullptr;
    // At this point the file is already written; it stays on disk, but without its key the image
    // does not count as cached.
    if (!store) {
        Log::Info("image not cached: no key-value store for \"" + TextureID + "\"");
        return false;
    }
    return store->SetInt(TextureID, 1);
}

}  // namespace KLOCameraFilterData
