/*
 * Checks the picture encoders and DecodeImage against each other and against files made by other
 * means. For PNG layouts, a table describes each pixel twice, once as raw file samples and once as
 * the RGBA they should decode to; the samples are packed into rows, written by libpng into memory,
 * decoded, and compared with the second description. The remaining tests encode generated
 * textures, then decode them whole, cut short, damaged or with a forged size, and look at the
 * pixels, the error text or the largest allocation. The tests share only the helpers, so they can
 * run in any order.
 */
#include "platform/render/ImageCodec.h"

#include <gtest/gtest.h>
#include <png.h>
#include <turbojpeg.h>

#include <csetjmp>
#include <functional>
#include <random>
#include <string>

#include "platform/render/AllocationProbe.h"
#include "platform/render/TestPictures.h"

using platform::Result;

namespace {

using testpictures::PatternTexture;
using testpictures::SmoothTexture;
using Bytes = std::vector<std::uint8_t>;

// Compares the sizes first, so that the loops stay inside both textures. The ASSERT macros return
// from this helper only: after a mismatch the first wrong pixel is reported and the calling test
// carries on with its next case.
void ExpectSamePixels(const Texture& expected, const Texture& actual) {
    ASSERT_EQ(expected.Width(), actual.Width());
    ASSERT_EQ(expected.Height(), actual.Height());
    for (int y = 0; y < expected.Height(); ++y) {
        for (int x = 0; x < expected.Width(); ++x) {
            const Rgba e = expected.GetPixel(x, y);
            const Rgba a = actual.GetPixel(x, y);
            ASSERT_TRUE(e == a) << "pixel " << x << "," << y << ": expected " << int(e.r) << " "
                                << int(e.g) << " " << int(e.b) << " " << int(e.a) << ", got "
                                << int(a.r) << " " << int(a.g) << " " << int(a.b) << " "
                                << int(a.a);
        }
    }
}

// Mean absolute difference over the colour channels.
double MeanColourError(const Texture& a, const Texture& b) {
    // Walks the size of the first texture, so the second must be at least as large, and the first
    // must not be empty, since the sum is divided by its pixel count. Alpha is left out because
    // JPEG does not keep it.
    double sum = 0;
    for (int y = 0; y < a.Height(); ++y) {
        for (int x = 0; x < a.Width(); ++x) {
            const Rgba p = a.GetPixel(x, y);
            const Rgba q = b.GetPixel(x, y);
            sum += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b);
        }
    }
    return sum / (3.0 * a.Width() * a.Height());
}

// ---- PNG files in every layout, written with libpng itself.

struct PngLayout {
    const char* name;
    // Colour type and bit depth go unchanged into png_set_IHDR, so they must be a pair that PNG
    // permits; palette pictures, for instance, stop at 8 bits.
    int colourType;
    int bitDepth;
    bool interlaced;
    // File samples of pixel (x, y), one per channel, at the file's bit depth.
    std::function<std::vector<unsigned>(int x, int y)> samples;
    // Must describe the same pixel as samples, already converted to 8-bit RGBA. The two are
    // written separately, so a change to one formula needs the same change in the other.
    std::function<Rgba(int x, int y)> expected;
};

// Sixteen entries are exactly what a 4-bit index can address. Both palette layouts take their
// samples modulo this number, so no index points past the palette.
constexpr int kPaletteSize = 16;

// For indices 0 to 15 no channel leaves the range of a byte: entry 15 is (240, 15, 105). A larger
// palette would wrap red from index 16 on.
png_color PaletteColour(int i) {
    return png_color{static_cast<png_byte>(i * 16), static_cast<png_byte>(255 - i * 16),
                     static_cast<png_byte>(i * 7)};
}
// The first four entries get alpha 0, 60, 120 and 180, the others are opaque, so one palette
// covers full, partial and no transparency.
std::uint8_t PaletteAlpha(int i) {
    return i < 4 ? static_cast<std::uint8_t>(i * 60) : 255;
}
Rgba PaletteRgba(int i) {
    const png_color c = PaletteColour(i);
    return Rgba{c.red, c.green, c.blue, PaletteAlpha(i)};
}

