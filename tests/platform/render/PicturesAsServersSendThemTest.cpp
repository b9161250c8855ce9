// Pictures as real servers send them: JPEG in every colour model and coding that cameras and
// design tools write, photos turned by their EXIF orientation, files the 8-bit decoder cannot
// read, and pictures kept no larger than they are shown, within one memory budget.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/render/ExifOrientation.h"
#include "platform/render/ImageCodec.h"
#include "platform/render/JpegWriter.h"
#include "platform/render/TestPictures.h"

using platform::Result;

namespace {

using testpictures::JpegInk;
using testpictures::JpegRecipe;
using testpictures::WriteJpeg;

constexpr Rgba kRed{220, 30, 40, 255};
constexpr Rgba kGreen{30, 200, 60, 255};
constexpr Rgba kBlue{40, 50, 210, 255};
constexpr Rgba kWhite{250, 250, 250, 255};

// Four flat blocks of 16 x 8 pixels: red, green on top; blue, white below. Blocks of a whole
// JPEG unit each, so that they survive compression nearly unchanged.
Texture Quadrants() {
    Texture t(32, 16);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 32; ++x) {
            t.SetPixel(x, y, y < 8 ? (x < 16 ? kRed : kGreen) : (x < 16 ? kBlue : kWhite));
        }
    }
    return t;
}

bool Near(Rgba a, Rgba b, int tolerance = 12) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance && a.a == b.a;
}

std::string Show(Rgba c) {
    return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," +
           std::to_string(c.a) + ")";
}

TEST(PicturesAsServersSendThem, EveryJpegKindDecodesToItsColours) {
    struct Case {
        const char* name;
        JpegRecipe recipe;
    };
    const Case cases[] = {
        {"baseline", {}},
        {"progressive", {.progressive = true}},
        {"arithmetic-coded", {.arithmetic = true}},
        {"progressive and arithmetic-coded", {.progressive = true, .arithmetic = true}},
        {"CMYK", {.ink = JpegInk::Cmyk}},
        {"inverted CMYK (Adobe)", {.ink = JpegInk::AdobeCmyk}},
        {"YCCK (Adobe)", {.ink = JpegInk::AdobeYcck}},
        {"progressive inverted CMYK", {.ink = JpegInk::AdobeCmyk, .progressive = true}},
    };
    const Texture source = Quadrants();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Result<TexturePtr> decoded = DecodeImage(WriteJpeg(source, c.recipe));
        ASSERT_TRUE(decoded.Ok()) << decoded.Error();
        ASSERT_EQ(decoded.Value()->Width(), 32);
        ASSERT_EQ(decoded.Value()->Height(), 16);
        for (const auto& [x, y, colour] : {std::tuple{4, 4, kRed}, std::tuple{27, 4, kGreen},
                                           std::tuple{4, 12, kBlue}, std::tuple{27, 12, kWhite}}) {
            const Rgba got = decoded.Value()->GetPixel(x, y);
            EXPECT_TRUE(Near(got, colour))
                << "at " << x << "," << y << ": " << Show(got) << ", expected " << Show(colour);
        }
    }
    // Grey keeps the brightness on all three channels.
    const Result<TexturePtr> grey = DecodeImage(WriteJpeg(source, {.ink = JpegInk::Grey}));
    ASSERT_TRUE(grey.Ok()) << grey.Error();
    const Rgba g = grey.Value()->GetPixel(4, 4);
    EXPECT_TRUE(Near(g, Rgba{kRed.g, kRed.g, kRed.g, 255})) << Show(g);
}

