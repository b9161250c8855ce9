/*
 * Prepares input for the fault tests: a disposable copy of the fixture data, files written over
 * it, and pictures built in memory. The PNG with a false size is assembled by hand from
 * checksummed chunks, since an encoder would write a header that matches its pixels. Noise goes
 * through EncodePng, while the flat pictures drive libpng and libjpeg directly, one row at a time.
 */
#include "FaultSupport.h"

// clang-format off: jpeglib.h needs the size types of stdio.h first.
#include <jpeglib.h>
#include <cstdio>
// clang-format on
#include <png.h>

#include <cstdlib>
#include <fstream>
#include <random>

#include "platform/render/ImageCodec.h"

namespace fs = std::filesystem;

fs::path CopyDemoData(const TempFolder& folder) {
    fs::path data = folder / "data";
    // Without an overwrite option, a file already present makes this throw, so copy once per
    // folder.
    fs::copy(KLO_FIXTURE_DIR, data, fs::copy_options::recursive);
    return data;
}

void WriteBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    EXPECT_TRUE(out.good()) << path;
}

void WriteText(const fs::path& path, const std::string& text) {
    WriteBytes(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

namespace {

std::uint32_t Crc32(const std::uint8_t* data, std::size_t size) {
    std::uint32_t crc = 0xffffffffu;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit) {
            // The subtraction yields all ones when the low bit is set and zero otherwise, applying
            // the polynomial without a branch.
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        // Big-endian, as PNG requires: 100000 becomes 00 01 86 A0.
        out.push_back(static_cast<std::uint8_t>(v >> shift));
    }
}

void Chunk(std::vector<std::uint8_t>& out, const char* type, std::vector<std::uint8_t> data) {
    Put32(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    // The CRC covers type and data but not the length, hence start is taken after the length. An
    // empty chunk such as IEND still has its four type bytes to sum.
    Put32(out, Crc32(&out[start], out.size() - start));
}

}  // namespace

std::vector<std::uint8_t> PngClaimingSize(std::uint32_t width, std::uint32_t height) {
    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<std::uint8_t> header;
    Put32(header, width);
    Put32(header, height);
    header.insert(header.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA, no interlacing
    Chunk(png, "IHDR", header);
    // A zlib stream of one empty stored block: far fewer bytes than the header promises.
    Chunk(png, "IDAT", {0x78, 0x01, 0x01, 0x00, 0x00, 0xff, 0xff, 0x00, 0x00, 0x00, 0x01});
    Chunk(png, "IEND", {});
    return png;
}

std::vector<std::uint8_t> NoisePng(int width, int height, std::uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
    for (auto& p : pixels) {
        // Keeps the low byte of each draw; the same seed repeats the same pixels.
        p = static_cast<std::uint8_t>(random());
    }
    return EncodePng(Texture(width, height, std::move(pixels)));
}

namespace {

void AppendPngBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

}  // namespace

std::vector<std::uint8_t> FlatPng(int width, int height) {
    std::vector<std::uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back here, so this must precede the writing calls; the
    // caller then gets an empty vector and a recorded failure.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        ADD_FAILURE() << "PNG could not be written";
        return {};
    }
    png_set_write_fn(png, &out, AppendPngBytes, nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 1);
    png_write_info(png, info);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * 4);
    for (std::size_t i = 0; i < row.size(); i += 4) {
        row[i] = 20;
        row[i + 1] = 90;
        row[i + 2] = 200;
        row[i + 3] = 255;
    }
    for (int y = 0; y < height; ++y) {
        // The same row serves every line: at width 8192 that is 32 KiB instead of 256 MiB of
        // pixels.
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

std::vector<std::uint8_t> FlatJpeg(int width, int height) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr errors{};
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // Starting from a null buffer, libjpeg allocates and grows it itself, and the caller must free
    // it.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // Derives its settings from in_color_space, so that must be set first.
    jpeg_set_defaults(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<JSAMPLE> row(static_cast<std::size_t>(width) * 3, 160);
    JSAMPROW rows[] = {row.data()};
    for (int y = 0; y < height; ++y) {
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    // Buffer and size are final only after jpeg_finish_compress; the bytes are copied before the
    // free.
    std::vector<std::uint8_t> out(buffer, buffer + size);
    std::free(buffer);
    jpeg_destroy_compress(&cinfo);
    return out;
}