// Lays out one row as PNG stores it before filtering: channels in order, 16-bit samples as two
// bytes, and samples under 8 bits packed with the leftmost pixel in the highest bits. Five 4-bit
// indices 0, 1, 2, 3, 4 become 0x01, 0x23, 0x40.
Bytes PackRow(const PngLayout& layout, int width, int y) {
    Bytes row;
    unsigned bits = 0;
    int bitCount = 0;
    for (int x = 0; x < width; ++x) {
        for (unsigned sample : layout.samples(x, y)) {
            if (layout.bitDepth == 16) {
                // PNG keeps 16-bit samples with the high byte first, and libpng takes rows in that
                // order unless told to swap.
                row.push_back(static_cast<std::uint8_t>(sample >> 8));
                row.push_back(static_cast<std::uint8_t>(sample));
            } else if (layout.bitDepth == 8) {
                row.push_back(static_cast<std::uint8_t>(sample));
            } else {
                bits = (bits << layout.bitDepth) | sample;
                bitCount += layout.bitDepth;
                // Depths of 1, 2 and 4 divide 8 evenly, so the count hits 8 exactly and no sample
                // straddles two bytes.
                if (bitCount == 8) {
                    row.push_back(static_cast<std::uint8_t>(bits));
                    bits = 0;
                    bitCount = 0;
                }
            }
        }
    }
    if (bitCount > 0) {
        // A partly filled last byte is moved up so that its pixels start at the top bit. The 1-bit
        // row 0, 1, 0, 1, 0 has gathered 01010, and shifting by 3 gives 0x50. Each row starts on a
        // fresh byte.
        row.push_back(static_cast<std::uint8_t>(bits << (8 - bitCount)));
    }
    return row;
}