// Displayed size and the colours at the displayed top corners, for each EXIF orientation of
// the quadrant picture (red, green over blue, white).
TEST(PicturesAsServersSendThem, PhotosStandAsTheirExifOrientationSays) {
    struct Case {
        int orientation;
        int width, height;
        Rgba topLeft, topRight;
    };
    const Case cases[] = {
        {0, 32, 16, kRed, kGreen},  // no EXIF block
        {1, 32, 16, kRed, kGreen},   {2, 32, 16, kGreen, kRed},   {3, 32, 16, kWhite, kBlue},
        {4, 32, 16, kBlue, kWhite},  {5, 16, 32, kRed, kBlue},    {6, 16, 32, kBlue, kRed},
        {7, 16, 32, kWhite, kGreen}, {8, 16, 32, kGreen, kWhite}, {9, 32, 16, kRed, kGreen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("orientation " + std::to_string(c.orientation));
        for (const bool progressive : {false, true}) {
            const Result<TexturePtr> decoded = DecodeImage(
                WriteJpeg(Quadrants(), {.progressive = progressive, .orientation = c.orientation}));
            ASSERT_TRUE(decoded.Ok()) << decoded.Error();
            const Texture& t = *decoded.Value();
            ASSERT_EQ(t.Width(), c.width);
            ASSERT_EQ(t.Height(), c.height);
            EXPECT_TRUE(Near(t.GetPixel(3, 3), c.topLeft)) << Show(t.GetPixel(3, 3));
            EXPECT_TRUE(Near(t.GetPixel(t.Width() - 4, 3), c.topRight))
                << Show(t.GetPixel(t.Width() - 4, 3));
        }
    }
}

TEST(PicturesAsServersSendThem, TheExifReaderTakesEitherByteOrderAndIgnoresDamage) {
    for (const ExifByteOrder order : {EXIF_BYTE_ORDER_INTEL, EXIF_BYTE_ORDER_MOTOROLA}) {
        EXPECT_EQ(ReadExifOrientation(testpictures::ExifWithOrientation(6, order)),
                  PictureOrientation::Turned90);
    }
    std::vector<std::uint8_t> block = testpictures::ExifWithOrientation(8);
    EXPECT_EQ(ReadExifOrientation(block), PictureOrientation::Turned270);
    for (std::size_t cut = 0; cut < block.size(); ++cut) {
        const PictureOrientation o = ReadExifOrientation(std::span(block.data(), cut));
        EXPECT_TRUE(o == PictureOrientation::Upright || o == PictureOrientation::Turned270);
    }
    const std::vector<std::uint8_t> garbage(300, 0xa5);
    EXPECT_EQ(ReadExifOrientation(garbage), PictureOrientation::Upright);
    EXPECT_EQ(ReadExifOrientation({}), PictureOrientation::Upright);
}

TEST(PicturesAsServersSendThem, A12BitJpegIsRefusedSayingWhy) {
    const Result<TexturePtr> decoded =
        DecodeImage(testpictures::WithJpegPrecision(WriteJpeg(Quadrants(), {}), 12));
    EXPECT_FALSE(decoded.Ok());
    EXPECT_EQ(decoded.Error(), "JPEG: 12-bit samples are not supported, only 8-bit");
}

// A picture larger than it is shown is kept at the size it is shown at, aspect kept, in every
// format and coding; one within the box keeps its size.
TEST(PicturesAsServersSendThem, PicturesAreKeptNoLargerThanShown) {
    const Texture wide = testpictures::SmoothTexture(1000, 400);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> file;
        int fitWidth, fitHeight;
        int width, height;
    };
    const Case cases[] = {
        {"PNG", EncodePng(wide), 512, 512, 512, 205},
        {"JPEG", WriteJpeg(wide, {}), 512, 512, 512, 205},
        {"progressive JPEG", WriteJpeg(wide, {.progressive = true}), 512, 512, 512, 205},
        {"CMYK JPEG", WriteJpeg(wide, {.ink = JpegInk::AdobeCmyk}), 100, 100, 100, 40},
        {"a turned photo fits once upright", WriteJpeg(wide, {.orientation = 6}), 200, 250, 100,
         250},
        {"only the height bounded", EncodePng(wide), 0, 100, 250, 100},
        {"within the box", EncodePng(wide), 1080, 1920, 1000, 400},
        {"no box", EncodePng(wide), 0, 0, 1000, 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DecodeLimits limits;
        limits.fitWidth = c.fitWidth;
        limits.fitHeight = c.fitHeight;
        const Result<TexturePtr> decoded = DecodeImage(c.file, limits);
        ASSERT_TRUE(decoded.Ok()) << decoded.Error();
        EXPECT_EQ(decoded.Value()->Width(), c.width);
        EXPECT_EQ(decoded.Value()->Height(), c.height);
    }
}

// Shrinking averages what falls into each kept pixel, weighting colour by alpha: a
// transparent pixel lends the edge no colour.
TEST(PicturesAsServersSendThem, ShrinkingAveragesByCoverage) {
    Texture checker(64, 64);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            checker.SetPixel(x, y, (x + y) % 2 == 0 ? Rgba{200, 100, 0, 255} : Rgba{0, 0, 255, 0});
        }
    }
    DecodeLimits limits;
    limits.fitWidth = 8;
    limits.fitHeight = 8;
    const Result<TexturePtr> decoded = DecodeImage(EncodePng(checker), limits);
    ASSERT_TRUE(decoded.Ok()) << decoded.Error();
    ASSERT_EQ(decoded.Value()->Width(), 8);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            EXPECT_EQ(decoded.Value()->GetPixel(x, y), (Rgba{200, 100, 0, 128})) << x << "," << y;
        }
    }
}

// Every held picture counts against the budget until its last holder lets go; past it a
// picture is refused with the reason, before its pixels are allocated.
TEST(PicturesAsServersSendThem, HeldPicturesStayWithinTheBudget) {
    PictureMemory memory(2u << 20);  // two pictures of 512 x 512
    DecodeLimits limits;
    limits.memory = &memory;
    limits.fitWidth = 512;
    limits.fitHeight = 512;
    const std::vector<std::uint8_t> big = EncodePng(testpictures::SmoothTexture(1024, 1024));
    Result<TexturePtr> first = DecodeImage(big, limits);
    Result<TexturePtr> second = DecodeImage(big, limits);
    ASSERT_TRUE(first.Ok()) << first.Error();
    ASSERT_TRUE(second.Ok()) << second.Error();
    EXPECT_EQ(memory.HeldBytes(), 2u << 20);

    const Result<TexturePtr> third = DecodeImage(big, limits);
    EXPECT_FALSE(third.Ok());
    EXPECT_EQ(third.Error(),
              "PNG: no room for a 512 x 512 picture within the picture memory of 2 MiB; it is "
              "skipped");
    EXPECT_EQ(memory.HeldBytes(), 2u << 20) << "a refused picture holds nothing";

    TexturePtr copy = first.Value();
    first.Value().reset();
    EXPECT_EQ(memory.HeldBytes(), 2u << 20) << "still held by another owner";
    copy.reset();
    EXPECT_EQ(memory.HeldBytes(), 1u << 20);
    const Result<TexturePtr> fourth =
        DecodeImage(WriteJpeg(testpictures::SmoothTexture(1024, 1024), {}), limits);
    EXPECT_TRUE(fourth.Ok()) << fourth.Error();
    EXPECT_EQ(memory.PeakBytes(), 2u << 20);
    second.Value().reset();
}

}  // namespace
