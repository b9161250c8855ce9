// JPEG files the way cameras and design tools write them, made with libjpeg's full API: CMYK
// with or without Adobe's marker, YCCK, grey, progressive and arithmetic-coded, and an EXIF
// block (built with libexif) carrying an orientation.
#pragma once

// clang-format off: jpeglib.h needs the size types of stdio.h first.
#include <jpeglib.h>
#include <cstdio>
// clang-format on
#include <libexif/exif-data.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/render/Texture.h"

namespace testpictures {

enum class JpegInk {
    Rgb,
    Grey,
    Cmyk,       // 0 is no ink, no Adobe marker
    AdobeCmyk,  // inverted inks, with Adobe's marker, as Photoshop writes them
    AdobeYcck,  // the same inks stored as YCCK
};

struct JpegRecipe {
    JpegInk ink = JpegInk::Rgb;
    bool progressive = false;
    bool arithmetic = false;
    int orientation = 0;  // an EXIF block with this orientation; 0: no EXIF block
    int quality = 95;
};

// An EXIF block ("Exif\0\0" and its TIFF data) holding only the orientation.
inline std::vector<std::uint8_t> ExifWithOrientation(int orientation,
                                                     ExifByteOrder order = EXIF_BYTE_ORDER_INTEL) {
    ExifData* data = exif_data_new();
    exif_data_set_byte_order(data, order);
    ExifEntry* entry = exif_entry_new();
    exif_content_add_entry(data->ifd[EXIF_IFD_0], entry);
    exif_entry_initialize(entry, EXIF_TAG_ORIENTATION);
    exif_set_short(entry->data, order, static_cast<ExifShort>(orientation));
    unsigned char* bytes = nullptr;
    unsigned int size = 0;
    exif_data_save_data(data, &bytes, &size);
    std::vector<std::uint8_t> block(bytes, bytes + size);
    std::free(bytes);
    exif_entry_unref(entry);
    exif_data_unref(data);
    return block;
}

// libjpeg's default error handler exits the process: fine for a test's own encoder.
inline std::vector<std::uint8_t> WriteJpeg(const Texture& picture, const JpegRecipe& recipe) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr errors{};
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &out, &size);
    cinfo.image_width = static_cast<JDIMENSION>(picture.Width());
    cinfo.image_height = static_cast<JDIMENSION>(picture.Height());
    const bool cmyk = recipe.ink == JpegInk::Cmyk || recipe.ink == JpegInk::AdobeCmyk ||
                      recipe.ink == JpegInk::AdobeYcck;
    cinfo.input_components = recipe.ink == JpegInk::Grey ? 1 : (cmyk ? 4 : 3);
    cinfo.in_color_space =
        recipe.ink == JpegInk::Grey ? JCS_GRAYSCALE : (cmyk ? JCS_CMYK : JCS_RGB);
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, recipe.quality, TRUE);
    if (recipe.ink == JpegInk::AdobeYcck) {
        jpeg_set_colorspace(&cinfo, JCS_YCCK);
    }
    if (recipe.ink == JpegInk::Cmyk) {
        cinfo.write_Adobe_marker = FALSE;
    }
    if (recipe.progressive) {
        jpeg_simple_progression(&cinfo);
    }
    cinfo.arith_code = recipe.arithmetic ? TRUE : FALSE;
    jpeg_start_compress(&cinfo, TRUE);
    if (recipe.orientation != 0) {
        const std::vector<std::uint8_t> exif = ExifWithOrientation(recipe.orientation);
        jpeg_write_marker(&cinfo, JPEG_APP0 + 1, exif.data(), static_cast<unsigned>(exif.size()));
    }
    std::vector<JSAMPLE> row(static_cast<std::size_t>(picture.Width()) * 4);
    for (int y = 0; y < picture.Height(); ++y) {
        for (int x = 0; x < picture.Width(); ++x) {
            const Rgba p = picture.GetPixel(x, y);
            JSAMPLE* q = &row[static_cast<std::size_t>(x) * cinfo.input_components];
            if (recipe.ink == JpegInk::Grey) {
                q[0] = p.g;
            } else if (recipe.ink == JpegInk::Rgb) {
                q[0] = p.r;
                q[1] = p.g;
                q[2] = p.b;
            } else {
                // No black ink; inverted inks store the colour itself.
                const bool inverted = recipe.ink != JpegInk::Cmyk;
                q[0] = inverted ? p.r : static_cast<JSAMPLE>(255 - p.r);
                q[1] = inverted ? p.g : static_cast<JSAMPLE>(255 - p.g);
                q[2] = inverted ? p.b : static_cast<JSAMPLE>(255 - p.b);
                q[3] = inverted ? 255 : 0;
            }
        }
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    std::vector<std::uint8_t> file(out, out + size);
    std::free(out);
    jpeg_destroy_compress(&cinfo);
    return file;
}

// The same file claiming samples of another precision (a 12-bit JPEG, as far as a reader that
// looks at the frame header can tell).
inline std::vector<std::uint8_t> WithJpegPrecision(std::vector<std::uint8_t> jpeg, int bits) {
    std::size_t at = 2;
    while (at + 4 < jpeg.size() && jpeg[at] == 0xff) {
        const std::uint8_t marker = jpeg[at + 1];
        const std::size_t length = (std::size_t{jpeg[at + 2]} << 8) | jpeg[at + 3];
        if (marker >= 0xc0 && marker <= 0xc2) {
            jpeg[at + 4] = static_cast<std::uint8_t>(bits);
            jpeg[at + 1] = 0xc1;  // extended sequential, the frame type 12-bit files use
            break;
        }
        at += 2 + length;
    }
    return jpeg;
}

}  // namespace testpictures