// libpng calls this many times for one file, with a piece each time. The io pointer is the vector
// handed to png_set_write_fn, and pieces are appended in the order they arrive.
void AppendToBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// libpng reports errors by jumping back to the setjmp below, which skips C++ destructors. The rows
// and the output vector therefore belong to WritePng, and no local here needs a destructor. When
// this returns false, the output may already hold part of a file.
bool WritePngFile(const PngLayout& layout, int width, int height, png_bytepp rows, Bytes* out) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // Returns 0 when first passed, and nonzero when a later libpng call fails and jumps here. It
    // has to stand before the calls that write.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, out, AppendToBytes, nullptr);
    png_set_IHDR(png, info, width, height, layout.bitDepth, layout.colourType,
                 layout.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // A palette picture needs its PLTE chunk, and png_write_info writes it out, so palette and
    // alphas must be set before that call. The tRNS chunk holds one alpha for each palette entry.
    if (layout.colourType == PNG_COLOR_TYPE_PALETTE) {
        png_color palette[kPaletteSize];
        png_byte alpha[kPaletteSize];
        for (int i = 0; i < kPaletteSize; ++i) {
            palette[i] = PaletteColour(i);
            alpha[i] = PaletteAlpha(i);
        }
        png_set_PLTE(png, info, palette, kPaletteSize);
        png_set_tRNS(png, info, alpha, kPaletteSize, nullptr);
    }
    png_write_info(png, info);
    // Handles the Adam7 passes itself and picks the pixels of each pass from full rows. That is
    // why the rows are packed the same way for interlaced and plain files, and why they must all
    // be in memory at once.
    png_write_image(png, rows);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

// The packed rows own the bytes while the pointer list only refers to them, so they have to live
// until the file is written. EXPECT is used because ASSERT cannot return from a function that
// yields a value.
Bytes WritePng(const PngLayout& layout, int width, int height) {
    std::vector<Bytes> packed;
    std::vector<png_bytep> rows;
    for (int y = 0; y < height; ++y) {
        packed.push_back(PackRow(layout, width, y));
    }
    for (auto& row : packed) {
        rows.push_back(row.data());
    }
    Bytes out;
    EXPECT_TRUE(WritePngFile(layout, width, height, rows.data(), &out));
    return out;
}

// Peaks at 220 in the 5 x 3 pictures, but wraps in the 20 pixel wide ones: x = 6, y = 0 gives 300,
// stored as 44. That does no harm, because samples and expected both use the wrapped value.
std::uint8_t Grey(int x, int y) {
    return static_cast<std::uint8_t>(x * 50 + y * 10);
}
// Falls from 255 to 93 across a 5 x 3 picture, and wraps in wider ones: x = 7, y = 0 gives -25,
// stored as 231.
std::uint8_t Alpha(int x, int y) {
    return static_cast<std::uint8_t>(255 - x * 40 - y);
}

// Pairs colour types with depths, plain and interlaced. Both lambdas of an entry must stay in
// step, and the entry's name is what a failing test prints.
std::vector<PngLayout> AllLayouts() {
    using V = std::vector<unsigned>;
    return {
        {"grey 1-bit", PNG_COLOR_TYPE_GRAY, 1, false,
         [](int x, int y) { return V{unsigned((x + y) % 2)}; },
         [](int x, int y) {
             // A 1-bit sample spans the whole brightness range, so 1 has to come out as 255, not
             // as 1.
             const std::uint8_t v = (x + y) % 2 ? 255 : 0;
             return Rgba{v, v, v, 255};
         }},
        {"grey 8-bit", PNG_COLOR_TYPE_GRAY, 8, false, [](int x, int y) { return V{Grey(x, y)}; },
         [](int x, int y) {
             return Rgba{Grey(x, y), Grey(x, y), Grey(x, y), 255};
         }},
        {"grey 16-bit", PNG_COLOR_TYPE_GRAY, 16, false,
         [](int x, int y) { return V{Grey(x, y) * 257u}; },
         [](int x, int y) {
             // The file sample is the byte times 257, which repeats it in both halves: 50 becomes
             // 12850, or 0x3232. Dropping the low byte and scaling by 65535/255 both lead back to
             // 50, so the test does not depend on how the decoder narrows.
             return Rgba{Grey(x, y), Grey(x, y), Grey(x, y), 255};
         }},
        {"grey and alpha 8-bit", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false,
         [](int x, int y) {
             return V{Grey(x, y), Alpha(x, y)};
         },
         [](int x, int y) {
             return Rgba{Grey(x, y), Grey(x, y), Grey(x, y), Alpha(x, y)};
         }},
        {"palette 4-bit with transparency", PNG_COLOR_TYPE_PALETTE, 4, false,
         [](int x, int y) { return V{unsigned((x + 3 * y) % kPaletteSize)}; },
         [](int x, int y) { return PaletteRgba((x + 3 * y) % kPaletteSize); }},
        {"palette 8-bit, interlaced", PNG_COLOR_TYPE_PALETTE, 8, true,
         [](int x, int y) { return V{unsigned((x * 3 + y) % kPaletteSize)}; },
         [](int x, int y) { return PaletteRgba((x * 3 + y) % kPaletteSize); }},
        {"RGB 8-bit", PNG_COLOR_TYPE_RGB, 8, false,
         [](int x, int y) {
             return V{Grey(x, y), unsigned(y * 80), 7};
         },
         [](int x, int y) {
             return Rgba{Grey(x, y), std::uint8_t(y * 80), 7, 255};
         }},
        {"RGBA 8-bit, interlaced", PNG_COLOR_TYPE_RGB_ALPHA, 8, true,
         [](int x, int y) {
             return V{Grey(x, y), unsigned(y * 80), unsigned(x * y), Alpha(x, y)};
         },
         [](int x, int y) {
             return Rgba{Grey(x, y), std::uint8_t(y * 80), std::uint8_t(x * y), Alpha(x, y)};
         }},
        {"RGBA 16-bit", PNG_COLOR_TYPE_RGB_ALPHA, 16, false,
         [](int x, int y) {
             // Green in row 2 is 160 * 257 = 41120, which fits 16 bits. In row 4 it would be 320 *
             // 257 = 82240; PackRow would then store a high byte of 65 while expected wraps to 64.
             // Keep these pictures to four rows at most.
             return V{Grey(x, y) * 257u, y * 80u * 257u, 3u * 257u, Alpha(x, y) * 257u};
         },
         [](int x, int y) {
             return Rgba{Grey(x, y), std::uint8_t(y * 80), 3, Alpha(x, y)};
         }},
        {"RGB 16-bit, interlaced", PNG_COLOR_TYPE_RGB, 16, true,
         [](int x, int y) {
             return V{Grey(x, y) * 257u, y * 80u * 257u, 3u * 257u};
         },
         [](int x, int y) {
             return Rgba{Grey(x, y), std::uint8_t(y * 80), 3, 255};
         }},
        {"grey and alpha 16-bit, interlaced", PNG_COLOR_TYPE_GRAY_ALPHA, 16, true,
         [](int x, int y) {
             return V{Grey(x, y) * 257u, Alpha(x, y) * 257u};
         },
         [](int x, int y) {
             return Rgba{Grey(x, y), Grey(x, y), Grey(x, y), Alpha(x, y)};
         }},
        {"RGBA 16-bit, interlaced", PNG_COLOR_TYPE_RGB_ALPHA, 16, true,
         [](int x, int y) {
             return V{Grey(x, y) * 257u, y * 80u * 257u, 3u * 257u, Alpha(x, y) * 257u};
         },
         [](int x, int y) {
             return Rgba{Grey(x, y), std::uint8_t(y * 80), 3, Alpha(x, y)};
         }},
    };
}

TEST(ImageCodecTest, DecodesEveryPngLayoutToRgba) {
    // Odd sizes so that interlace passes and packed rows have partial last bytes.
    constexpr int kWidth = 5;
    // With three rows, the third Adam7 pass, which starts at row 4, has no pixels at all, while
    // the second holds just the one at column 4.
    constexpr int kHeight = 3;
    for (const PngLayout& layout : AllLayouts()) {
        SCOPED_TRACE(layout.name);
        const Result<TexturePtr> decoded = DecodeImage(WritePng(layout, kWidth, kHeight));
        ASSERT_TRUE(decoded.Ok()) << decoded.Error();
        Texture expected(kWidth, kHeight);
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                expected.SetPixel(x, y, layout.expected(x, y));
            }
        }
        ExpectSamePixels(expected, *decoded.Value());
    }
}

