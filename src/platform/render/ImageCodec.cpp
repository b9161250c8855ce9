/*
 * Turns PNG and JPEG bytes into RGBA textures, and textures back into bytes. Decoding picks a
 * codec by signature, checks the header's size against the limits, works out the kept size and
 * reserves its memory before it allocates pixels. Decoded rows then go through a RowSink, either
 * straight into the picture or into a RowShrinker that averages them down, and the Reservation
 * hands the finished texture over or gives its bytes back on an early return. libpng and libjpeg
 * leave by longjmp, so the calls that parse or write data sit in small functions with their own
 * setjmp, which return false on failure.
 */
#include "platform/render/ImageCodec.h"

// clang-format off: jpeglib.h needs the size types of stdio.h first.
#include <jerror.h>
#include <jpeglib.h>
#include <cstdio>
// clang-format on
#include <png.h>
#include <turbojpeg.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <csetjmp>
#include <cstring>
#include <memory>
#include <new>
#include <optional>

#include "platform/render/ExifOrientation.h"

using platform::Result;
using platform::Status;

namespace {

constexpr std::array<std::uint8_t, 8> kPngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

Status Failure(std::string text, Status::Kind kind = Status::Kind::InvalidData) {
    return Status::Failure(kind, std::move(text));
}

// Clamping before the cast matters: a limit of -1 would otherwise become a huge unsigned bound,
// while now it admits nothing. A size that passes also fits an int, which the casts in both
// decoders rely on.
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

struct Size {
    int width;
    int height;
};

// The size a picture of width x height is kept at: scaled down, aspect kept, to fit the box
// (sides given as they are stored, so a turned photo fits its box once upright).
Size Fitted(int width, int height, const DecodeLimits& limits, bool swapped) {
    // A photo stored as 4000 x 3000 that is shown turned, with a fit box of 300 x 400, is measured
    // against 400 x 300. The scale is 0.1, it is kept at 400 x 300, and the later turn makes that
    // 300 x 400.
    const int fitW = swapped ? limits.fitHeight : limits.fitWidth;
    const int fitH = swapped ? limits.fitWidth : limits.fitHeight;
    // Starts at 1 and can only fall, so a picture is never enlarged, and the tighter of the two
    // sides decides.
    double scale = 1.0;
    if (fitW > 0) {
        scale = std::min(scale, static_cast<double>(fitW) / width);
    }
    if (fitH > 0) {
        scale = std::min(scale, static_cast<double>(fitH) / height);
    }
    if (scale >= 1.0) {
        return {width, height};
    }
    // Rounding may reach 0 for thin pictures: 1000 x 2 in a 100 x 100 box scales by 0.1 to 100 x
    // 0.2, and the height is raised to 1.
    return {std::max(1, static_cast<int>(std::lround(width * scale))),
            std::max(1, static_cast<int>(std::lround(height * scale)))};
}

// The memory a picture of that size is kept in, reserved before it is decoded.
class Reservation {
public:
    Reservation(PictureMemory* m, std::size_t b) : memory(m), bytes(b) {}
    Reservation(const Reservation&) = delete;
    Reservation& operator=(const Reservation&) = delete;
    // Covers the returns between Take and Hand, such as a failed decode. Once Hand has run, the
    // byte count has gone to the picture memory along with the texture, and releasing it here
    // would subtract it twice.
    ~Reservation() {
        if (taken && !handedOver) {
            memory->Unreserve(bytes);
        }
    }
    // Without a picture memory nothing is counted: the call succeeds, but `taken` stays false, so
    // the destructor has nothing to release. False means that the memory refused the bytes.
    bool Take() {
        taken = memory != nullptr && memory->Reserve(bytes);
        return memory == nullptr || taken;
    }
    TexturePtr Hand(Texture picture) {
        if (memory == nullptr) {
            return std::make_shared<Texture>(std::move(picture));
        }
        handedOver = true;
        return memory->Hold(std::move(picture), bytes);
    }

private:
    PictureMemory* memory;
    std::size_t bytes;
    bool taken = false;
    bool handedOver = false;
};

std::string BudgetError(const char* format, Size size, const PictureMemory& memory) {
    return std::string(format) + ": no room for a " + std::to_string(size.width) + " x " +
           std::to_string(size.height) + " picture within the picture memory of " +
           std::to_string(memory.Budget() >> 20) + " MiB; it is skipped";
}

// Shrinks RGBA rows, fed top to bottom, to a smaller size by averaging every source pixel into
// the target pixel it falls in, weighted by its alpha so that transparent pixels lend no colour.
// Holds one target row of sums, so a large source never needs to be held whole.
class RowShrinker {
public:
    // The target should be no larger than the source on either side, so that each target pixel
    // receives at least one source pixel. `out` must hold target width x height x 4 bytes and
    // outlive the shrinker.
    RowShrinker(int srcWidth, int srcHeight, Size target, std::uint8_t* out)
        : srcW(srcWidth),
          srcH(srcHeight),
          dstW(target.width),
          dstH(target.height),
          pixels(out),
          sums(static_cast<std::size_t>(target.width) * 4),
          counts(target.width) {
        // The column mapping is the same for every row, so it is worked out once. Ten columns
        // shrunk to four map to 0 0 0 1 1 2 2 2 3 3. The 64-bit product keeps x * dstW from
        // overflowing an int.
        for (int x = 0; x < srcW; ++x) {
            columns.push_back(static_cast<int>(static_cast<std::int64_t>(x) * dstW / srcW));
        }
    }

