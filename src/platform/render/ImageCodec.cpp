#include "platform/render/ImageCodec.h"

#include <png.h>
#include <turbojpeg.h>

#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

namespace {

constexpr std::array<std::uint8_t, 8> kPngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

DecodeResult Failure(std::string text) {
    return DecodeResult{nullptr, std::move(text)};
}

bool WithinLimits(std::uint64_t width, std::uint64_t height, const DecodeLimits& limits) {
    return width > 0 && height > 0 &&
           width <= static_cast<std::uint64_t>(std::max(limits.maxWidth, 0)) &&
           height <= static_cast<std::uint64_t>(std::max(limits.maxHeight, 0));
}

std::string SizeError(const char* format, std::uint64_t width, std::uint64_t height,
                      const DecodeLimits& limits) {
    return std::string(format) + " picture of " + std::to_string(width) + " x " +
           std::to_string(height) + " is outside the limit of " + std::to_string(limits.maxWidth) +
           " x " + std::to_string(limits.maxHeight);
}

// ---- PNG decoding (libpng's full API: its simplified reader returns 16-bit interlaced files
// with their rows out of order). libpng reports errors by longjmp, so the frames that call into
// it hold no objects with destructors and the callbacks never throw.

struct PngReadContext {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t offset;
    char error[128];
};

[[noreturn]] void OnPngReadError(png_structp png, png_const_charp message) {
    auto* context = static_cast<PngReadContext*>(png_get_error_ptr(png));
    std::snprintf(context->error, sizeof context->error, "%s", message);
    png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

void OnPngRead(png_structp png, png_bytep out, png_size_t length) {
    auto* context = static_cast<PngReadContext*>(png_get_error_ptr(png));
    if (length > context->size - context->offset) {
        png_error(png, "truncated data");
    }
    std::memcpy(out, context->data + context->offset, length);
    context->offset += length;
}

bool ReadPngHeader(png_structp png, png_infop info) {
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_set_read_fn(png, nullptr, OnPngRead);
    // Bounds what a compressed text or profile chunk may inflate to, whatever the build's default.
    png_set_chunk_malloc_max(png, 8u * 1024u * 1024u);
    png_read_info(png, info);
    return true;
}

// Every layout becomes 8-bit RGBA without gamma changes: palettes and grey are expanded,
// tRNS becomes alpha, 16-bit samples are scaled (not truncated), Adam7 passes are merged.
bool ReadPngPixels(png_structp png, png_infop info, png_bytepp rows) {
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_set_expand(png);
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_channels(png, info) != 4 || png_get_bit_depth(png, info) != 8 ||
        png_get_rowbytes(png, info) != std::size_t{png_get_image_width(png, info)} * 4) {
        png_error(png, "unsupported pixel layout");
    }
    png_read_image(png, rows);
    return true;
}

struct PngReader {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~PngReader() { png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr); }
};

DecodeResult DecodePng(std::span<const std::uint8_t> bytes, const DecodeLimits& limits) {
    PngReadContext context{bytes.data(), bytes.size(), 0, {}};
    PngReader reader;
    reader.png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, &context, OnPngReadError, OnPngWarning);
    if (reader.png == nullptr || (reader.info = png_create_info_struct(reader.png)) == nullptr) {
        return Failure("PNG: out of memory");
    }
    if (!ReadPngHeader(reader.png, reader.info)) {
        return Failure(std::string("PNG: ") + context.error);
    }
    // Only the header has been read: refuse oversized pictures before allocating their pixels.
    const png_uint_32 width = png_get_image_width(reader.png, reader.info);
    const png_uint_32 height = png_get_image_height(reader.png, reader.info);
    if (!WithinLimits(width, height, limits)) {
        return Failure(SizeError("PNG", width, height, limits));
    }

    std::vector<std::uint8_t> pixels;
    std::vector<png_bytep> rows;
    try {
        pixels.resize(std::size_t{width} * height * 4);
        rows.resize(height);
    } catch (const std::bad_alloc&) {
        return Failure("PNG: out of memory for the pixels");
    }
    for (png_uint_32 y = 0; y < height; ++y) {
        rows[y] = pixels.data() + std::size_t{y} * width * 4;
    }
    if (!ReadPngPixels(reader.png, reader.info, rows.data())) {
        return Failure(std::string("PNG: ") + context.error);
    }
    return DecodeResult{std::make_shared<Texture>(static_cast<int>(width), static_cast<int>(height),
                                                  std::move(pixels)),
                        {}};
}

// ---- JPEG decoding.

struct TurboHandle {
    tjhandle handle;
    explicit TurboHandle(tjhandle h) : handle(h) {}
    TurboHandle(const TurboHandle&) = delete;
    TurboHandle& operator=(const TurboHandle&) = delete;
    ~TurboHandle() {
        if (handle != nullptr) {
            tjDestroy(handle);
        }
    }
};

