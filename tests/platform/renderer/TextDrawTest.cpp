// Labels in every script: their own glyphs from the fallback fonts, Arabic joined and right to
// left, drawn with their colour's alpha, and long texts shrunk into their box.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "platform/render/Renderer.h"
#include "platform/render/desktop/DesktopRenderer.h"
#include "platform/render/desktop/TextDraw.h"
#include "platform/ui/Ui.h"

namespace {

// Draw makes every picture this size, and Differing and the starting limits in Ink rely on it.
constexpr int kWidth = 400;
constexpr int kHeight = 200;

struct Box {
    int x, y, w, h;  // top left, in picture pixels
};
// Leaves margins of 20 at the sides and 50 above and below, inside the 400 by 200 picture.
const Box kBox{20, 50, 360, 100};

// An aggregate, so a case can name just the leading fields: Draw({"H東", 60}) sets the text and
// size and keeps the rest, black ink included.
struct LabelLook {
    std::string text;
    float fontSize = 40;
    Colour colour{0, 0, 0, 1};
    bool shrinkToFit = false;
    float minFontSize = 12;
    Box box = kBox;
};

// One label on a white screen, as the renderer draws it.
Texture Draw(const LabelLook& look) {
    // Engine and renderer are made anew for every call, so glyphs cached for one label cannot
    // affect the next picture.
    VirtualClock clock;
    Engine engine{clock};
    engine.SetScreenSize(kWidth, kHeight);
    DesktopRenderer renderer;
    auto rect = [&](const char* name, const Box& b) -> SceneObject& {
        auto& o = engine.CreateObject(name);
        auto& r = o.Add<UiRect>();
        r.anchor = {0, 0};
        r.pivot = {0, 0};
        // Box counts y down from the top while the canvas counts up from the bottom. For kBox the
        // bottom edge is 200 - 50 - 100 = 50.
        r.anchoredPosition = {static_cast<float>(b.x), static_cast<float>(kHeight - b.y - b.h)};
        r.size = {static_cast<float>(b.w), static_cast<float>(b.h)};
        return o;
    };
    rect("Background", Box{0, 0, kWidth, kHeight}).Add<ImageElement>().colour = Colour{1, 1, 1, 1};
    auto& label = rect("Label", look.box).Add<TextLabel>();
    label.text = look.text;
    label.fontSize = look.fontSize;
    label.colour = look.colour;
    label.shrinkToFit = look.shrinkToFit;
    label.minFontSize = look.minFontSize;
    engine.Step();
    Texture picture(kWidth, kHeight);
    // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function that
    // returns void.
    EXPECT_TRUE(renderer.RenderCamera(engine, nullptr, picture));
    return picture;
}

// The drawn pixels of a region (picture rows from the top): anything not white.
struct Ink {
    int count = 0;
    int darkest = 255;
    // The limits start inside out so that the first inked pixel sets all four. With no ink, left
    // stays 400 and right stays -1, so check count before using them.
    int left = kWidth, right = -1, top = kHeight, bottom = -1;
    double centreX = 0;
};

// The region is read as given, without clipping, so callers must keep it inside the picture.
Ink InkIn(const Texture& picture, const Box& region) {
    Ink ink;
    for (int y = region.y; y < region.y + region.h; ++y) {
        for (int x = region.x; x < region.x + region.w; ++x) {
            const int r = picture.GetPixel(x, y).r;
            // The red channel is enough, since these labels are black on white. Values above 250
            // are taken as background.
            if (r > 250) {
                continue;
            }
            ++ink.count;
            ink.darkest = std::min(ink.darkest, r);
            ink.left = std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
            ink.top = std::min(ink.top, y);
            ink.bottom = std::max(ink.bottom, y);
            ink.centreX += x;
        }
    }
    // An empty region leaves centreX at 0 instead of dividing by zero.
    if (ink.count > 0) {
        ink.centreX /= ink.count;
    }
    return ink;
}

// Compares the whole pictures, so both must be kWidth by kHeight. A pixel counts only when its red
// values are more than 64 apart, which ignores faint edge differences.
int Differing(const Texture& a, const Texture& b) {
    int count = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            count += std::abs(a.GetPixel(x, y).r - b.GetPixel(x, y).r) > 64 ? 1 : 0;
        }
    }
    return count;
}