    // Expects exactly srcH rows, in order. A row that maps to a new target row first writes out
    // the sums of the previous one, and the last source row writes out the final sums, so callers
    // need no closing call.
    void Push(const std::uint8_t* row) {
        const int targetRow = static_cast<int>(static_cast<std::int64_t>(y) * dstH / srcH);
        // The first row passes through here as well, because currentRow starts at -1; Flush then
        // returns without writing.
        if (targetRow != currentRow) {
            Flush();
            currentRow = targetRow;
        }
        for (int x = 0; x < srcW; ++x) {
            const std::uint8_t* p = row + static_cast<std::size_t>(x) * 4;
            std::uint64_t* sum = &sums[static_cast<std::size_t>(columns[x]) * 4];
            const std::uint64_t alpha = p[3];
            sum[0] += p[0] * alpha;
            sum[1] += p[1] * alpha;
            sum[2] += p[2] * alpha;
            sum[3] += alpha;
            ++counts[static_cast<std::size_t>(columns[x])];
        }
        if (++y == srcH) {
            Flush();
        }
    }

private:
    void Flush() {
        if (currentRow < 0) {
            return;
        }
        std::uint8_t* out = pixels + static_cast<std::size_t>(currentRow) * dstW * 4;
        for (int x = 0; x < dstW; ++x) {
            std::uint64_t* sum = &sums[static_cast<std::size_t>(x) * 4];
            const std::uint64_t n = counts[static_cast<std::size_t>(x)];
            std::uint8_t* q = out + static_cast<std::size_t>(x) * 4;
            const std::uint64_t alpha = sum[3];
            for (int c = 0; c < 3; ++c) {
                // Opaque red (255, 0, 0, 255) averaged with transparent white gives a red sum of
                // 65025 and an alpha sum of 255, so red stays 255 rather than fading towards
                // white. Adding half the divisor rounds to nearest. A block that is wholly
                // transparent has no weight to divide by and becomes black.
                q[c] = alpha > 0 ? static_cast<std::uint8_t>((sum[c] + alpha / 2) / alpha) : 0;
            }
            // Alpha is averaged over the pixel count, not over itself: the same two pixels give
            // (255 + 1) / 2 = 128.
            q[3] = n > 0 ? static_cast<std::uint8_t>((alpha + n / 2) / n) : 0;
            // The sums are shared by all target rows, so they must be back at zero before the next
            // one starts to add.
            sum[0] = sum[1] = sum[2] = sum[3] = 0;
            counts[static_cast<std::size_t>(x)] = 0;
        }
    }

