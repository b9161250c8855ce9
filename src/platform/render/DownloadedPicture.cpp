/*
 * Looks a picture up in the process-wide picture memory by URL and fit box, and decodes the body
 * only when none is found there.
 */
#include "platform/render/DownloadedPicture.h"

#include <algorithm>
#include <cstdint>
#include <span>

using platform::Result;

Result<TexturePtr> DecodeDownloadedPicture(const std::string& url, std::string_view body,
                                           int fitWidth, int fitHeight) {
    fitWidth = std::max(fitWidth, 0);
    fitHeight = std::max(fitHeight, 0);
    PictureMemory& memory = PictureMemory::Process();
    // Negative sides are already 0 here, so fit boxes of 256 x -1 and 256 x 0 share one key.
    const std::string id = url + " " + std::to_string(fitWidth) + "x" + std::to_string(fitHeight);
    if (TexturePtr shared = memory.Find(id)) {
        return shared;
    }
    DecodeLimits limits;
    limits.fitWidth = fitWidth;
    limits.fitHeight = fitHeight;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(body.data());
    Result<TexturePtr> decoded = DecodeImage(std::span(bytes, body.size()), limits);
    if (decoded.Ok()) {
        memory.Remember(id, *decoded);
    }
    return decoded;
}
