/*
 * Loads image files as textures, shrinks pictures to a size limit and puts permission states into
 * words. A load reads the whole file, decodes it within the fit box, names the texture and only
 * then applies the side limit. A failed read or decode ends in a log line and a null texture.
 */
#include "platform/devices/Gallery.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>

#include "platform/data/Files.h"
#include "platform/engine/Log.h"
#include "platform/render/ImageCodec.h"

std::string_view GalleryPermissionName(GalleryPermission permission) {
    switch (permission) {
        case GalleryPermission::Granted:
            return "granted";
        case GalleryPermission::Denied:
            return "denied";
        case GalleryPermission::ShouldAsk:
            return "should ask";
    }
    return "unknown";
}

TexturePtr FitWithin(const TexturePtr& image, int maxSide) {
    // Null passes straight through, and a limit of zero or less means no limit; in these cases, as
    // for a picture that fits, the caller shares the original texture.
    if (!image || maxSide <= 0 || (image->Width() <= maxSide && image->Height() <= maxSide)) {
        return image;
    }
    const double scale = static_cast<double>(maxSide) /
                         static_cast<double>(std::max(image->Width(), image->Height()));
    // Rounds to nearest: 4000 x 3000 with a limit of 1000 gives 1000 x 750. The lower bound keeps
    // a thin strip alive, since 5000 x 2 would otherwise round to height 0.
    const int w = std::clamp(static_cast<int>(image->Width() * scale + 0.5), 1, maxSide);
    const int h = std::clamp(static_cast<int>(image->Height() * scale + 0.5), 1, maxSide);
    auto out = std::make_shared<Texture>(w, h);
    out->name = image->name;
    const auto& src = image->Pixels();
    for (int y = 0; y < h; ++y) {
        // Each output row averages source rows y0 up to but excluding y1. Neighbouring blocks meet
        // without gap or overlap: 5 rows into 2 gives rows 0-1 and 2-4. The wide product avoids
        // int overflow.
        const int y0 = static_cast<int>(static_cast<long long>(y) * image->Height() / h);
        const int y1 =
            std::max(y0 + 1, static_cast<int>(static_cast<long long>(y + 1) * image->Height() / h));
        for (int x = 0; x < w; ++x) {
            const int x0 = static_cast<int>(static_cast<long long>(x) * image->Width() / w);
            const int x1 = std::max(
                x0 + 1, static_cast<int>(static_cast<long long>(x + 1) * image->Width() / w));
            unsigned long sum[4] = {0, 0, 0, 0};
            for (int sy = y0; sy < y1; ++sy) {
                const std::uint8_t* row =
                    src.data() + (static_cast<std::size_t>(sy) * image->Width()) * 4;
                for (int sx = x0; sx < x1; ++sx) {
                    for (int c = 0; c < 4; ++c) {
                        sum[c] += row[sx * 4 + c];
                    }
                }
            }
            const unsigned long count = static_cast<unsigned long>(y1 - y0) * (x1 - x0);
            out->SetPixel(x, y,
                          Rgba{static_cast<std::uint8_t>(sum[0] / count),
                               static_cast<std::uint8_t>(sum[1] / count),
                               static_cast<std::uint8_t>(sum[2] / count),
                               static_cast<std::uint8_t>(sum[3] / count)});
        }
    }
    return out;
}

TexturePtr LoadImageFile(const std::string& path, const ImageLoadOptions& options) {
    auto bytes = ReadWholeFile(path, kMaxImageFileBytes);
    if (!bytes) {
        Log::Info("image file could not be loaded: " + bytes.Error());
        return nullptr;
    }
    DecodeLimits limits;
    limits.fitWidth = std::max(options.fitWidth, 0);
    limits.fitHeight = std::max(options.fitHeight, 0);
    platform::Result<TexturePtr> decoded = DecodeImage(*bytes, limits);
    if (!decoded.Ok()) {
        Log::Info("image file could not be loaded: " + path + ": " + decoded.Error());
        return nullptr;
    }
    // Set before the scaling below, which carries the name over to the smaller texture.
    decoded.Value()->name = std::filesystem::path(path).filename().string();
    return options.maxSize > 0 ? FitWithin(*decoded, options.maxSize) : *decoded;
}