    int srcW, srcH, dstW, dstH;
    std::uint8_t* pixels;
    std::vector<std::uint64_t> sums;
    std::vector<std::uint64_t> counts;
    std::vector<int> columns;
    int y = 0;
    int currentRow = -1;
};

// Where decoded rows go: straight into the picture, or through the shrinker.
struct RowSink {
    // The decoders set either this or `shrinker`, never both, and that choice decides where Target
    // points and whether Done passes the row on.
    std::uint8_t* direct;  // the picture, when it keeps its size
    std::size_t stride;
    RowShrinker* shrinker;
    // Counts finished rows; Target uses it to find the next row's place, so Done must follow each
    // decoded row.
    int row = 0;

    // The buffer the next row is to be decoded into.
    std::uint8_t* Target(std::uint8_t* scratch) const {
        // The scratch row can be reused for each call because the shrinker adds it to its sums
        // within Done and keeps no pointer to it.
        return direct != nullptr ? direct + static_cast<std::size_t>(row) * stride : scratch;
    }
    void Done(const std::uint8_t* decoded) {
        if (shrinker != nullptr) {
            shrinker->Push(decoded);
        }
        ++row;
    }
};

// ---- PNG decoding (libpng's full API: its simplified reader returns 16-bit interlaced files
// with their rows out of order). libpng reports errors by longjmp, so the frames that call into
// it hold no objects with destructors and the callbacks never throw.

struct PngReadContext {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t offset;
    char error[128];
};

// Copies the message into the caller's context, cut to fit, because the jump abandons the frames
// between here and the setjmp. DecodePng reads it from there once the helper has returned false.
[[noreturn]] void OnPngReadError(png_structp png, png_const_charp message) {
    auto* context = static_cast<PngReadContext*>(png_get_error_ptr(png));
    std::snprintf(context->error, sizeof context->error, "%s", message);
    png_longjmp(png, 1);
}

// Warnings are dropped and work goes on, for reading and writing alike; without a handler libpng
// would print them.
void OnPngWarning(png_structp, png_const_charp) {}

void OnPngRead(png_structp png, png_bytep out, png_size_t length) {
    // The error pointer doubles as the read state, which is why ReadPngHeader passes null as the
    // read function's own pointer.
    auto* context = static_cast<PngReadContext*>(png_get_error_ptr(png));
    // Comparing with the bytes left, instead of adding length to offset, cannot overflow. It also
    // keeps offset at or below size, so the subtraction never wraps.
    if (length > context->size - context->offset) {
        png_error(png, "truncated data");
    }
    std::memcpy(out, context->data + context->offset, length);
    context->offset += length;
}

bool ReadPngHeader(png_structp png, png_infop info) {
    // Each helper sets the jump target anew, because one set by a function that has already
    // returned must not be jumped to.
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
bool SetPngTransforms(png_structp png, png_infop info) {
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_set_expand(png);
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    // Fills in opaque alpha only where the picture has none; alpha that came from the file or from
    // tRNS is kept.
    png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // The rest of the decoder steps through rows as width x 4 bytes, so any other layout has to
    // stop here. The png_error call jumps back to the setjmp above and thus ends as a false return
    // with a message.
    if (png_get_channels(png, info) != 4 || png_get_bit_depth(png, info) != 8 ||
        png_get_rowbytes(png, info) != std::size_t{png_get_image_width(png, info)} * 4) {
        png_error(png, "unsupported pixel layout");
    }
    return true;
}

// An interlaced picture needs all of its rows at once: its passes revisit every row.
bool ReadPngWhole(png_structp png, png_bytepp rows) {
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_read_image(png, rows);
    return true;
}

// Suits pictures without interlacing, whose rows arrive finished and from top to bottom, the order
// RowShrinker needs.
bool ReadPngRows(png_structp png, png_uint_32 height, RowSink* sink, std::uint8_t* scratch) {
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    for (png_uint_32 y = 0; y < height; ++y) {
        std::uint8_t* row = sink->Target(scratch);
        png_read_row(png, row, nullptr);
        sink->Done(row);
    }
    return true;
}

// Frees libpng's structs on every return from DecodePng. It may live there because the jumps land
// inside the helpers and never cross DecodePng's own frame.
struct PngReader {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~PngReader() { png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr); }
};

Result<TexturePtr> DecodePng(std::span<const std::uint8_t> bytes, const DecodeLimits& limits) {
    // libpng keeps this address for both errors and reading. Being declared before the reader, the
    // context is destroyed after it.
    PngReadContext context{bytes.data(), bytes.size(), 0, {}};
    PngReader reader;
    reader.png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, &context, OnPngReadError, OnPngWarning);
    if (reader.png == nullptr || (reader.info = png_create_info_struct(reader.png)) == nullptr) {
        return Failure("PNG: out of memory", Status::Kind::TooLarge);
    }
    if (!ReadPngHeader(reader.png, reader.info)) {
        return Failure(std::string("PNG: ") + context.error);
    }
    // Only the header has been read: refuse oversized pictures before allocating their pixels.
    const png_uint_32 width = png_get_image_width(reader.png, reader.info);
    const png_uint_32 height = png_get_image_height(reader.png, reader.info);
    if (!WithinLimits(width, height, limits)) {
        return Failure(SizeError("PNG", width, height, limits), Status::Kind::TooLarge);
    }
    const bool interlaced = png_get_interlace_type(reader.png, reader.info) != PNG_INTERLACE_NONE;
    const Size kept = Fitted(static_cast<int>(width), static_cast<int>(height), limits, false);
    Reservation reservation(limits.memory, static_cast<std::size_t>(kept.width) * kept.height * 4);
    if (!reservation.Take()) {
        return Failure(BudgetError("PNG", kept, *limits.memory), Status::Kind::TooLarge);
    }
    if (!SetPngTransforms(reader.png, reader.info)) {
        return Failure(std::string("PNG: ") + context.error);
    }
    const bool shrinks = kept.width != static_cast<int>(width);
    std::vector<std::uint8_t> pixels;
    std::vector<std::uint8_t> source;  // the whole picture (interlaced) or one row
    std::vector<png_bytep> rows;
    try {
        pixels.resize(static_cast<std::size_t>(kept.width) * kept.height * 4);
        if (interlaced && shrinks) {
            source.resize(std::size_t{width} * height * 4);
        } else if (shrinks) {
            source.resize(std::size_t{width} * 4);
        }
        if (interlaced) {
            rows.resize(height);
        }
    } catch (const std::bad_alloc&) {
        // Running out of real memory is reported with the same kind as a refused reservation, and
        // the return gives the reserved bytes back.
        return Failure("PNG: out of memory for the pixels", Status::Kind::TooLarge);
    }
    std::optional<RowShrinker> shrinker;
    if (shrinks) {
        shrinker.emplace(static_cast<int>(width), static_cast<int>(height), kept, pixels.data());
    }
    RowSink sink{shrinks ? nullptr : pixels.data(), std::size_t{width} * 4,
                 shrinker ? &*shrinker : nullptr};
    if (interlaced) {
        std::uint8_t* whole = shrinks ? source.data() : pixels.data();
        for (png_uint_32 y = 0; y < height; ++y) {
            rows[y] = whole + std::size_t{y} * width * 4;
        }
        if (!ReadPngWhole(reader.png, rows.data())) {
            return Failure(std::string("PNG: ") + context.error);
        }
        // Averaging has to wait until every pass is in, because the earlier passes leave rows
        // incomplete.
        for (png_uint_32 y = 0; shrinks && y < height; ++y) {
            sink.Done(rows[y]);
        }
    } else if (!ReadPngRows(reader.png, height, &sink, source.data())) {
        return Failure(std::string("PNG: ") + context.error);
    }
    return reservation.Hand(Texture(kept.width, kept.height, std::move(pixels)));
}

