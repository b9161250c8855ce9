// Writing a 1024 x 1024 filter overlay as PNG, as the catalogue does on the main thread when a
// download is cached: our encoder with its settings against libpng with its defaults (zlib
// level 6, adaptive filtering), a few other settings for the choice, and the whole cache file
// write. Every output is checked: it decodes to exactly the overlay with libpng's two readers
// and holds only IHDR, IDAT and IEND chunks with correct CRCs.
#include <benchmark/benchmark.h>
#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstring>

#include "BenchSupport.h"
#include "platform/data/Files.h"
#include "platform/render/ImageCodec.h"

using platform::Result;
using platform::Status;

namespace {

// The demo overlay (540 x 960: a frame, a transparent middle, an emblem), scaled bilinearly to
// 1024 x 1024 so that its edges are soft like a designer's overlay.
Texture MakeOverlay() {
    const std::string path = std::string(KLO_FIXTURE_DIR) + "/filters/overlays/trophy_gold.png";
    auto bytes = ReadWholeFile(path, 16u << 20);
    if (!bytes) {
        BenchFail("missing " + path);
    }
    Result<TexturePtr> source = DecodeImage(*bytes);
    if (!source.Ok()) {
        BenchFail(source.Error());
    }
    // Pixels are reached through GetPixel and the size through Width and Height, so a fixture of
    // another size still gives a 1024 x 1024 overlay.
    const Texture& in = *source.Value();
    Texture out(1024, 1024);
    for (int y = 0; y < 1024; ++y) {
        // Pixel centres are mapped onto pixel centres, hence the two halves. With a source 960
        // high, row 0 gives 0.5 * 960 / 1024 - 0.5 = -0.03: y0 becomes 0 and the clamp on fy takes
        // the negative fraction to 0. Row 1023 gives 959.03, where y1 is held at 959, so the last
        // row blends with itself instead of reading past the image.
        const float sy = (static_cast<float>(y) + 0.5f) * in.Height() / 1024.0f - 0.5f;
        const int y0 = std::clamp(static_cast<int>(sy), 0, in.Height() - 1);
        const int y1 = std::min(y0 + 1, in.Height() - 1);
        const float fy = std::clamp(sy - static_cast<float>(y0), 0.0f, 1.0f);
        for (int x = 0; x < 1024; ++x) {
            const float sx = (static_cast<float>(x) + 0.5f) * in.Width() / 1024.0f - 0.5f;
            const int x0 = std::clamp(static_cast<int>(sx), 0, in.Width() - 1);
            const int x1 = std::min(x0 + 1, in.Width() - 1);
            const float fx = std::clamp(sx - static_cast<float>(x0), 0.0f, 1.0f);
            const Rgba a = in.GetPixel(x0, y0), b = in.GetPixel(x1, y0);
            const Rgba c = in.GetPixel(x0, y1), d = in.GetPixel(x1, y1);
            // Blends along x on both rows, then between the rows. The bytes promote to int, so pb
            // - pa may be negative. Adding 0.5 makes the cast round to nearest: 10 and 20 at fx
            // 0.25 give 12.5 on both rows, stored as 13. With both fractions in 0 to 1 the result
            // stays within a byte. Alpha is blended like the colours and does not weight them.
            auto mix = [&](std::uint8_t pa, std::uint8_t pb, std::uint8_t pc, std::uint8_t pd) {
                const float top = pa + (pb - pa) * fx;
                const float bottom = pc + (pd - pc) * fx;
                return static_cast<std::uint8_t>(top + (bottom - top) * fy + 0.5f);
            };
            out.SetPixel(x, y,
                         Rgba{mix(a.r, b.r, c.r, d.r), mix(a.g, b.g, c.g, d.g),
                              mix(a.b, b.b, c.b, d.b), mix(a.a, b.a, c.a, d.a)});
        }
    }
    return out;
}

// ---- libpng as it comes: no compression or filter settings ----

void OnWrite(png_structp png, png_bytep data, png_size_t length) {
    // The io pointer is the vector handed to png_set_write_fn. libpng calls this many times per
    // image, so each piece must be appended.
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}
// Has to exist though a vector needs no flush: given a null flush function, libpng may fall back
// to its own, which treats the io pointer as a FILE.
void OnFlush(png_structp) {}

bool WriteWithDefaults(png_structp png, png_infop info, const Texture& t,
                       std::vector<std::uint8_t>* out) {
    // libpng reports an error by jumping back here, where setjmp then returns nonzero. The vector
    // and both libpng structs belong to the caller, so the jump skips no destructor and the caller
    // can still free them.
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_set_write_fn(png, out, OnWrite, OnFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(t.Width()),
                 static_cast<png_uint_32>(t.Height()), 8, PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const std::uint8_t* row = t.Pixels().data();
    for (int y = 0; y < t.Height(); ++y, row += static_cast<std::size_t>(t.Width()) * 4) {
        png_write_row(png, const_cast<png_bytep>(row));
    }
    png_write_end(png, info);
    return true;
}

std::vector<std::uint8_t> EncodeWithLibpngDefaults(const Texture& t) {
    std::vector<std::uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // A failed write may leave part of a file in the vector. It is emptied, and CheckChunks then
    // rejects it for having no signature.
    if (!WriteWithDefaults(png, info, t, &out)) {
        out.clear();
    }
    png_destroy_write_struct(&png, &info);
    return out;
}

// ---- checks ----

std::uint32_t BigEndian(const std::uint8_t* p) {
    // Each byte is widened before its shift: as a plain int, a first byte of 128 or more would not
    // fit when shifted by 24. The bytes 0, 0, 4, 0 give 1024.
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           p[3];
}

// A strict reader's view: the signature, then only critical chunks with correct CRCs, ending in
// IEND at the end of the file.
std::string CheckChunks(const std::vector<std::uint8_t>& png) {
    static const std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (png.size() < 8 || std::memcmp(png.data(), kSignature, 8) != 0) {
        return "no PNG signature";
    }
    std::size_t at = 8;
    std::string last;
    // A chunk takes at least 12 bytes: length, type and CRC, four each.
    while (at + 12 <= png.size()) {
        const std::uint32_t length = BigEndian(&png[at]);
        // Subtracting from the size, which the loop condition keeps from going below zero, avoids
        // the overflow that adding a huge length to the position could cause.
        if (length > png.size() - at - 12) {
            return "a chunk runs past the end";
        }
        const std::string type(reinterpret_cast<const char*>(&png[at + 4]), 4);
        // The CRC covers the type and the data but not the length field, so it starts at offset 4
        // and runs for 4 + length bytes.
        const uLong crc = crc32(0, &png[at + 4], 4 + length);
        if (crc != BigEndian(&png[at + 8 + length])) {
            return "bad CRC in " + type;
        }
        if (type != "IHDR" && type != "IDAT" && type != "IEND") {
            return "unexpected chunk " + type;
        }
        last = type;
        // An IHDR with its 13 data bytes moves the position from 8 to 33.
        at += 12 + length;
    }
    // An empty string means the file passed. Fewer than 12 stray bytes at the end stop the loop
    // short of the size and fail here.
    return at == png.size() && last == "IEND" ? "" : "does not end with IEND";
}

void CheckDecodes(const std::vector<std::uint8_t>& png, const Texture& overlay, const char* what) {
    const std::string chunks = CheckChunks(png);
    if (!chunks.empty()) {
        BenchFail(std::string(what) + ": " + chunks);
    }
    const Result<TexturePtr> ours = DecodeImage(png);
    if (!ours.Ok() || ours.Value()->Pixels() != overlay.Pixels()) {
        BenchFail(std::string(what) + ": does not decode to the overlay");
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    // Stays empty if either reading step fails, so the one comparison below catches failures as
    // well as wrong pixels.
    std::vector<std::uint8_t> pixels;
    if (png_image_begin_read_from_memory(&image, png.data(), png.size())) {
        // Must be set before PNG_IMAGE_SIZE, which works out the buffer from it: four bytes a
        // pixel, 4,194,304 for the overlay.
        image.format = PNG_FORMAT_RGBA;
        pixels.resize(PNG_IMAGE_SIZE(image));
        if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
            pixels.clear();
        }
    }
    png_image_free(&image);
    if (pixels != overlay.Pixels()) {
        BenchFail(std::string(what) + ": libpng's simplified reader does not read it back");
    }
}

// Built on the first call and kept until exit, so the benchmarks encode the same pixels and the
// reference stays valid.
const Texture& Overlay() {
    static const Texture overlay = MakeOverlay();
    return overlay;
}

void Report(benchmark::State& state, const std::vector<std::uint8_t>& png) {
    state.counters["KiB"] = static_cast<double>(png.size()) / 1024.0;
    // Of the raw RGBA pixels.
    state.counters["size%"] =
        100.0 * static_cast<double>(png.size()) / static_cast<double>(Overlay().Pixels().size());
}

void Ours(benchmark::State& state, PngOptions options, const char* what) {
    std::vector<std::uint8_t> png;
    for (auto _ : state) {
        png = EncodePng(Overlay(), options);
        benchmark::DoNotOptimize(png.data());
    }
    // Runs after the timed loop, so checking costs the figure nothing; it sees the bytes of the
    // last iteration.
    CheckDecodes(png, Overlay(), what);
    Report(state, png);
}

void LibpngDefaults(benchmark::State& state) {
    std::vector<std::uint8_t> png;
    for (auto _ : state) {
        // The time includes creating and destroying the libpng structs, since each call makes its
        // own.
        png = EncodeWithLibpngDefaults(Overlay());
        benchmark::DoNotOptimize(png.data());
    }
    CheckDecodes(png, Overlay(), "libpng defaults");
    Report(state, png);
}

// What the cache costs per overlay: encoding and the whole-file write (temporary file, flush
// to the device, rename).
void CacheWrite(benchmark::State& state) {
    BenchFolder folder;
    const auto path = folder.Path() / "cacheimagetrophy_gold_overlay";
    std::vector<std::uint8_t> png;
    for (auto _ : state) {
        png = EncodePng(Overlay());
        if (const Status written = WriteWholeFile(path, png); !written) {
            // SkipWithError does not leave the loop by itself, hence the break.
            state.SkipWithError(written.message.c_str());
            break;
        }
    }
    // Read back outside the timed loop and compared with the last PNG encoded.
    auto written = ReadWholeFile(path, 64u << 20);
    if (!written || *written != png) {
        BenchFail("the cache file does not hold the PNG");
    }
    Report(state, png);
}

// The names become part of the benchmark names. Without a default case, compilers can warn when an
// enumerator is missing here; the last return serves values outside the enum.
const char* FilterName(PngFilter f) {
    switch (f) {
        case PngFilter::None:
            return "none";
        case PngFilter::Sub:
            return "sub";
        case PngFilter::Up:
            return "up";
        case PngFilter::Average:
            return "average";
        case PngFilter::Paeth:
            return "paeth";
        case PngFilter::Adaptive:
            return "adaptive";
    }
    return "?";
}

}  // namespace

int main(int argc, char** argv) {
    using benchmark::RegisterBenchmark;
    const PngOptions defaults;
    // The name follows the default options, so changing them renames the benchmark; level 2 with
    // Up would end in ours_level2_up. The comparison at the end uses this same string and keeps
    // matching.
    const std::string oursName = std::string("png/overlay1024/ours_level") +
                                 std::to_string(defaults.compressionLevel) + "_" +
                                 FilterName(defaults.filter);
    RegisterBenchmark(oursName.c_str(), [defaults](benchmark::State& s) {
        Ours(s, defaults, "our settings");
    })->Unit(benchmark::kMillisecond);
    RegisterBenchmark("png/overlay1024/libpng_defaults", LibpngDefaults)
        ->Unit(benchmark::kMillisecond);
    // Other settings of our encoder, to show where the chosen one sits.
    const std::pair<int, PngFilter> others[] = {
        {1, PngFilter::Up}, {2, PngFilter::None}, {2, PngFilter::Sub},     {2, PngFilter::Paeth},
        {3, PngFilter::Up}, {6, PngFilter::Up},   {6, PngFilter::Adaptive}};
    for (const auto& [level, filter] : others) {
        // The default setting is already registered above as ours and would otherwise be timed
        // twice.
        if (level == defaults.compressionLevel && filter == defaults.filter) {
            continue;
        }
        const std::string name = std::string("png/overlay1024/settings_level") +
                                 std::to_string(level) + "_" + FilterName(filter);
        const PngOptions options{level, filter};
        // The options are captured by value because the benchmark runs later, in RunBenchmarks,
        // when this loop's locals are gone.
        RegisterBenchmark(name.c_str(), [options](benchmark::State& s) {
            Ours(s, options, "other settings");
        })->Unit(benchmark::kMillisecond);
    }
    RegisterBenchmark("png/overlay1024/cache_write", CacheWrite)->Unit(benchmark::kMillisecond);

    // The names must equal the registered ones exactly. The first ratio carries a target: 40 ms
    // against libpng's 100 ms would be 0.4, within the 0.5. The second is given none.
    return RunBenchmarks(argc, argv,
                         {{"overlay PNG: ours / libpng defaults", oursName,
                           "png/overlay1024/libpng_defaults", Target::AtMost, 0.5},
                          {"cache write (encode + file) / libpng defaults encode",
                           "png/overlay1024/cache_write", "png/overlay1024/libpng_defaults"}});
}