// Shrunk while decoding (each kept pixel the alpha-weighted average of the 4 x 3 pixels it
// covers), through the row-by-row path and, interlaced, the whole-picture path. Three rows: the
// layouts' samples are exact for those.
TEST(ImageCodecTest, ShrinksEveryPngLayoutWhileDecoding) {
    constexpr int kWidth = 20;
    constexpr int kHeight = 3;
    for (const PngLayout& layout : AllLayouts()) {
        SCOPED_TRACE(layout.name);
        DecodeLimits limits;
        // A 20 x 3 picture has to shrink by 4 to be 5 wide, which leaves a height of 0.75, kept as
        // one row. Each result pixel therefore covers 4 columns and all 3 rows.
        limits.fitWidth = kWidth / 4;
        limits.fitHeight = 1;
        const Result<TexturePtr> decoded = DecodeImage(WritePng(layout, kWidth, kHeight), limits);
        ASSERT_TRUE(decoded.Ok()) << decoded.Error();
        ASSERT_EQ(decoded.Value()->Width(), kWidth / 4);
        ASSERT_EQ(decoded.Value()->Height(), 1);
        for (int tx = 0; tx < kWidth / 4; ++tx) {
            double sum[3] = {0, 0, 0};
            double alpha = 0;
            for (int y = 0; y < kHeight; ++y) {
                for (int x = tx * 4; x < tx * 4 + 4; ++x) {
                    const Rgba p = layout.expected(x, y);
                    // Colours are weighted by alpha and later divided by the summed alpha, so a
                    // transparent pixel adds nothing to the colour but still lowers the average
                    // alpha.
                    sum[0] += p.r * p.a;
                    sum[1] += p.g * p.a;
                    sum[2] += p.b * p.a;
                    alpha += p.a;
                }
            }
            const Rgba got = decoded.Value()->GetPixel(tx, 0);
            // Alpha is a plain mean over the 12 covered pixels. In the 4-bit palette picture the
            // first block uses indices 0-3, 3-6 and 6-9, whose alphas add up to 2325, so 193.75 is
            // expected. The tolerance of 1 leaves room for rounding.
            EXPECT_NEAR(got.a, alpha / (4 * kHeight), 1) << tx;
            // A block with no alpha has no defined colour, and the divisions below would be by
            // zero.
            if (alpha > 0) {
                EXPECT_NEAR(got.r, sum[0] / alpha, 1) << tx;
                EXPECT_NEAR(got.g, sum[1] / alpha, 1) << tx;
                EXPECT_NEAR(got.b, sum[2] / alpha, 1) << tx;
            }
        }
    }
}