// A text of unmapped characters of the same length: every one is the missing-glyph box.
std::string Boxes(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Works on UTF-8 bytes and emits one box per character, not per byte. "Ł" is C5 81: C5
        // starts a character and gives a box, while 81 has the continuation pattern 10xxxxxx and
        // is skipped.
        const auto b = static_cast<unsigned char>(text[i]);
        if (b == ' ') {
            out += ' ';
        } else if ((b & 0xC0) != 0x80) {
            out += "\xEE\x80\x80";  // U+E000, private use
        }
    }
    return out;
}

TEST(TextDraw, EveryScriptDrawsItsOwnGlyphsAndNotTheMissingGlyphBox) {
    const struct {
        const char* script;
        const char* text;
    } cases[] = {
        {"Latin with diacritics", "Ærøskøbing Łódź Ñoño"},
        {"Greek", "Ολυμπιακός Πειραιώς"},
        {"Cyrillic", "Динамо Москва"},
        {"Chinese", "北京体育大学"},
        {"Japanese", "トヨタ紡織九州"},
        {"Korean", "두산 베어스"},
        {"Arabic", "النادي الأهلي"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        const Texture name = Draw({c.text});
        const Texture boxes = Draw({Boxes(c.text)});
        const Ink ink = InkIn(name, kBox);
        const Ink boxInk = InkIn(boxes, kBox);
        EXPECT_GT(ink.count, 200);
        ASSERT_GT(boxInk.count, 200);
        // If no font had the script, the name would itself be drawn as boxes and the two pictures
        // would nearly match. With 900 inked pixels in the boxes, more than 300 must differ.
        EXPECT_GT(Differing(name, boxes), boxInk.count / 3);
    }
}

TEST(TextDraw, ArabicIsJoinedAndReadsFromTheRight) {
    // Zero-width non-joiners between the letters leave each letter in its unjoined form.
    const Ink joined = InkIn(Draw({"الأهلي"}), kBox);
    // A hex escape takes in every hex digit that follows it. These end correctly because the next
    // bytes belong to Arabic letters.
    const Ink apart =
        InkIn(Draw({"ا\xE2\x80\x8Cل\xE2\x80\x8Cأ\xE2\x80\x8Cه\xE2\x80\x8Cل\xE2\x80\x8Cي"}), kBox);
    ASSERT_GT(joined.count, 100);
    const int joinedWidth = joined.right - joined.left;
    const int apartWidth = apart.right - apart.left;
    // Joining must save more than a tenth of the width: if the separate letters span 200 pixels,
    // the joined word must span less than 180.
    EXPECT_LT(joinedWidth, apartWidth * 9 / 10);

    // A long first word and a one-letter second word: the first word is on the right.
    const Ink sentence = InkIn(Draw({"المستقبل ب"}), kBox);
    // This is the middle of the inked extent. The long word carries most of the ink, so the mean x
    // of the ink leans towards the side that word is on.
    const double middle = (sentence.left + sentence.right) / 2.0;
    EXPECT_GT(sentence.centreX, middle + 5);
    // The same words the other way round must lean left, which shows that the word order decides
    // the side and not the shape of either word.
    const Ink reversed = InkIn(Draw({"ب المستقبل"}), kBox);
    EXPECT_LT(reversed.centreX, (reversed.left + reversed.right) / 2.0 - 5);
}

TEST(TextDraw, RunsOfDifferentFontsShareTheBaseline) {
    // "H" from the main font, "東" from the CJK collection, whose line metrics are taller.
    const Texture picture = Draw({"H東", 60});
    const Ink all = InkIn(picture, kBox);
    ASSERT_GT(all.count, 100);
    // The first blank column after the H splits the two glyphs.
    int split = all.left;
    // Tests one column at a time. If the glyphs had no gap, split would stop at the last inked
    // column, and one column of 100 rows cannot pass the check for more than 100 pixels below.
    while (split < all.right && InkIn(picture, Box{split, kBox.y, 1, kBox.h}).count > 0) {
        ++split;
    }
    const Ink latin = InkIn(picture, Box{all.left, kBox.y, split - all.left, kBox.h});
    // Ink's right limit is inclusive, hence the + 1 to take in the last column.
    const Ink cjk = InkIn(picture, Box{split, kBox.y, all.right + 1 - split, kBox.h});
    ASSERT_GT(cjk.count, 100);
    // The ideograph reaches a little below the baseline, on which the H stands.
    EXPECT_GE(cjk.bottom, latin.bottom - 1);
    // Rows count downwards, so a larger bottom is lower on the picture. If the H ends at row 110,
    // the ideograph may end anywhere from 109 to 118.
    EXPECT_LE(cjk.bottom, latin.bottom + 8);
    EXPECT_NEAR(cjk.top, latin.top, 8);
}

TEST(TextDraw, TextIsBlendedWithItsColoursAlpha) {
    // Black at alpha a over white leaves 255 * (1 - a), so 0.5 gives about 128, inside 105 to 150.
    // At alpha 0 no pixel counts as ink and darkest keeps its starting 255.
    const struct {
        float alpha;
        int darkestAtLeast, darkestAtMost;
    } cases[] = {{1.0f, 0, 40}, {0.5f, 105, 150}, {0.0f, 255, 255}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.alpha);
        LabelLook look{"KLO 27"};
        look.colour = Colour{0, 0, 0, c.alpha};
        const Ink ink = InkIn(Draw(look), kBox);
        EXPECT_GE(ink.darkest, c.darkestAtLeast);
        EXPECT_LE(ink.darkest, c.darkestAtMost);
    }
}

