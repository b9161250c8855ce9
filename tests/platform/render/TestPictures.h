// Pictures for codec and download tests: deterministic textures, and encoded files whose
// header claims another size than their data holds.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/render/Texture.h"

namespace testpictures {

// Every channel varies, alpha included (also fully transparent pixels with a colour), so a
// codec that drops, premultiplies or reorders channels shows it.
inline Texture PatternTexture(int width, int height) {
    Texture t(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            t.SetPixel(
                x, y,
                Rgba{static_cast<std::uint8_t>(x * 37 + y * 11),
                     static_cast<std::uint8_t>(y * 53 + 7), static_cast<std::uint8_t>((x ^ y) * 29),
                     static_cast<std::uint8_t>((x * 13 + y * 71) % 256)});
        }
    }
    return t;
}

// Smooth gradients with a little texture, like a photo: what JPEG is made for.
inline Texture SmoothTexture(int width, int height) {
    Texture t(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int ripple = ((x / 4 + y / 4) % 2) * 12;
            t.SetPixel(
                x, y,
                Rgba{static_cast<std::uint8_t>(40 + x * 160 / std::max(width, 1) + ripple),
                     static_cast<std::uint8_t>(30 + y * 180 / std::max(height, 1)),
                     static_cast<std::uint8_t>(200 - (x + y) * 150 / std::max(width + height, 1)),
                     255});
        }
    }
    return t;
}

inline std::uint32_t Crc32(const std::uint8_t* data, std::size_t size) {
    std::uint32_t crc = 0xffffffffu;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
        }
    }
    return crc ^ 0xffffffffu;
}

inline void PutBigEndian32(std::uint8_t* at, std::uint32_t value) {
    at[0] = static_cast<std::uint8_t>(value >> 24);
    at[1] = static_cast<std::uint8_t>(value >> 16);
    at[2] = static_cast<std::uint8_t>(value >> 8);
    at[3] = static_cast<std::uint8_t>(value);
}

// Rewrites the IHDR size of a PNG (the first chunk) and fixes its CRC, so that only the
// pixel data contradicts the header.
inline std::vector<std::uint8_t> WithPngSize(std::vector<std::uint8_t> png, std::uint32_t width,
                                             std::uint32_t height) {
    if (png.size() < 33) {
        return png;
    }
    PutBigEndian32(&png[16], width);
    PutBigEndian32(&png[20], height);
    PutBigEndian32(&png[29], Crc32(&png[12], 17));
    return png;
}

// Rewrites the frame size in the SOF segment of a JPEG.
inline std::vector<std::uint8_t> WithJpegSize(std::vector<std::uint8_t> jpeg, std::uint16_t width,
                                              std::uint16_t height) {
    std::size_t at = 2;
    while (at + 9 < jpeg.size() && jpeg[at] == 0xff) {
        const std::uint8_t marker = jpeg[at + 1];
        const std::size_t length = (std::size_t{jpeg[at + 2]} << 8) | jpeg[at + 3];
        if (marker >= 0xc0 && marker <= 0xc2) {
            jpeg[at + 5] = static_cast<std::uint8_t>(height >> 8);
            jpeg[at + 6] = static_cast<std::uint8_t>(height);
            jpeg[at + 7] = static_cast<std::uint8_t>(width >> 8);
            jpeg[at + 8] = static_cast<std::uint8_t>(width);
            break;
        }
        at += 2 + length;
    }
    return jpeg;
}

}  // namespace testpictures