// ---- JPEG decoding (libjpeg's full API: TurboJPEG cannot give CMYK pixels, scale while
// decoding or hand over the EXIF block). libjpeg reports errors by longjmp, so the frames that
// call into it hold no objects with destructors.

constexpr int kMaxJpegScans = 500;  // TurboJPEG's own limit for progressive files

struct JpegErrors {
    // Must stay the first member: libjpeg hands the callbacks a pointer to the manager, and they
    // cast it back to the whole JpegErrors.
    jpeg_error_mgr manager;
    jpeg_progress_mgr progress;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX + 64];
};

[[noreturn]] void OnJpegError(j_common_ptr cinfo) {
    auto* errors = reinterpret_cast<JpegErrors*>(cinfo->err);
    // Gets its own wording: a file with 12-bit samples fails with "12-bit samples are not
    // supported, only 8-bit". Other errors use libjpeg's text.
    if (errors->manager.msg_code == JERR_BAD_PRECISION) {
        std::snprintf(errors->message, sizeof errors->message,
                      "%d-bit samples are not supported, only 8-bit",
                      errors->manager.msg_parm.i[0]);
    } else {
        char text[JMSG_LENGTH_MAX] = {};
        (*cinfo->err->format_message)(cinfo, text);
        std::snprintf(errors->message, sizeof errors->message, "%s", text);
    }
    std::longjmp(errors->jump, 1);
}

