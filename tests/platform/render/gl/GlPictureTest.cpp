// Textures, targets and the 2D pass, as the pictures read back show them.
#include <gtest/gtest.h>

#include <algorithm>

#include "GlFixture.h"
#include "platform/render/desktop/gl/GlQuadPass.h"
#include "platform/render/desktop/gl/GlTexture.h"

namespace {

// Checks the GL drawing code by its results: a test uploads small pictures, clears a target, draws
// quads into it through a GlQuadPass and reads the target back to compare pixels. Positions count
// from the top left with y growing downwards, both in the quads and in the pictures read back. A
// target keeps what was drawn into it, so a test that reuses one clears it before each case, and
// the clear colour shows where nothing was drawn. The later tests also ask the pass which quads of
// a list it would draw, and check that drawing a list gives the same picture as drawing its quads
// whole, one by one.
const glm::vec4 kRed{1, 0, 0, 1}, kGreen{0, 1, 0, 1}, kBlue{0, 0, 1, 1}, kWhite{1, 1, 1, 1};
const glm::vec4 kBlack{0, 0, 0, 1};

// The cast cuts the fraction off and nothing is clamped, so channels must lie in 0 to 1. The
// colours passed here hold only 0 and 1, which become exactly 0 and 255; 0.5 would become 127.
Rgba Byte(const glm::vec4& c) {
    return Rgba{static_cast<std::uint8_t>(c.r * 255), static_cast<std::uint8_t>(c.g * 255),
                static_cast<std::uint8_t>(c.b * 255), static_cast<std::uint8_t>(c.a * 255)};
}

// Quadrants: red top-left, green top-right, blue bottom-left, white bottom-right.
Texture Quadrants(int side) {
    Texture picture(side, side);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            // The halves split at side / 2: with a side of 8, columns 0 to 3 are left and 4 to 7
            // right. An odd side would give the extra row and column to the bottom and right.
            const bool right = x >= side / 2, bottom = y >= side / 2;
            picture.SetPixel(x, y,
                             Byte(bottom ? (right ? kWhite : kBlue) : (right ? kGreen : kRed)));
        }
    }
    return picture;
}

}  // namespace

class GlPictureTest : public GlFixture {
protected:
    // Built anew with each test object, on the device the whole suite shares. Members are built
    // before SetUp runs, so for the suite's first test this constructor runs before the fixture
    // has called Start.
    GlQuadPass quads{*device};
};

TEST_F(GlPictureTest, UploadAndReadBackRoundTripsAPictureRowsFromTheTop) {
    // Every pixel distinct, so a flipped, shifted or swizzled copy shows.
    Texture picture(37, 23);
    // No channel wraps at this size: red ends at 36 * 6 = 216, green at 22 * 11 = 242, and blue
    // falls to 255 - 108 - 44 = 103. Red gives the column and green the row, in steps of 6 and 11,
    // well beyond the 2.5 steps Near forgives, so a shift by a single pixel fails.
    for (int y = 0; y < picture.Height(); ++y) {
        for (int x = 0; x < picture.Width(); ++x) {
            picture.SetPixel(
                x, y,
                Rgba{static_cast<std::uint8_t>(x * 6), static_cast<std::uint8_t>(y * 11),
                     static_cast<std::uint8_t>(255 - x * 3 - y * 2), 255});
        }
    }
    GlTexture texture(*device, picture, GlTexture::Mipmaps::No);
    GlTarget target(*device, picture.Width(), picture.Height());
    ASSERT_TRUE(texture.Valid() && target.Valid());
    target.Clear(kBlack);
    // The quad has the picture's own size, so each target pixel falls on the centre of one texel
    // and filtering mixes in no neighbours. A different size here would blur the values compared
    // below.
    ASSERT_TRUE(
        quads.Draw(target, {.transform = GlQuad::Rect({0, 0}, {37, 23}), .texture = &texture}));
    const Texture back = target.Read();
    ASSERT_EQ(back.Width(), 37);
    ASSERT_EQ(back.Height(), 23);
    for (int y = 0; y < back.Height(); ++y) {
        for (int x = 0; x < back.Width(); ++x) {
            // An ASSERT ends the test at the first wrong pixel, where an EXPECT could print up to
            // 37 * 23 = 851 failures for one flipped picture.
            ASSERT_TRUE(Near(Colour(back, x, y), Colour(picture, x, y))) << x << ", " << y;
        }
    }
}

