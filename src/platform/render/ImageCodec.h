// Picture bytes to textures and back: PNG through libpng, JPEG through TurboJPEG.
//
// Decoding takes untrusted bytes (downloads, cache files): the format is sniffed from the
// signature, the size is checked against the limits from the header before any pixel buffer
// is allocated, and corrupt or truncated data is reported as an error, never a crash.
//
//   platform::Result<TexturePtr> decoded = DecodeImage(bytes);
//   if (!decoded) { log(decoded.Error()); return; }
//   std::vector<std::uint8_t> png = EncodePng(**decoded);
//   std::vector<std::uint8_t> jpeg = EncodeJpeg(**decoded, 75);
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/engine/Status.h"
#include "platform/render/Texture.h"

enum class ImageFormat { Unknown, Png, Jpeg };

// Recognises PNG and JPEG by their leading bytes only.
ImageFormat SniffImageFormat(std::span<const std::uint8_t> bytes);

struct DecodeLimits {
    // A larger picture is refused before any pixel is decoded.
    int maxWidth = 8192;
    int maxHeight = 8192;
    // A picture is kept no larger than it is ever shown: scaled down while decoding, aspect
    // kept, to fit this box once upright (0: no bound on that side).
    int fitWidth = 0;
    int fitHeight = 0;
    // Where the kept picture is counted; one that does not fit is refused. Null: not counted.
    PictureMemory* memory = &PictureMemory::Process();
};

// PNG of any colour type, bit depth or interlacing, and JPEG (baseline, progressive,
// arithmetic-coded; grey, colour, CMYK and Adobe's inverted CMYK) to RGBA8, a JPEG turned
// upright by its EXIF orientation. A JPEG that the decoder can only read with warnings (a
// truncated scan, for one), or whose samples are not 8-bit, is a failure saying so.
// The texture is RGBA8, top row first. A picture over a limit fails as too large, anything
// else as invalid data.
platform::Result<TexturePtr> DecodeImage(std::span<const std::uint8_t> bytes,
                                         DecodeLimits limits = {});

enum class PngFilter {
    None,
    Sub,
    Up,
    Average,
    Paeth,
    Adaptive,  // libpng picks per row among all five
};

// The defaults favour speed: encoding runs on the main thread inside a frame. Against libpng's
// own defaults (zlib level 6, adaptive filtering) they took about a fifth of the time on a photo,
// a screenshot and a filter overlay, for files 10 to 20 % larger (overlays about twice as large).
struct PngOptions {
    int compressionLevel = 2;  // zlib level 0 (stored) to 9; clamped
    PngFilter filter = PngFilter::Up;
};

// An 8-bit RGBA, non-interlaced PNG. Empty on failure (an empty texture, for one).
std::vector<std::uint8_t> EncodePng(const Texture& texture, PngOptions options = {});

enum class ChromaSubsampling {
    Auto,    // 4:4:4 at quality 90 and above, where colour bleeding would be the visible loss
    Yuv420,  // 4:2:0
    Yuv444,  // 4:4:4
};

// A baseline JPEG; alpha is dropped. Quality is clamped to 1..100. Empty on failure.
std::vector<std::uint8_t> EncodeJpeg(const Texture& texture, int quality,
                                     ChromaSubsampling subsampling = ChromaSubsampling::Auto);