// A warning means damaged data (a truncated scan comes out grey-filled otherwise): a failure.
void OnJpegMessage(j_common_ptr cinfo, int level) {
    // Negative levels are warnings; 0 and above are trace messages, which are ignored.
    if (level < 0) {
        OnJpegError(cinfo);
    }
}

// Stops progressive files built to burn time with endless scans.
void OnJpegProgress(j_common_ptr cinfo) {
    auto* decompress = reinterpret_cast<j_decompress_ptr>(cinfo);
    // The decompressor check comes first because input_scan_number exists only in that struct.
    // Scan 500 still passes and scan 501 ends the decode.
    if (cinfo->is_decompressor && decompress->input_scan_number > kMaxJpegScans) {
        auto* errors = reinterpret_cast<JpegErrors*>(cinfo->err);
        std::snprintf(errors->message, sizeof errors->message,
                      "progressive JPEG with more than %d scans", kMaxJpegScans);
        std::longjmp(errors->jump, 1);
    }
}

bool ReadJpegHeader(j_decompress_ptr cinfo, JpegErrors* errors, const std::uint8_t* data,
                    std::size_t size) {
    if (setjmp(errors->jump)) {
        return false;
    }
    jpeg_mem_src(cinfo, data, static_cast<unsigned long>(size));
    // Has to be asked for before the header is read, as libjpeg otherwise skips the block and
    // JpegOrientation would find nothing. The length bound is high enough for any APP1 block.
    jpeg_save_markers(cinfo, JPEG_APP0 + 1, 0xffff);
    jpeg_read_header(cinfo, TRUE);
    return true;
}

// Colour of one row of CMYK samples, in place. Adobe's tools store the inks inverted (and say
// so with their marker); without the marker 0 means no ink.
void CmykToRgba(std::uint8_t* row, JDIMENSION width, bool inverted) {
    for (JDIMENSION x = 0; x < width; ++x) {
        std::uint8_t* p = row + static_cast<std::size_t>(x) * 4;
        // From here `k` and `ink` both say how much light gets through, with 255 for no ink, so
        // their product is the colour. Without the marker, a cyan sample of 55 and a black one of
        // 127 become 200 and 128, and red is (25600 + 127) / 255 = 100.
        const unsigned k = inverted ? p[3] : 255u - p[3];
        for (int c = 0; c < 3; ++c) {
            const unsigned ink = inverted ? p[c] : 255u - p[c];
            p[c] = static_cast<std::uint8_t>((ink * k + 127) / 255);
        }
        // Overwrites the black sample, so it must come after all three colours have used it.
        p[3] = 255;
    }
}