TEST_F(GlPictureTest, AMinifiedPictureIsFilteredThroughItsMipmaps) {
    // One-pixel black and white checks drawn 15 times smaller average to grey with mipmaps;
    // without them each pixel samples one check's centre and shows black or white.
    Texture checks(240, 240);
    for (int y = 0; y < 240; ++y) {
        for (int x = 0; x < 240; ++x) {
            checks.SetPixel(x, y, Byte((x + y) % 2 == 0 ? kWhite : kBlack));
        }
    }
    // 240 / 16 makes 15 texels per pixel. The odd ratio matters: the first pixel's centre falls at
    // 7.5, exactly the centre of texel 7, so plain linear filtering finds one pure check there. An
    // even ratio would put it on the border between checks and give grey without mipmaps too.
    GlTarget target(*device, 16, 16);
    for (auto mipmaps : {GlTexture::Mipmaps::Yes, GlTexture::Mipmaps::No}) {
        SCOPED_TRACE(mipmaps == GlTexture::Mipmaps::Yes ? "mipmaps" : "no mipmaps");
        GlTexture texture(*device, checks, mipmaps);
        // Red has no green in it, so a pixel the quad failed to cover is not counted as grey
        // below.
        target.Clear(kRed);
        quads.Draw(target, {.transform = GlQuad::Rect({0, 0}, {16, 16}), .texture = &texture});
        const Texture back = target.Read();
        int grey = 0;
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                // Green alone is enough, as the checks are equal in red, green and blue. The count
                // must be all 16 * 16 = 256 pixels or none, so partly working mipmaps fail as
                // well.
                grey += std::abs(Colour(back, x, y).g - 0.5f) < 0.1f ? 1 : 0;
            }
        }
        EXPECT_EQ(grey, mipmaps == GlTexture::Mipmaps::Yes ? 256 : 0);
    }
}

TEST_F(GlPictureTest, ACameraFeedUploadsOncePerNewFrame) {
    Texture frame(64, 48, Byte(kRed));
    GlTexture feed(*device, frame, GlTexture::Mipmaps::No);
    GlTarget target(*device, 64, 48);
    // Draws afresh on each call, so it shows what the texture holds at that moment. The clear
    // keeps an earlier frame from passing for the current one if the draw does nothing.
    const auto shown = [&] {
        target.Clear(kBlack);
        quads.Draw(target, {.transform = GlQuad::Rect({0, 0}, {64, 48}), .texture = &feed});
        return Colour(target.Read(), 10, 10);
    };
    EXPECT_TRUE(Near(shown(), kRed));

    frame = Texture(64, 48, Byte(kGreen));
    EXPECT_TRUE(feed.Update(frame, 1));
    EXPECT_TRUE(Near(shown(), kGreen));
    // The pixels differ but the frame number is the same, and the number decides: the blue frame
    // is refused and green stays until it comes again as number 2.
    frame = Texture(64, 48, Byte(kBlue));
    EXPECT_FALSE(feed.Update(frame, 1)) << "the same frame again is not uploaded";
    EXPECT_TRUE(Near(shown(), kGreen));
    EXPECT_TRUE(feed.Update(frame, 2));
    EXPECT_TRUE(Near(shown(), kBlue));
    // The upload made when the texture was built counts as the first, then those for frames 1 and
    // 2. The refused repeat adds nothing.
    EXPECT_EQ(feed.Uploads(), 3u);

    // A feed that changes size gets new storage.
    EXPECT_TRUE(feed.Update(Texture(32, 32, Byte(kWhite)), 3));
    EXPECT_EQ(feed.Width(), 32);
    // The quad still measures 64 x 48, so the 32 x 32 frame is stretched over it, and the probe at
    // (10, 10) reads the new storage.
    EXPECT_TRUE(Near(shown(), kWhite));
}