DecodeResult DecodeJpeg(std::span<const std::uint8_t> bytes, const DecodeLimits& limits) {
    TurboHandle tj(tjInitDecompress());
    if (tj.handle == nullptr) {
        return Failure(std::string("JPEG: ") + tjGetErrorStr2(nullptr));
    }
    int width = 0;
    int height = 0;
    int subsampling = 0;
    int colourspace = 0;
    const auto size = static_cast<unsigned long>(bytes.size());
    if (tjDecompressHeader3(tj.handle, bytes.data(), size, &width, &height, &subsampling,
                            &colourspace) != 0) {
        return Failure(std::string("JPEG: ") + tjGetErrorStr2(tj.handle));
    }
    if (width <= 0 || height <= 0 ||
        !WithinLimits(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height),
                      limits)) {
        return Failure(SizeError("JPEG", static_cast<std::uint64_t>(std::max(width, 0)),
                                 static_cast<std::uint64_t>(std::max(height, 0)), limits));
    }
    std::vector<std::uint8_t> pixels;
    try {
        pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    } catch (const std::bad_alloc&) {
        return Failure("JPEG: out of memory for the pixels");
    }
    // A warning means damaged data (a truncated scan comes out grey-filled otherwise); the scan
    // limit stops progressive files built to burn time.
    if (tjDecompress2(tj.handle, bytes.data(), size, pixels.data(), width, 0, height, TJPF_RGBA,
                      TJFLAG_STOPONWARNING | TJFLAG_LIMITSCANS) != 0) {
        return Failure(std::string("JPEG: ") + tjGetErrorStr2(tj.handle));
    }
    return DecodeResult{std::make_shared<Texture>(width, height, std::move(pixels)), {}};
}

// ---- PNG encoding (the full API, for control over compression level and filters).

// Encoding fails only for lack of memory; the empty result says so, no text needed.
[[noreturn]] void OnPngWriteError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

void OnPngWrite(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_error_ptr(png));
    bool stored = true;
    try {
        out->insert(out->end(), data, data + length);
    } catch (const std::bad_alloc&) {
        stored = false;
    }
    // Raised outside the handler: libpng's error path leaves by longjmp.
    if (!stored) {
        png_error(png, "out of memory for the encoded picture");
    }
}

void OnPngFlush(png_structp) {}

int FilterMask(PngFilter filter) {
    switch (filter) {
        case PngFilter::None:
            return PNG_FILTER_NONE;
        case PngFilter::Sub:
            return PNG_FILTER_SUB;
        case PngFilter::Up:
            return PNG_FILTER_UP;
        case PngFilter::Average:
            return PNG_FILTER_AVG;
        case PngFilter::Paeth:
            return PNG_FILTER_PAETH;
        case PngFilter::Adaptive:
            return PNG_ALL_FILTERS;
    }
    return PNG_ALL_FILTERS;
}

// libpng leaves this frame by longjmp on error, so it holds no object with a destructor.
bool WritePng(png_structp png, png_infop info, const Texture& texture, const PngOptions& options) {
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_set_write_fn(png, nullptr, OnPngWrite, OnPngFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(texture.Width()),
                 static_cast<png_uint_32>(texture.Height()), 8, PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, std::clamp(options.compressionLevel, 0, 9));
    png_set_filter(png, PNG_FILTER_TYPE_BASE, FilterMask(options.filter));
    png_write_info(png, info);
    const std::uint8_t* row = texture.Pixels().data();
    const std::size_t stride = static_cast<std::size_t>(texture.Width()) * 4;
    for (int y = 0; y < texture.Height(); ++y, row += stride) {
        png_write_row(png, const_cast<png_bytep>(row));
    }
    png_write_end(png, info);
    return true;
}

int TurboSubsampling(ChromaSubsampling subsampling, int quality) {
    switch (subsampling) {
        case ChromaSubsampling::Yuv420:
            return TJSAMP_420;
        case ChromaSubsampling::Yuv444:
            return TJSAMP_444;
        case ChromaSubsampling::Auto:
            break;
    }
    return quality >= 90 ? TJSAMP_444 : TJSAMP_420;
}

}  // namespace

ImageFormat SniffImageFormat(std::span<const std::uint8_t> bytes) {
    if (bytes.size() >= kPngSignature.size() &&
        std::equal(kPngSignature.begin(), kPngSignature.end(), bytes.begin())) {
        return ImageFormat::Png;
    }
    if (bytes.size() >= 3 && bytes[0] == 0xff && bytes[1] == 0xd8 && bytes[2] == 0xff) {
        return ImageFormat::Jpeg;
    }
    return ImageFormat::Unknown;
}

DecodeResult DecodeImage(std::span<const std::uint8_t> bytes, DecodeLimits limits) {
    switch (SniffImageFormat(bytes)) {
        case ImageFormat::Png:
            return DecodePng(bytes, limits);
        case ImageFormat::Jpeg:
            return DecodeJpeg(bytes, limits);
        case ImageFormat::Unknown:
            break;
    }
    return Failure(bytes.empty() ? "no picture data" : "not a PNG or JPEG picture");
}

std::vector<std::uint8_t> EncodePng(const Texture& texture, PngOptions options) {
    std::vector<std::uint8_t> out;
    if (texture.Empty()) {
        return out;
    }
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &out, OnPngWriteError, OnPngWarning);
    if (png == nullptr) {
        return out;
    }
    png_infop info = png_create_info_struct(png);
    const bool written = info != nullptr && WritePng(png, info, texture, options);
    png_destroy_write_struct(&png, &info);
    if (!written) {
        out.clear();
    }
    return out;
}

std::vector<std::uint8_t> EncodeJpeg(const Texture& texture, int quality,
                                     ChromaSubsampling subsampling) {
    std::vector<std::uint8_t> out;
    if (texture.Empty()) {
        return out;
    }
    TurboHandle tj(tjInitCompress());
    if (tj.handle == nullptr) {
        return out;
    }
    quality = std::clamp(quality, 1, 100);
    unsigned char* encoded = nullptr;
    unsigned long size = 0;
    const int rc =
        tjCompress2(tj.handle, texture.Pixels().data(), texture.Width(), 0, texture.Height(),
                    TJPF_RGBA, &encoded, &size, TurboSubsampling(subsampling, quality), quality, 0);
    if (rc == 0 && encoded != nullptr) {
        try {
            out.assign(encoded, encoded + size);
        } catch (const std::bad_alloc&) {
            out.clear();
        }
    }
    tjFree(encoded);
    return out;
}