bool ReadJpegRows(j_decompress_ptr cinfo, JpegErrors* errors, RowSink* sink, std::uint8_t* scratch,
                  bool cmyk) {
    if (setjmp(errors->jump)) {
        return false;
    }
    jpeg_start_decompress(cinfo);
    while (cinfo->output_scanline < cinfo->output_height) {
        JSAMPROW row = sink->Target(scratch);
        // This return leaves no message behind, in contrast to a jump; DecodeJpeg sees the empty
        // text and supplies its own.
        if (jpeg_read_scanlines(cinfo, &row, 1) != 1) {
            return false;
        }
        // Has to happen before Done: until then the fourth byte is black ink, and the shrinker
        // would take it for alpha and weight the colours by it.
        if (cmyk) {
            CmykToRgba(row, cinfo->output_width, cinfo->saw_Adobe_marker);
        }
        sink->Done(row);
    }
    jpeg_finish_decompress(cinfo);
    return true;
}

// Holds the decompressor together with the error state it points to, so an instance must stay
// where it was built. The handlers are installed in the constructor because creating the
// decompressor can already report an error.
struct JpegReader {
    jpeg_decompress_struct cinfo{};
    JpegErrors errors{};
    JpegReader() {
        cinfo.err = jpeg_std_error(&errors.manager);
        errors.manager.error_exit = OnJpegError;
        errors.manager.emit_message = OnJpegMessage;
        errors.progress.progress_monitor = OnJpegProgress;
    }
    // Also runs when creation failed. The struct starts zeroed, and libjpeg frees nothing when its
    // memory manager was never set up.
    ~JpegReader() { jpeg_destroy_decompress(&cinfo); }
};

bool CreateJpeg(JpegReader& reader) {
    if (setjmp(reader.errors.jump)) {
        return false;
    }
    jpeg_create_decompress(&reader.cinfo);
    // Must follow the creation call, which clears the struct apart from a few fields such as the
    // error manager; set earlier, the scan limit would be lost.
    reader.cinfo.progress = &reader.errors.progress;
    return true;
}

PictureOrientation JpegOrientation(const jpeg_decompress_struct& cinfo) {
    static constexpr std::uint8_t kExif[] = {'E', 'x', 'i', 'f', 0, 0};
    for (jpeg_saved_marker_ptr m = cinfo.marker_list; m != nullptr; m = m->next) {
        // APP1 blocks also carry other data, such as XMP, so the header decides, and the length is
        // checked before the bytes are compared. The first EXIF block found wins.
        if (m->marker == JPEG_APP0 + 1 && m->data_length >= sizeof kExif &&
            std::memcmp(m->data, kExif, sizeof kExif) == 0) {
            return ReadExifOrientation(std::span(m->data, m->data_length));
        }
    }
    return PictureOrientation::Upright;
}