TEST_F(GlPictureTest, PiecesDrawOnlyTheirPartsWithTheirPartOfThePicture) {
    // As a label's glyphs from an atlas page: the green quadrant into the quad's top-left
    // quarter and the blue one into its bottom-right, the rest of the quad left as it was.
    GlTexture texture(*device, Quadrants(64), GlTexture::Mipmaps::No);
    GlTarget target(*device, 100, 100);
    target.Clear(kBlack);
    // In a piece the first rectangle is the place within the quad and the second the part of the
    // picture, both as left, top, right, bottom in fractions of the whole. The first piece takes
    // 0.5 to 1 across and 0 to 0.5 down, the green quadrant, and puts it into the quad's top-left
    // quarter.
    const GlPiece pieces[] = {{{0, 0, 0.5f, 0.5f}, {0.5f, 0, 1, 0.5f}},
                              {{0.5f, 0.5f, 1, 1}, {0, 0.5f, 0.5f, 1}}};
    GlQuad quad{.transform = GlQuad::Rect({0, 0}, {100, 100}), .texture = &texture};
    quad.pieces = pieces;
    EXPECT_FALSE(GlQuadPass::Opaque(quad)) << "pieces do not cover their quad";
    // The pass takes a list as a span, so a single quad is handed over as a span of length one.
    ASSERT_TRUE(quads.DrawList(target, std::span<const GlQuad>(&quad, 1)));
    const Texture back = target.Read();
    EXPECT_TRUE(Near(Colour(back, 25, 25), kGreen));
    EXPECT_TRUE(Near(Colour(back, 75, 75), kBlue));
    // These two quarters have no piece, so the black of the clear must still be there although the
    // quad's rectangle covers them.
    EXPECT_TRUE(Near(Colour(back, 75, 25), kBlack));
    EXPECT_TRUE(Near(Colour(back, 25, 75), kBlack));
}

