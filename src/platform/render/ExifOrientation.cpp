/*
 * Reads the orientation tag out of an EXIF block and rebuilds a picture's pixels so that it stands
 * upright. ReadExifOrientation falls back to Upright when it finds no usable tag, and Oriented
 * answers Upright with a plain copy, so callers need no error path. SwapsSides serves Oriented and
 * callers that size a picture before it is turned.
 */
#include "platform/render/ExifOrientation.h"

#include <libexif/exif-data.h>

#include <memory>
#include <vector>

namespace {

struct ExifDataFree {
    void operator()(ExifData* data) const { exif_data_unref(data); }
};

}  // namespace

PictureOrientation ReadExifOrientation(std::span<const std::uint8_t> exif) {
    if (exif.empty() || exif.size() > 0xffff) {
        return PictureOrientation::Upright;  // one JPEG segment at most
    }
    std::unique_ptr<ExifData, ExifDataFree> data(exif_data_new());
    if (!data) {
        return PictureOrientation::Upright;
    }
    // Only the tags are wanted: no maker notes, no fixing up of the block.
    exif_data_unset_option(data.get(), EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    exif_data_set_option(data.get(), EXIF_DATA_OPTION_IGNORE_UNKNOWN_TAGS);
    exif_data_load_data(data.get(), exif.data(), static_cast<unsigned int>(exif.size()));
    ExifEntry* entry = exif_content_get_entry(data->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION);
    // The entry's type and size come from the file, so they are checked before exif_get_short
    // reads two bytes.
    if (entry == nullptr || entry->format != EXIF_FORMAT_SHORT || entry->components < 1 ||
        entry->data == nullptr || entry->size < 2) {
        return PictureOrientation::Upright;
    }
    // The block states its own byte order: a 6 may be stored as 00 06 or as 06 00.
    const ExifShort value = exif_get_short(entry->data, exif_data_get_byte_order(data.get()));
    if (value < 1 || value > 8) {
        return PictureOrientation::Upright;
    }
    return static_cast<PictureOrientation>(value);
}

bool SwapsSides(PictureOrientation orientation) {
    // Relies on the enum's numbering: 5 to 8 are the quarter turns and the diagonal mirrors.
    return static_cast<int>(orientation) >= 5;
}

// Walks the output and looks up where each pixel was stored, so every output pixel is written
// exactly once.
Texture Oriented(const Texture& stored, PictureOrientation orientation) {
    const int w = stored.Width();
    const int h = stored.Height();
    if (orientation == PictureOrientation::Upright || stored.Empty()) {
        return stored;
    }
    const bool swap = SwapsSides(orientation);
    const int outW = swap ? h : w;
    const int outH = swap ? w : h;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(outW) * outH * 4);
    const std::uint8_t* in = stored.Pixels().data();
    for (int y = 0; y < outH; ++y) {
        for (int x = 0; x < outW; ++x) {
            // The stored pixel shown at (x, y).
            int sx = x;
            int sy = y;
            switch (orientation) {
                case PictureOrientation::Upright:
                    break;
                case PictureOrientation::Mirrored:
                    sx = w - 1 - x;
                    break;
                case PictureOrientation::Turned180:
                    sx = w - 1 - x;
                    sy = h - 1 - y;
                    break;
                case PictureOrientation::MirroredTopToBottom:
                    sy = h - 1 - y;
                    break;
                case PictureOrientation::Transposed:
                    sx = y;
                    sy = x;
                    break;
                // A stored 3 x 2 picture comes out 2 x 3: output (0, 0) takes stored (0, 1), so
                // the bottom left corner moves to the top left, as a clockwise turn does.
                case PictureOrientation::Turned90:
                    sx = y;
                    sy = h - 1 - x;
                    break;
                case PictureOrientation::Transversed:
                    sx = w - 1 - y;
                    sy = h - 1 - x;
                    break;
                case PictureOrientation::Turned270:
                    sx = w - 1 - y;
                    sy = x;
                    break;
            }
            const std::uint8_t* p = in + (static_cast<std::size_t>(sy) * w + sx) * 4;
            std::uint8_t* q = &pixels[(static_cast<std::size_t>(y) * outW + x) * 4];
            q[0] = p[0];
            q[1] = p[1];
            q[2] = p[2];
            q[3] = p[3];
        }
    }
    Texture out(outW, outH, std::move(pixels));
    // The constructor was given only the size and pixels, so the name is carried over separately.
    out.name = stored.name;
    return out;
}