Result<TexturePtr> DecodeJpeg(std::span<const std::uint8_t> bytes, const DecodeLimits& limits) {
    JpegReader reader;
    if (!CreateJpeg(reader)) {
        return Failure(std::string("JPEG: ") + reader.errors.message);
    }
    jpeg_decompress_struct& cinfo = reader.cinfo;
    if (!ReadJpegHeader(&cinfo, &reader.errors, bytes.data(), bytes.size())) {
        return Failure(std::string("JPEG: ") + reader.errors.message);
    }
    const auto width = static_cast<std::uint64_t>(cinfo.image_width);
    const auto height = static_cast<std::uint64_t>(cinfo.image_height);
    if (!WithinLimits(width, height, limits)) {
        return Failure(SizeError("JPEG", width, height, limits), Status::Kind::TooLarge);
    }
    const PictureOrientation orientation = JpegOrientation(cinfo);
    // Both sides are still as stored, since the turn comes last. The reservation is right either
    // way, because swapping the sides leaves the pixel count unchanged.
    const Size kept =
        Fitted(static_cast<int>(width), static_cast<int>(height), limits, SwapsSides(orientation));
    Reservation reservation(limits.memory, static_cast<std::size_t>(kept.width) * kept.height * 4);
    if (!reservation.Take()) {
        return Failure(BudgetError("JPEG", kept, *limits.memory), Status::Kind::TooLarge);
    }
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    // libjpeg converts YCCK to CMYK but neither of them to RGB, so ReadJpegRows finishes the job
    // with CmykToRgba. Both output layouts take 4 bytes a pixel, and the buffers need no
    // distinction.
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    // The decoder scales by n/8 itself; the smallest n that still covers the kept size leaves
    // the shrinker only the last step.
    int eighths = 8;
    // For 4000 x 3000 kept at 1000 x 750 this stops at n = 2, which gives exactly that size, so no
    // shrinker is needed. Kept at 900 x 675 it also stops at 2, as n = 1 would give only 500 x
    // 375, and the shrinker goes from 1000 to 900.
    while (eighths > 1 &&
           (width * (eighths - 1) + 7) / 8 >= static_cast<std::uint64_t>(kept.width) &&
           (height * (eighths - 1) + 7) / 8 >= static_cast<std::uint64_t>(kept.height)) {
        --eighths;
    }
    cinfo.scale_num = static_cast<unsigned>(eighths);
    cinfo.scale_denom = 8;
    // Worked out here because the buffers are needed before decompression starts. Adding 7 rounds
    // up as libjpeg does: a width of 1001 at 4/8 becomes 501.
    const int decodedW = static_cast<int>((width * eighths + 7) / 8);
    const int decodedH = static_cast<int>((height * eighths + 7) / 8);
    const bool shrinks = decodedW != kept.width || decodedH != kept.height;
    std::vector<std::uint8_t> pixels;
    std::vector<std::uint8_t> scratch;
    try {
        pixels.resize(static_cast<std::size_t>(kept.width) * kept.height * 4);
        scratch.resize(static_cast<std::size_t>(decodedW) * 4);
    } catch (const std::bad_alloc&) {
        return Failure("JPEG: out of memory for the pixels", Status::Kind::TooLarge);
    }
    std::optional<RowShrinker> shrinker;
    if (shrinks) {
        shrinker.emplace(decodedW, decodedH, kept, pixels.data());
    }
    RowSink sink{shrinks ? nullptr : pixels.data(), static_cast<std::size_t>(decodedW) * 4,
                 shrinker ? &*shrinker : nullptr};
    if (!ReadJpegRows(&cinfo, &reader.errors, &sink, scratch.data(), cmyk)) {
        return Failure(std::string("JPEG: ") + (reader.errors.message[0] != '\0'
                                                    ? reader.errors.message
                                                    : "the picture data ended early"));
    }
    if (cinfo.output_width != static_cast<JDIMENSION>(decodedW) ||
        cinfo.output_height != static_cast<JDIMENSION>(decodedH)) {
        return Failure("JPEG: the decoder's scaled size differs from the expected one");
    }
    Texture picture(kept.width, kept.height, std::move(pixels));
    // Turning after the shrink means that only the kept pixels are moved, not the full photo.
    if (orientation != PictureOrientation::Upright) {
        picture = Oriented(picture, orientation);
    }
    return reservation.Hand(std::move(picture));
}

// Owns the TurboJPEG handle, so each return in EncodeJpeg releases it; a handle that could not be
// created is held as null and skipped.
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

// ---- PNG encoding (the full API, for control over compression level and filters).

// Encoding fails only for lack of memory; the empty result says so, no text needed.
[[noreturn]] void OnPngWriteError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