// PNG is lossless, so whatever the level and filter, the pixels must come back identical, alpha
// included. Sizes vary with default options first; then one size runs through different filters
// and levels.
TEST(ImageCodecTest, PngRoundTripKeepsEveryChannelExactly) {
    struct Case {
        int width, height;
        PngOptions options;
    };
    const Case cases[] = {
        {1, 1, {}},
        {7, 5, {}},
        {300, 200, {}},
        {64, 9, {0, PngFilter::None}},
        {64, 9, {9, PngFilter::Adaptive}},
        {64, 9, {1, PngFilter::Sub}},
        {64, 9, {3, PngFilter::Average}},
        {64, 9, {6, PngFilter::Paeth}},
        {64, 9, {-5, PngFilter::Up}},  // clamped, not refused
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " level " +
                     std::to_string(c.options.compressionLevel) + " filter " +
                     std::to_string(static_cast<int>(c.options.filter)));
        const Texture original = PatternTexture(c.width, c.height);
        const Bytes png = EncodePng(original, c.options);
        ASSERT_EQ(SniffImageFormat(png), ImageFormat::Png);
        const Result<TexturePtr> decoded = DecodeImage(png);
        ASSERT_TRUE(decoded.Ok()) << decoded.Error();
        ExpectSamePixels(original, *decoded.Value());
    }
}

TEST(ImageCodecTest, PngCompressionLevelChangesTheSize) {
    const Texture original = SmoothTexture(256, 256);
    // Level 0 stores the data without compressing it, so on a smooth picture the strongest level
    // has to come out smaller. The order of the two arguments matters: the smaller file comes
    // first.
    EXPECT_LT(EncodePng(original, {9, PngFilter::Adaptive}).size(),
              EncodePng(original, {0, PngFilter::None}).size());
}

// The encoders return plain bytes with no error text, so an empty vector is their only sign of
// refusal.
TEST(ImageCodecTest, EncodersRefuseAnEmptyTexture) {
    EXPECT_TRUE(EncodePng(Texture{}).empty());
    EXPECT_TRUE(EncodeJpeg(Texture{}, 75).empty());
}

// Asks TurboJPEG directly instead of the code under test. The result starts at -1, so a header
// that cannot be read matches neither of the values the test expects.
int JpegSubsampling(const Bytes& jpeg) {
    tjhandle tj = tjInitDecompress();
    int width = 0, height = 0, subsampling = -1, colourspace = 0;
    tjDecompressHeader3(tj, jpeg.data(), jpeg.size(), &width, &height, &subsampling, &colourspace);
    tjDestroy(tj);
    return subsampling;
}