TEST_F(GlPictureTest, PlacedQuadsTurnAndMirror) {
    GlTexture texture(*device, Quadrants(64), GlTexture::Mipmaps::No);
    GlTarget target(*device, 200, 200);
    struct Case {
        const char* name;
        glm::vec2 size;
        float degrees;
        // What shows at the top-left, top-right, bottom-left and bottom-right of the quad.
        glm::vec4 seen[4];
    };
    // Placed takes the centre, the size and the angle in degrees; a negative size mirrors, and
    // positive angles turn counter-clockwise. Mirroring comes before turning: in the last case the
    // mirrored picture has green, red on top and white, blue below, and the quarter turn then
    // brings red to the top left and blue to the top right. The other order would put white at the
    // top left.
    const Case cases[] = {
        {"upright", {100, 100}, 0, {kRed, kGreen, kBlue, kWhite}},
        {"mirrored left to right", {-100, 100}, 0, {kGreen, kRed, kWhite, kBlue}},
        {"mirrored top to bottom", {100, -100}, 0, {kBlue, kWhite, kRed, kGreen}},
        {"a quarter turn counter-clockwise", {100, 100}, 90, {kGreen, kWhite, kRed, kBlue}},
        {"a half turn", {100, 100}, 180, {kWhite, kBlue, kGreen, kRed}},
        {"mirrored and a quarter turn", {-100, 100}, 90, {kRed, kBlue, kGreen, kWhite}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        target.Clear(kBlack);
        quads.Draw(target, {.transform = GlQuad::Placed({100, 100}, c.size, c.degrees),
                            .texture = &texture});
        const Texture back = target.Read();
        // The quad spans 50 to 150 both ways, so 75 and 125 are the middles of its quadrants, far
        // from the borders where filtering mixes two colours.
        EXPECT_TRUE(Near(Colour(back, 75, 75), c.seen[0]));
        EXPECT_TRUE(Near(Colour(back, 125, 75), c.seen[1]));
        EXPECT_TRUE(Near(Colour(back, 75, 125), c.seen[2]));
        EXPECT_TRUE(Near(Colour(back, 125, 125), c.seen[3]));
        // Nothing outside the quad's 100 x 100 pixels.
        EXPECT_TRUE(Near(Colour(back, 45, 100), kBlack));
        EXPECT_TRUE(Near(Colour(back, 100, 155), kBlack));
    }
}

TEST_F(GlPictureTest, HalfTransparentQuadsBlendOverWhatIsThere) {
    GlTarget target(*device, 32, 32);
    const GlTexture halfRed(*device, Texture(4, 4, Rgba{255, 0, 0, 128}), GlTexture::Mipmaps::No);
    const GlTexture red(*device, Texture(4, 4, Byte(kRed)), GlTexture::Mipmaps::No);
    struct Case {
        const char* name;
        const GlTexture* texture;
        glm::vec4 colour;
        glm::vec4 seen;  // over blue
        bool blend = true;
    };
    // An alpha byte of 128 is 128 / 255, about 0.502, and not quite a half.
    const float half = 128.0f / 255.0f;
    // Blending gives source * alpha + blue * (1 - alpha), where alpha is the picture's times the
    // colour's: a tint of 0.25 on solid red leaves 0.25 red and 0.75 blue. The target's alpha must
    // stay 1; weighting the source's alpha by itself too would give 0.5 * 0.5 + 0.5 = 0.75 in the
    // first case. Without blending the pixel is replaced, alpha included.
    const Case cases[] = {
        {"half-transparent colour", nullptr, {1, 0, 0, 0.5f}, {0.5f, 0, 0.5f, 1}},
        {"half-transparent picture", &halfRed, {1, 1, 1, 1}, {half, 0, 1 - half, 1}},
        {"picture tinted half-transparent", &red, {1, 1, 1, 0.25f}, {0.25f, 0, 0.75f, 1}},
        {"opaque", nullptr, {1, 1, 0, 1}, {1, 1, 0, 1}},
        {"invisible", &halfRed, {1, 1, 1, 0}, {0, 0, 1, 1}},
        {"copied, not blended", &halfRed, {1, 1, 1, 1}, {1, 0, 0, half}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        target.Clear(kBlue);
        quads.Draw(target, {.transform = GlQuad::Rect({8, 8}, {16, 16}),
                            .texture = c.texture,
                            .colour = c.colour,
                            .blend = c.blend});
        const Texture back = target.Read();
        // The quad covers pixels 8 to 23, so (16, 16) lies inside it and (4, 4) outside.
        EXPECT_TRUE(Near(Colour(back, 16, 16), c.seen));
        EXPECT_TRUE(Near(Colour(back, 4, 4), kBlue));
    }
}

TEST_F(GlPictureTest, FillAmountsCutTheQuad) {
    GlTarget target(*device, 100, 100);
    // One probe that must be filled and one that must be cut away. A point of -1 means the case
    // has nothing to check of that kind, as with a full quad, which hides nothing.
    struct Case {
        GlFill fill;
        float amount;
        glm::ivec2 shown;
        glm::ivec2 hidden;
    };
    // The probes sit a few pixels either side of the cut. A quarter from the left ends at x = 25,
    // between 20 and 30; a quarter from the bottom begins at y = 75, between 80 and 70. A radial
    // quarter fills the top right only, so the next quarters in both directions are probed, and
    // three quarters leave just the top left empty. Without a fill the amount is ignored, even at
    // 0.
    const Case cases[] = {
        {GlFill::None, 0.0f, {95, 95}, {-1, -1}},
        {GlFill::Horizontal, 0.25f, {20, 50}, {30, 50}},  // from the left
        {GlFill::Horizontal, 1.0f, {95, 50}, {-1, -1}},
        {GlFill::Vertical, 0.25f, {50, 80}, {50, 70}},  // from the bottom
        {GlFill::Radial, 0.25f, {70, 30}, {30, 30}},    // clockwise from the top
        {GlFill::Radial, 0.25f, {70, 30}, {70, 70}},
        {GlFill::Radial, 0.75f, {30, 70}, {30, 30}},
        {GlFill::Radial, 0.0f, {-1, -1}, {70, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "fill " << static_cast<int>(c.fill) << " at " << c.amount);
        target.Clear(kBlack);
        quads.Draw(target, {.transform = GlQuad::Rect({0, 0}, {100, 100}),
                            .colour = kWhite,
                            .fill = c.fill,
                            .fillAmount = c.amount});
        const Texture back = target.Read();
        if (c.shown.x >= 0) {
            EXPECT_TRUE(Near(Colour(back, c.shown.x, c.shown.y), kWhite));
        }
        if (c.hidden.x >= 0) {
            EXPECT_TRUE(Near(Colour(back, c.hidden.x, c.hidden.y), kBlack));
        }
    }
}

TEST_F(GlPictureTest, ATargetsPictureDrawsLikeAnyTexture) {
    // A camera renders into one target; the interface shows it in another. A target keeps its
    // rows from the top, so its picture samples as any uploaded picture does.
    GlTexture texture(*device, Quadrants(64), GlTexture::Mipmaps::No);
    GlTarget inner(*device, 64, 64);
    inner.Clear(kBlack);
    quads.Draw(inner, {.transform = GlQuad::Rect({0, 0}, {64, 64}), .texture = &texture});
    GlTarget outer(*device, 64, 64);
    outer.Clear(kBlack);
    quads.Draw(outer, {.transform = GlQuad::Rect({0, 0}, {64, 64}), .texture = &inner.Colour()});
    const Texture back = outer.Read();
    // If the target's rows were kept from the bottom, the second draw would turn the picture over
    // and blue would show here.
    EXPECT_TRUE(Near(Colour(back, 16, 16), kRed));
    EXPECT_TRUE(Near(Colour(back, 48, 16), kGreen));
    EXPECT_TRUE(Near(Colour(back, 16, 48), kBlue));
}

TEST_F(GlPictureTest, AListLeavesOutOnlyWhatALaterOpaqueUprightQuadHidesWhole) {
    const GlTexture solid(*device, Quadrants(8), GlTexture::Mipmaps::No);
    Texture holed = Quadrants(8);
    // One transparent pixel among 64 is enough to make the whole picture count as see-through.
    holed.SetPixel(3, 3, Rgba{0, 0, 0, 0});
    const GlTexture seeThrough(*device, holed, GlTexture::Mipmaps::No);
    // A feed is as opaque as its newest frame.
    GlTexture feed(*device, Quadrants(8), GlTexture::Mipmaps::No);
    // Its last pixel see-through, past the first thousand read.
    Texture lastHoled(40, 40, Rgba{255, 255, 255, 255});
    // The least possible departure from opaque: alpha 254 in the last of 1600 pixels. A check that
    // stops early or rounds would miss it.
    lastHoled.SetPixel(39, 39, Rgba{255, 255, 255, 254});
    GlTexture holedFeed(*device, Quadrants(8), GlTexture::Mipmaps::No);
    // The feed goes from opaque to holed and back, so the answer has to be worked out again with
    // each upload and not kept from the first frame.
    feed.Update(holed, 1);
    EXPECT_FALSE(feed.Opaque());
    feed.Update(Quadrants(8), 2);
    holedFeed.Update(lastHoled, 1);
    EXPECT_TRUE(solid.Opaque());
    EXPECT_FALSE(seeThrough.Opaque());
    EXPECT_TRUE(feed.Opaque());
    EXPECT_FALSE(holedFeed.Opaque());

    // A small quad under a second one, on a 100 x 100 target.
    const GlQuad under{.transform = GlQuad::Rect({20, 20}, {10, 10}), .colour = kRed};
    struct Case {
        const char* name;
        GlQuad over;
        bool underShown;
    };
    // A quad hides another only if it is known to be opaque and upright and its rectangle holds
    // the other's whole. Cases where it does cover the other on screen still keep it: a horizontal
    // fill at 1, or a 90 x 90 quad turned by 30 degrees. Keeping too much only costs a draw, while
    // leaving out too much changes the picture. The last case starts at x = 21 and leaves the
    // column at 20 in view.
    const Case cases[] = {
        {"an opaque colour over it", {.transform = GlQuad::Rect({0, 0}, {100, 100})}, false},
        {"an opaque picture over it",
         {.transform = GlQuad::Rect({10, 10}, {30, 30}), .texture = &solid},
         false},
        {"exactly its own rectangle", {.transform = GlQuad::Rect({20, 20}, {10, 10})}, false},
        {"mirrored, still upright", {.transform = GlQuad::Rect({40, 0}, {-40, 40})}, false},
        {"copied without blending",
         {.transform = GlQuad::Rect({0, 0}, {100, 100}), .texture = &seeThrough, .blend = false},
         false},
        {"a half-transparent colour",
         {.transform = GlQuad::Rect({0, 0}, {100, 100}), .colour = {1, 1, 1, 0.99f}},
         true},
        {"a picture with a hole",
         {.transform = GlQuad::Rect({0, 0}, {100, 100}), .texture = &seeThrough},
         true},
        {"a camera feed", {.transform = GlQuad::Rect({0, 0}, {100, 100}), .texture = &feed}, false},
        {"a feed's frame with a hole",
         {.transform = GlQuad::Rect({0, 0}, {100, 100}), .texture = &holedFeed},
         true},
        {"cut to a fill amount",
         {.transform = GlQuad::Rect({0, 0}, {100, 100}),
          .fill = GlFill::Horizontal,
          .fillAmount = 1},
         true},
        {"turned, though it covers it",
         {.transform = GlQuad::Placed({25, 25}, {90, 90}, 30)},
         true},
        {"covering all but a pixel's width", {.transform = GlQuad::Rect({21, 0}, {79, 100})}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GlQuad list[] = {under, c.over};
        // Shown gives the indices of the quads left to draw, in list order: {1} means the small
        // quad was left out, {0, 1} that both are drawn.
        const auto& shown = quads.Shown(list, 100, 100);
        EXPECT_EQ(shown,
                  (c.underShown ? std::vector<std::size_t>{0, 1} : std::vector<std::size_t>{1}));
    }

    // Outside the target nothing is drawn; the part inside is what counts.
    const GlQuad outside[] = {{.transform = GlQuad::Rect({100, 0}, {50, 50})},
                              {.transform = GlQuad::Rect({-50, -50}, {40, 40})},
                              {.transform = GlQuad::Rect({60, 60}, {80, 80})},
                              {.transform = GlQuad::Rect({50, 50}, {50, 50})}};
    // The first quad begins at x = 100, just past the last column, and the second ends at -10. The
    // third reaches 140, beyond the fourth, but its part on the target is 60 to 100, which the
    // fourth covers with 50 to 100. Compared uncut, the third would wrongly stay.
    EXPECT_EQ(quads.Shown(outside, 100, 100), std::vector<std::size_t>{3});
}

TEST_F(GlPictureTest, AListDrawsWhatItsQuadsDrawnOneByOneDraw) {
    const GlTexture solid(*device, Quadrants(16), GlTexture::Mipmaps::No);
    const GlTexture halfRed(*device, Texture(4, 4, Rgba{255, 0, 0, 128}), GlTexture::Mipmaps::No);
    // The order is part of the test: later quads lie over earlier ones, and the half-transparent
    // green one mixes with whatever is under it, so a list drawn in another order gives other
    // colours.
    const GlQuad list[] = {
        {.transform = GlQuad::Rect({0, 0}, {64, 64}), .colour = kBlue},
        {.transform = GlQuad::Rect({4, 4}, {20, 20}), .texture = &halfRed},
        {.transform = GlQuad::Rect({0, 0}, {40, 64}), .texture = &solid},  // hides the one above
        {.transform = GlQuad::Placed({40, 40}, {-20, 20}, 30), .texture = &solid},
        {.transform = GlQuad::Rect({30, 10}, {30, 30}), .colour = {0, 1, 0, 0.5f}},
        {.transform = GlQuad::Rect({44, 44}, {16, 16}), .colour = kWhite},
    };
    GlTarget one(*device, 64, 64), all(*device, 64, 64);
    // Both targets start fully transparent, so the comparison also covers the alpha that the quads
    // leave behind.
    one.Clear({0, 0, 0, 0});
    all.Clear({0, 0, 0, 0});
    for (const GlQuad& q : list) {
        quads.Draw(one, q);
    }
    ASSERT_TRUE(quads.DrawList(all, list));
    // Quad 1 spans 4 to 24 and lies whole under quad 2, which is opaque and spans 0 to 40 by 0 to
    // 64. Quad 0 stays, as columns 40 to 63 of it are not covered by quad 2. This makes sure that
    // the pictures compared below come from a list that really was shortened.
    EXPECT_EQ(quads.Shown(list, 64, 64), (std::vector<std::size_t>{0, 2, 3, 4, 5}));
    const Texture expected = one.Read(), seen = all.Read();
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            ASSERT_TRUE(Near(Colour(seen, x, y), Colour(expected, x, y))) << x << ", " << y;
        }
    }
}

TEST_F(GlPictureTest, APictureDrawnWhereItShowsIsThePictureDrawnWhole) {
    // An overlay as a filter's: an opaque frame edged half-transparent, a see-through middle
    // with a mark and one faint pixel in it.
    Texture overlay(256, 256, Rgba{0, 0, 0, 0});
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            // The distance to the nearest edge, 0 on the border itself: 0 to 9 is the opaque
            // frame, 10 to 13 its half-transparent edge, and from 14 inwards only the mark is
            // drawn.
            const int in = std::min({x, y, 255 - x, 255 - y});
            if (in < 10) {
                overlay.SetPixel(x, y, Rgba{200, 120, 40, 255});
            } else if (in < 14) {
                overlay.SetPixel(x, y, Rgba{90, 200, 40, 128});
            } else if (x >= 128 && x < 140 && y >= 180 && y < 190) {
                overlay.SetPixel(x, y, Rgba{250, 250, 0, 200});
            }
        }
    }
    // Alpha 1 is the faintest a pixel can be and still count, so a threshold above zero would lose
    // it.
    overlay.SetPixel(60, 100, Rgba{255, 255, 255, 1});
    const GlTexture picture(*device, overlay);  // with mipmaps, as a canvas picture is
    ASSERT_TRUE(picture.ShowsCells());
    EXPECT_TRUE(picture.CellShows(0, 5)) << "the frame";
    // Filtering reads texels beyond a cell's border, so a cell next to visible pixels has to show
    // too. Otherwise the soft rim that magnifying spreads into it would be cut off.
    EXPECT_TRUE(picture.CellShows(1, 5)) << "beside the frame";
    EXPECT_TRUE(picture.CellShows(4, 7)) << "beside the faint pixel";
    EXPECT_FALSE(picture.CellShows(6, 6)) << "the see-through middle";
    const GlTexture background(*device, Quadrants(64), GlTexture::Mipmaps::No);

    struct Case {
        const char* name;
        GlQuad quad;
    };
    // Each case strains the match between cells and screen in its own way: negative sizes reverse
    // the order of the cells, the offset of 33.3 puts pixel centres between texels, the uv
    // rectangle starts and ends inside cells, and the radial fill must follow the whole quad and
    // not each part.
    const Case cases[] = {
        {"magnified", {.transform = GlQuad::Rect({0, 0}, {512, 512}), .texture = &picture}},
        {"mirrored", {.transform = GlQuad::Rect({512, 0}, {-512, 512}), .texture = &picture}},
        {"upside down", {.transform = GlQuad::Rect({0, 512}, {512, -512}), .texture = &picture}},
        {"beyond the target's edges",
         {.transform = GlQuad::Rect({-100, -60}, {700, 600}), .texture = &picture}},
        {"its own size, between pixels",
         {.transform = GlQuad::Rect({33.3f, 17.6f}, {256, 256}), .texture = &picture}},
        {"a part of it, as a cover crops it",
         {.transform = GlQuad::Rect({0, 0}, {512, 480}),
          .texture = &picture,
          .uv = {0.1f, 0.05f, 0.9f, 0.95f}}},
        {"half transparent",
         {.transform = GlQuad::Rect({0, 0}, {512, 512}),
          .texture = &picture,
          .colour = {1, 1, 1, 0.5f}}},
        {"cut to a fill amount",
         {.transform = GlQuad::Rect({0, 0}, {512, 512}),
          .texture = &picture,
          .fill = GlFill::Radial,
          .fillAmount = 0.6f}},
        {"smaller than the picture",
         {.transform = GlQuad::Rect({10, 10}, {200, 200}), .texture = &picture}},
    };
    GlTarget whole(*device, 512, 512), parts(*device, 512, 512);
    const GlQuad under{.transform = GlQuad::Rect({0, 0}, {512, 512}), .texture = &background};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const GlTarget* target : {&whole, &parts}) {
            // Both targets get the same background again for each case, so a part wrongly left out
            // shows the background where the overlay should be.
            target->Clear({0, 0, 0, 0});
            quads.Draw(*target, under);
        }
        quads.Draw(whole, c.quad);
        const GlQuad list[] = {c.quad};
        ASSERT_TRUE(quads.DrawList(parts, list));
        // Compared byte for byte and without Near's tolerance: both pictures come from the same
        // device in the same run, so differences between machines play no part, and even one step
        // would show a seam between the parts.
        EXPECT_EQ(parts.Read().Pixels(), whole.Read().Pixels());
    }
}