void OnPngWrite(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_error_ptr(png));
    bool stored = true;
    // A C++ exception must not travel through libpng's C frames, so it is caught here and turned
    // into a libpng error.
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

// The bytes go to memory, so there is nothing to flush; with no function given, libpng would fall
// back to flushing a stdio file.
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
    // Reached by a value that none of the cases names, which is then treated like Adaptive.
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
    // Values out of range are pulled in rather than refused: 12 acts as 9, and -1 means no
    // compression, not zlib's default level.
    png_set_compression_level(png, std::clamp(options.compressionLevel, 0, 9));
    png_set_filter(png, PNG_FILTER_TYPE_BASE, FilterMask(options.filter));
    png_write_info(png, info);
    const std::uint8_t* row = texture.Pixels().data();
    const std::size_t stride = static_cast<std::size_t>(texture.Width()) * 4;
    for (int y = 0; y < texture.Height(); ++y, row += stride) {
        // The cast only satisfies the parameter type; libpng filters a copy of the row, so the
        // texture stays unchanged.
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
    // Auto keeps full colour resolution from quality 90 up and halves it in both directions below:
    // 90 gives 4:4:4, 89 gives 4:2:0.
    return quality >= 90 ? TJSAMP_444 : TJSAMP_420;
}

}  // namespace

ImageFormat SniffImageFormat(std::span<const std::uint8_t> bytes) {
    if (bytes.size() >= kPngSignature.size() &&
        std::equal(kPngSignature.begin(), kPngSignature.end(), bytes.begin())) {
        return ImageFormat::Png;
    }
    // The third byte is the start of the marker that follows the opening one. The size checks come
    // first, so shorter input ends up as Unknown.
    if (bytes.size() >= 3 && bytes[0] == 0xff && bytes[1] == 0xd8 && bytes[2] == 0xff) {
        return ImageFormat::Jpeg;
    }
    return ImageFormat::Unknown;
}

// The content alone picks the decoder. Each one enforces the limits itself, and an Unknown format
// falls through to a message that tells empty input from foreign data.
Result<TexturePtr> DecodeImage(std::span<const std::uint8_t> bytes, DecodeLimits limits) {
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

// An empty result stands for an empty texture or a failure; a file cut off halfway is never
// returned.
std::vector<std::uint8_t> EncodePng(const Texture& texture, PngOptions options) {
    std::vector<std::uint8_t> out;
    if (texture.Empty()) {
        return out;
    }
    // The output vector travels as the error pointer, which is where OnPngWrite looks for it.
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &out, OnPngWriteError, OnPngWarning);
    if (png == nullptr) {
        return out;
    }
    png_infop info = png_create_info_struct(png);
    const bool written = info != nullptr && WritePng(png, info, texture, options);
    // Runs after success and failure alike, since a libpng error has already ended inside WritePng
    // as a false return.
    png_destroy_write_struct(&png, &info);
    if (!written) {
        // Rows written before the error are already in the vector and have to go.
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
    // Clamped before the call below, so the choice of subsampling and the encoder see the same
    // quality.
    quality = std::clamp(quality, 1, 100);
    unsigned char* encoded = nullptr;
    unsigned long size = 0;
    // A pitch of 0 means tightly packed rows. The null buffer makes TurboJPEG allocate one itself,
    // which is why tjFree has to release it.
    const int rc =
        tjCompress2(tj.handle, texture.Pixels().data(), texture.Width(), 0, texture.Height(),
                    TJPF_RGBA, &encoded, &size, TurboSubsampling(subsampling, quality), quality, 0);
    if (rc == 0 && encoded != nullptr) {
        // Caught here so that tjFree still runs when the copy cannot be allocated; the caller then
        // gets an empty result.
        try {
            out.assign(encoded, encoded + size);
        } catch (const std::bad_alloc&) {
            out.clear();
        }
    }
    tjFree(encoded);
    return out;
}