TEST(ImageCodecTest, JpegRoundTripDropsAlphaAndStaysCloseAtHighQuality) {
    Texture original = SmoothTexture(96, 64);
    original.SetPixel(3, 3, Rgba{10, 20, 30, 0});  // alpha is not kept by JPEG
    const Bytes jpeg = EncodeJpeg(original, 95);
    ASSERT_EQ(SniffImageFormat(jpeg), ImageFormat::Jpeg);
    const Result<TexturePtr> decoded = DecodeImage(jpeg);
    ASSERT_TRUE(decoded.Ok()) << decoded.Error();
    ASSERT_EQ(decoded.Value()->Width(), 96);
    ASSERT_EQ(decoded.Value()->Height(), 64);
    // This pixel went in with alpha 0, so 255 shows that alpha is filled in on decoding. The next
    // line checks the very last pixel, to show that the fill reaches the end.
    EXPECT_EQ(decoded.Value()->GetPixel(3, 3).a, 255);
    EXPECT_EQ(decoded.Value()->GetPixel(95, 63).a, 255);
    // The loss allowed is 3 steps of 255 on average. The one pixel changed above cannot matter
    // much: spread over 96 * 64 = 6144 pixels it adds at most about 0.04.
    EXPECT_LT(MeanColourError(original, *decoded.Value()), 3.0);
}

TEST(ImageCodecTest, JpegQualityTradesSizeForFidelity) {
    const Texture original = SmoothTexture(128, 128);
    // Both encodings name the same subsampling because the default depends on the quality. Without
    // that, size and error would differ for two reasons at once.
    const Bytes low = EncodeJpeg(original, 20, ChromaSubsampling::Yuv420);
    const Bytes high = EncodeJpeg(original, 95, ChromaSubsampling::Yuv420);
    const Result<TexturePtr> lowDecoded = DecodeImage(low);
    const Result<TexturePtr> highDecoded = DecodeImage(high);
    ASSERT_TRUE(lowDecoded.Ok() && highDecoded.Ok());
    EXPECT_LT(low.size(), high.size());
    EXPECT_LT(MeanColourError(original, *highDecoded.Value()),
              MeanColourError(original, *lowDecoded.Value()));

    // Out-of-range qualities are clamped to a valid encoding.
    for (int quality : {-10, 0, 101, 1000}) {
        SCOPED_TRACE(quality);
        EXPECT_TRUE(DecodeImage(EncodeJpeg(original, quality)).Ok());
    }
}

// Left to itself, the encoder halves the chroma at quality 75 and keeps it whole at 90. An
// explicit choice wins over the quality, which is why the last two lines pair each choice with a
// quality that would suggest the other.
TEST(ImageCodecTest, JpegChromaSubsamplingFollowsTheChoice) {
    const Texture original = SmoothTexture(32, 32);
    EXPECT_EQ(JpegSubsampling(EncodeJpeg(original, 75)), TJSAMP_420);
    EXPECT_EQ(JpegSubsampling(EncodeJpeg(original, 90)), TJSAMP_444);
    EXPECT_EQ(JpegSubsampling(EncodeJpeg(original, 100, ChromaSubsampling::Yuv420)), TJSAMP_420);
    EXPECT_EQ(JpegSubsampling(EncodeJpeg(original, 50, ChromaSubsampling::Yuv444)), TJSAMP_444);
}