TEST(TextDraw, ALongNameShrinksToFitThenEndsInAnEllipsisInsideItsBox) {
    const Box box{50, 75, 300, 50};
    const struct {
        const char* text;
        bool shrinkToFit;
        // The range for the chosen size: 34 means not shrunk, 21 to 33 means shrunk without
        // reaching the minimum, and 20 means the minimum was reached and the text had to be cut.
        int sizeAtLeast, sizeAtMost;
        bool ellipsis;
        bool touchesEdges;  // cut by the box
    } cases[] = {
        {"Associação Desportiva Sanjoanense", false, 34, 34, false, true},
        {"Associação Desportiva Sanjoanense", true, 21, 33, false, false},
        {"Associação Desportiva e Recreativa Sanjoanense de São João da Madeira", true, 20, 20,
         true, false},
        {"Netherlands", true, 34, 34, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + (c.shrinkToFit ? " shrinking" : ""));
        LabelLook look{c.text, 34};
        look.shrinkToFit = c.shrinkToFit;
        look.minFontSize = 20;
        look.box = box;
        // The layout is asked for directly, since a picture cannot tell the chosen size or text.
        // Its size, minimum and 300 by 50 box must match those given to look, or the two halves of
        // the test would examine different labels.
        TextDraw text;
        TextStyle style;
        style.size = 34;
        style.shrinkToFit = c.shrinkToFit;
        style.minSize = 20;
        const TextLayout layout = text.Layout(c.text, 300, 50, style);
        EXPECT_GE(layout.size, c.sizeAtLeast);
        EXPECT_LE(layout.size, c.sizeAtMost);
        const std::string& last = layout.lines.back().text;
        const std::string ellipsis = "…";
        // The length is compared first because the subtraction is unsigned and would wrap for a
        // line shorter than the ellipsis, which is three bytes in UTF-8.
        EXPECT_EQ(last.size() >= ellipsis.size() &&
                      last.compare(last.size() - ellipsis.size(), ellipsis.size(), ellipsis) == 0,
                  c.ellipsis)
            << last;
        // Only the first case does not shrink, and its text is too wide at 34, so for these cases
        // fitting and shrinkToFit agree. A short text without shrinking would break this equality.
        EXPECT_EQ(layout.Fits(300, 50), c.shrinkToFit);

        const Texture picture = Draw(look);
        EXPECT_GT(InkIn(picture, box).count, 300);
        // This and the next three checks cover the strips above, below, left and right of the box,
        // which together make up everything outside it.
        EXPECT_EQ(InkIn(picture, Box{0, 0, kWidth, box.y}).count, 0);
        EXPECT_EQ(InkIn(picture, Box{0, box.y + box.h, kWidth, kHeight - box.y - box.h}).count, 0);
        EXPECT_EQ(InkIn(picture, Box{0, box.y, box.x, box.h}).count, 0);
        EXPECT_EQ(InkIn(picture, Box{box.x + box.w, box.y, kWidth - box.x - box.w, box.h}).count,
                  0);
        // Counts ink in the outermost pixels just inside the box. Corners are counted twice, which
        // does no harm because only zero or more matters.
        const int edges = InkIn(picture, Box{box.x, box.y, box.w, 1}).count +
                          InkIn(picture, Box{box.x, box.y + box.h - 1, box.w, 1}).count +
                          InkIn(picture, Box{box.x, box.y, 1, box.h}).count +
                          InkIn(picture, Box{box.x + box.w - 1, box.y, 1, box.h}).count;
        EXPECT_EQ(edges > 0, c.touchesEdges);
    }
}

}  // namespace