TEST(ImageCodecTest, RejectsDataThatIsNoPicture) {
    const Bytes png = EncodePng(PatternTexture(8, 8));
    Bytes badHeaderCrc = png;
    // The signature takes bytes 0-7, the IHDR length and type 8-15, its 13 data bytes 16-28 and
    // its CRC 29-32. Byte 30 is thus part of the checksum, and the header fields themselves stay
    // valid.
    badHeaderCrc[30] ^= 0xff;
    Bytes badDataCrc = png;
    // The closing IEND chunk is 12 bytes and the CRC before it 4, so this is the fourth byte from
    // the end of the pixel data. XOR with a nonzero value is sure to change it, whatever it held.
    badDataCrc[png.size() - 20] ^= 0x55;  // inside the last IDAT chunk
    Bytes noSignatureEnd = png;
    noSignatureEnd[7] = 0;
    const std::pair<const char*, Bytes> cases[] = {
        {"empty", {}},
        {"one byte", {0x89}},
        {"text", Bytes{'<', 'h', 't', 'm', 'l', '>'}},
        {"GIF", Bytes{'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0}},
        {"PNG signature only", Bytes(png.begin(), png.begin() + 8)},
        {"broken PNG signature", noSignatureEnd},
        {"PNG header CRC wrong", badHeaderCrc},
        {"PNG data CRC wrong", badDataCrc},
        {"JPEG start marker only", Bytes{0xff, 0xd8, 0xff}},
        {"JPEG start marker and garbage", Bytes{0xff, 0xd8, 0xff, 0xe0, 0x00, 0x02, 0x13, 0x37}},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        const Result<TexturePtr> decoded = DecodeImage(bytes);
        // EXPECT lets the remaining cases run. A refusal must also carry a reason, as callers have
        // nothing else to show.
        EXPECT_FALSE(decoded.Ok());
        EXPECT_FALSE(decoded.Error().empty());
    }
}

TEST(ImageCodecTest, EveryTruncationOfAPictureFails) {
    const Bytes png = EncodePng(PatternTexture(20, 12));
    const Bytes jpeg = EncodeJpeg(SmoothTexture(40, 24), 80);
    // A PNG whose pixel data is complete but lacks its final IEND chunk (12 bytes) may pass.
    for (std::size_t size = 0; size + 12 < png.size(); ++size) {
        SCOPED_TRACE("PNG cut to " + std::to_string(size));
        ASSERT_FALSE(DecodeImage(std::span(png.data(), size)).Ok());
    }
    // Here even a file short of its last byte must fail, although only the end marker is damaged.
    // libjpeg by itself merely warns and supplies an end marker, so a decoder built on it has to
    // turn that warning into an error.
    for (std::size_t size = 0; size < jpeg.size(); ++size) {
        SCOPED_TRACE("JPEG cut to " + std::to_string(size));
        ASSERT_FALSE(DecodeImage(std::span(jpeg.data(), size)).Ok());
    }
}

TEST(ImageCodecTest, DamagedBytesGiveAPictureOrAnErrorNeverACrash) {
    const Bytes pictures[] = {EncodePng(PatternTexture(16, 16)),
                              EncodeJpeg(SmoothTexture(32, 32), 70)};
    // A fixed seed repeats the same damage on each run with the same standard library, so a
    // failure can be reproduced.
    std::mt19937 rng(7);
    for (const Bytes& original : pictures) {
        for (int round = 0; round < 300; ++round) {
            Bytes damaged = original;
            std::uniform_int_distribution<std::size_t> at(0, damaged.size() - 1);
            // Between 1 and 4 bytes are overwritten, depending on the round. A write may hit the
            // same place twice or put back the value already there, so a successful decode is a
            // legitimate outcome.
            for (int flips = 0; flips < 1 + round % 4; ++flips) {
                damaged[at(rng)] = static_cast<std::uint8_t>(rng());
            }
            // The limit keeps a damaged size field from asking for a huge picture. Both originals,
            // 16 x 16 and 32 x 32, lie well within it.
            const Result<TexturePtr> decoded = DecodeImage(damaged, DecodeLimits{64, 64});
            // Success and an error text must exclude each other: a decoded picture has no message,
            // and a refusal always has one.
            ASSERT_EQ(decoded.Ok(), decoded.Error().empty());
            if (decoded.Ok()) {
                const Texture& t = *decoded.Value();
                ASSERT_TRUE(t.Width() > 0 && t.Width() <= 64 && t.Height() > 0 && t.Height() <= 64);
                // The buffer must match the reported size at 4 bytes a pixel, or later reads by
                // width and height would leave it.
                ASSERT_EQ(t.Pixels().size(), std::size_t(t.Width()) * t.Height() * 4);
            }
        }
    }
}

TEST(ImageCodecTest, HugeClaimedSizeFailsBeforeThePixelsAreAllocated) {
    // Small valid files whose size fields are rewritten to claim more. Two exceed the limit on
    // both sides and two on one side only, so width and height are each checked alone.
    const std::pair<const char*, Bytes> cases[] = {
        {"PNG 100000 x 100000",
         testpictures::WithPngSize(EncodePng(PatternTexture(4, 4)), 100000, 100000)},
        {"PNG 100000 x 1", testpictures::WithPngSize(EncodePng(PatternTexture(4, 4)), 100000, 1)},
        {"JPEG 60000 x 60000",
         testpictures::WithJpegSize(EncodeJpeg(SmoothTexture(16, 16), 80), 60000, 60000)},
        {"JPEG 1 x 60000",
         testpictures::WithJpegSize(EncodeJpeg(SmoothTexture(16, 16), 80), 1, 60000)},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        // The probe runs only around the decode, so the allocations made while building the files
        // are not counted.
        allocationprobe::Start();
        const Result<TexturePtr> decoded = DecodeImage(bytes);
        const std::size_t largestAllocation = allocationprobe::Stop();
        EXPECT_FALSE(decoded.Ok());
        // The text names the default limits, so it has to change together with them.
        EXPECT_NE(decoded.Error().find("outside the limit of 8192 x 8192"), std::string::npos)
            << decoded.Error();
        // One MiB leaves room for the decoder's own working memory. The pixels of the 100000 x
        // 100000 picture would take 40 GB at 4 bytes each.
        EXPECT_LT(largestAllocation, std::size_t{1} << 20);
    }
}

TEST(ImageCodecTest, SizeLimitIsInclusiveOnEachSide) {
    struct Case {
        int width, height;
        DecodeLimits limits;
        bool accepted;
    };
    // Each side is tried at the limit and one past it, for the default limits and for a 4 x 4
    // limit. A maximum of 0 refuses the picture; it does not mean unlimited.
    const Case cases[] = {
        {8192, 1, {}, true},  {1, 8192, {}, true},   {8193, 1, {}, false},  {1, 8193, {}, false},
        {4, 4, {4, 4}, true}, {5, 4, {4, 4}, false}, {4, 5, {4, 4}, false}, {4, 4, {0, 0}, false},
    };
    for (const Case& c : cases) {
        const Texture t = SmoothTexture(c.width, c.height);
        // Both formats must apply the same limits, so every size is encoded twice. The list of
        // pairs lives as long as the loop, which keeps the references valid.
        for (const auto& [format, bytes] :
             {std::pair{"PNG", EncodePng(t)}, std::pair{"JPEG", EncodeJpeg(t, 80)}}) {
            SCOPED_TRACE(std::string(format) + " " + std::to_string(c.width) + "x" +
                         std::to_string(c.height) + " within " + std::to_string(c.limits.maxWidth) +
                         "x" + std::to_string(c.limits.maxHeight));
            const Result<TexturePtr> decoded = DecodeImage(bytes, c.limits);
            EXPECT_EQ(decoded.Ok(), c.accepted) << decoded.Error();
            if (decoded.Ok()) {
                EXPECT_EQ(decoded.Value()->Width(), c.width);
                EXPECT_EQ(decoded.Value()->Height(), c.height);
            }
        }
    }
}

// Looks only at the leading bytes and says nothing about whether the rest can be decoded. A
// partial signature is not enough: two bytes of a JPEG or four of a PNG give Unknown.
TEST(ImageCodecTest, SniffsFormatsBySignatureOnly) {
    EXPECT_EQ(SniffImageFormat(EncodePng(PatternTexture(2, 2))), ImageFormat::Png);
    EXPECT_EQ(SniffImageFormat(EncodeJpeg(SmoothTexture(2, 2), 50)), ImageFormat::Jpeg);
    EXPECT_EQ(SniffImageFormat(Bytes{0xff, 0xd8}), ImageFormat::Unknown);
    EXPECT_EQ(SniffImageFormat(Bytes{0x89, 'P', 'N', 'G'}), ImageFormat::Unknown);
}

}  // namespace