TEST(TextDraw, GlyphsAreRasterisedOncePerFontAndSizeAndThePagesStartAgainWhenFull) {
    TextDraw text;
    TextStyle style;
    style.size = 40;
    std::vector<PlacedGlyph> first, again;
    text.Place("Handball", 400, 60, style, first);
    ASSERT_EQ(first.size(), 8u);
    EXPECT_EQ(text.GlyphsRasterised(), 6u) << "H, a, n, d, b and l";
    text.Place("Handball", 400, 60, style, again);
    EXPECT_EQ(text.GlyphsRasterised(), 6u);
    ASSERT_EQ(again.size(), first.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(again[i].page, first[i].page);
        EXPECT_EQ(again[i].u, first[i].u);
        EXPECT_EQ(again[i].x, first[i].x);
    }
    // Each glyph's part of its page holds its letter.
    for (const PlacedGlyph& g : first) {
        int ink = 0;
        for (int y = g.v; y < g.v + g.height; ++y) {
            for (int x = g.u; x < g.u + g.width; ++x) {
                // The page keeps a glyph's shape in its alpha channel, so this counts pixels that
                // are more than half covered.
                ink += g.page->GetPixel(x, y).a > 128 ? 1 : 0;
            }
        }
        EXPECT_GT(ink, 10);
    }
    style.bold = true;
    text.Place("Handball", 400, 60, style, again);
    EXPECT_EQ(text.GlyphsRasterised(), 12u) << "bold is another font";
    style.bold = false;
    style.size = 41;
    text.Place("Handball", 400, 60, style, again);
    EXPECT_EQ(text.GlyphsRasterised(), 18u) << "and every size its own";

    // Large type fills page after page; between frames the atlas starts again.
    text.Trim();
    EXPECT_EQ(text.Generation(), 0u) << "not full yet";
    // The size limit ends the loop even if the pages never fill. The assertion after it then fails
    // instead of the test hanging.
    for (int size = 200; text.PagesInUse() <= TextDraw::kMaxPages && size <= 400; size += 20) {
        style.size = static_cast<float>(size);
        again.clear();
        text.Place("ABCDEFGHIJKLMNOPQRSTUVWXYZ", 100, 100, style, again);
    }
    // Placing text may take the atlas past its limit. Pages are given up by Trim, not in the
    // middle of a placing.
    ASSERT_GT(text.PagesInUse(), TextDraw::kMaxPages);
    text.Trim();
    EXPECT_EQ(text.Generation(), 1u);
    EXPECT_EQ(text.PagesInUse(), 0u);
    style.size = 40;
    // Emptied first, so that nothing left from earlier placings counts towards the eight glyphs.
    again.clear();
    text.Place("Handball", 400, 60, style, again);
    EXPECT_EQ(again.size(), 8u);
    EXPECT_EQ(text.PagesInUse(), 1u);
}

TEST(TextDraw, AnArabicNameCutShortEndsInAnEllipsisOnItsLeft) {
    TextDraw text;
    TextStyle style;
    style.size = 34;
    style.shrinkToFit = true;
    style.minSize = 20;
    const TextLayout layout =
        text.Layout("نادي الشباب العربي الرياضي الثقافي الاجتماعي بمدينة الرياض", 300, 50, style);
    ASSERT_FALSE(layout.lines.empty());
    EXPECT_TRUE(layout.Fits(300, 50));
    const TextLine& last = layout.lines.back();
    // Runs are stored in the order they appear from left to right, so front is the leftmost. At
    // least two are needed here: the ellipsis and the Arabic text.
    ASSERT_GE(last.runs.size(), 2u);
    // Read from the right, the text ends on the left.
    EXPECT_EQ(last.runs.front().text, "…");
    EXPECT_TRUE(last.runs.back().rightToLeft);
}
