// Labels in every script: their own glyphs from the fallback fonts, Arabic joined and right to
// left, drawn with their colour's alpha, and long texts shrunk into their box.
#include <gtest/gtest.h>
#include <unicode/ubidi.h>
#include <unicode/udat.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/engine/Log.h"

#include "platform/render/Renderer.h"
#include "platform/render/desktop/DesktopRenderer.h"
#include "platform/render/desktop/TextDraw.h"
#include "platform/ui/Ui.h"
#include "support/SceneHarness.h"

namespace {

// Checks text at two levels. Draw takes a label through the engine and the renderer into a
// picture, where InkIn and Differing measure what was painted; other tests call TextDraw directly
// to inspect its layouts, placed glyphs and glyph pages. Where both are used, the style given to
// TextDraw repeats the label's settings, so that layout and picture describe the same text.
// Pictures are 400 by 200 with rows counted from the top, unlike the screen's coordinates. ICU
// serves as the reference for the order of mixed left-to-right and right-to-left text, and the
// results depend on the fonts installed.
constexpr int kWidth = 400;
constexpr int kHeight = 200;

struct Box {
    int x, y, w, h;  // top left, in picture pixels
};
// Leaves a white margin of 20 pixels at the sides and 50 above and below.
const Box kBox{20, 50, 360, 100};

// Tests fill this by position, as in Draw({"H東", 60}), so the text must stay first and the font
// size second.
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
    SceneHarness scene;
    Engine& engine = scene.engine;
    engine.SetScreenSize(kWidth, kHeight);
    DesktopRenderer renderer;
    auto rect = [&](const char* name, const Box& b) -> SceneObject& {
        auto& o = engine.CreateObject(name);
        auto& r = o.Add<UiRect>();
        r.SetAnchor({0, 0});
        r.pivot = {0, 0};
        // Turns a top-left position into the screen's bottom-left one: kBox, at 50 from the top
        // and 100 high, gets 200 - 50 - 100 = 50.
        r.anchoredPosition = {static_cast<float>(b.x), static_cast<float>(kHeight - b.y - b.h)};
        r.size = {static_cast<float>(b.w), static_cast<float>(b.h)};
        return o;
    };
    // White and created first, so it lies under the label and whatever is not white in the picture
    // is ink.
    rect("Background", Box{0, 0, kWidth, kHeight}).Add<ImageElement>().colour = Colour{1, 1, 1, 1};
    auto& label = rect("Label", look.box).Add<TextLabel>();
    label.text = look.text;
    label.fontSize = look.fontSize;
    label.colour = look.colour;
    label.shrinkToFit = look.shrinkToFit;
    label.minFontSize = look.minFontSize;
    engine.Step();
    Texture picture(kWidth, kHeight);
    // EXPECT and not ASSERT: a fatal assertion returns without a value, which does not compile in
    // a function that returns a texture.
    EXPECT_TRUE(renderer.RenderCamera(engine, nullptr, picture));
    return picture;
}

// The drawn pixels of a region (picture rows from the top): anything not white.
struct Ink {
    int count = 0;
    int darkest = 255;
    // The limits start outside the picture so that the first inked pixel sets all four. Right and
    // bottom are inclusive. Without ink they keep these values and right - left is negative, so
    // tests look at count before they rely on a width.
    int left = kWidth, right = -1, top = kHeight, bottom = -1;
    double centreX = 0;
};

Ink InkIn(const Texture& picture, const Box& region) {
    Ink ink;
    for (int y = region.y; y < region.y + region.h; ++y) {
        for (int x = region.x; x < region.x + region.w; ++x) {
            const Rgba c = picture.GetPixel(x, y);
            // The lowest channel decides, so coloured ink counts too: pure red has a red value of
            // 255 but a lowest channel of 0.
            const int r = std::min({c.r, c.g, c.b});
            // Values from 251 up count as background, which leaves out the faintest edges of
            // glyphs.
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
    // A region without ink would divide by zero; its centre stays 0.
    if (ink.count > 0) {
        ink.centreX /= ink.count;
    }
    return ink;
}

int Differing(const Texture& a, const Texture& b) {
    int count = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const Rgba p = a.GetPixel(x, y), q = b.GetPixel(x, y);
            // A pixel differs when its most changed channel moves by more than 64, so slight
            // changes in edge smoothing are not counted.
            count += std::max({std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)}) > 64
                         ? 1
                         : 0;
        }
    }
    return count;
}

// A text of unmapped characters of the same length: every one is the missing-glyph box.
std::string Boxes(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Bytes of the form 10xxxxxx continue a UTF-8 character and add nothing, so each character
        // gives one box: the six bytes of "Ñoño" become four boxes. Spaces are kept so that the
        // words keep their places. The cast keeps bytes above 127 from being negative.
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
        {"Hebrew", "מכבי תל אביב"},
        {"Thai", "ราชบุรี มิตรผล"},
        {"Devanagari", "भारत हैंडबॉल"},
        {"emoji", "🔥 🇵🇹 ⚽"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        const Texture name = Draw({c.text});
        // If no font had the script, the name itself would come out as boxes and hardly differ
        // from this picture.
        const Texture boxes = Draw({Boxes(c.text)});
        const Ink ink = InkIn(name, kBox);
        const Ink boxInk = InkIn(boxes, kBox);
        EXPECT_GT(ink.count, 200);
        // Without ink in the boxes the threshold below would be close to zero and prove little.
        ASSERT_GT(boxInk.count, 200);
        EXPECT_GT(Differing(name, boxes), boxInk.count / 3);
    }
}

TEST(TextDraw, ArabicIsJoinedAndReadsFromTheRight) {
    // Zero-width non-joiners between the letters leave each letter in its unjoined form.
    const Ink joined = InkIn(Draw({"الأهلي"}), kBox);
    const Ink apart =
        InkIn(Draw({"ا\xE2\x80\x8Cل\xE2\x80\x8Cأ\xE2\x80\x8Cه\xE2\x80\x8Cل\xE2\x80\x8Cي"}), kBox);
    ASSERT_GT(joined.count, 100);
    const int joinedWidth = joined.right - joined.left;
    const int apartWidth = apart.right - apart.left;
    // Joined letters must take less than nine tenths of the unjoined width. Letters that were
    // never joined would give nearly equal widths.
    EXPECT_LT(joinedWidth, apartWidth * 9 / 10);

    // A long first word and a one-letter second word: the first word is on the right.
    const Ink sentence = InkIn(Draw({"المستقبل ب"}), kBox);
    // The middle of the ink's extent is compared with its average position. The long word holds
    // most of the ink and pulls the average to its own side, by more than 5 pixels.
    const double middle = (sentence.left + sentence.right) / 2.0;
    EXPECT_GT(sentence.centreX, middle + 5);
    // With the words swapped, the one-letter word comes first and stands on the right, so the
    // average moves to the left.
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
    // Looks at one column of pixels at a time. The crossbar of the H inks every column between its
    // stems, so the first blank column lies after the letter and not inside it.
    while (split < all.right && InkIn(picture, Box{split, kBox.y, 1, kBox.h}).count > 0) {
        ++split;
    }
    const Ink latin = InkIn(picture, Box{all.left, kBox.y, split - all.left, kBox.h});
    // The right limit is inclusive, so one is added to take in the last column.
    const Ink cjk = InkIn(picture, Box{split, kBox.y, all.right + 1 - split, kBox.h});
    ASSERT_GT(cjk.count, 100);
    // The ideograph reaches a little below the baseline, on which the H stands.
    EXPECT_GE(cjk.bottom, latin.bottom - 1);
    EXPECT_LE(cjk.bottom, latin.bottom + 8);
    // Fonts aligned by the top of their line, not by the baseline, would put the two glyphs at
    // different heights. Tops within 8 pixels allow for the letters' own difference in shape.
    EXPECT_NEAR(cjk.top, latin.top, 8);
}

TEST(TextDraw, TextIsBlendedWithItsColoursAlpha) {
    const struct {
        float alpha;
        int darkestAtLeast, darkestAtMost;
    } cases[] = {{1.0f, 0, 40}, {0.5f, 105, 150}, {0.0f, 255, 255}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.alpha);
        LabelLook look{"KLO 27"};
        look.colour = Colour{0, 0, 0, c.alpha};
        const Ink ink = InkIn(Draw(look), kBox);
        // Half transparent black on white gives about 127, in the middle of 105 to 150. At alpha 0
        // nothing is inked and darkest keeps its starting value of 255.
        EXPECT_GE(ink.darkest, c.darkestAtLeast);
        EXPECT_LE(ink.darkest, c.darkestAtMost);
    }
}

TEST(TextDraw, ALongNameShrinksToFitThenEndsInAnEllipsisInsideItsBox) {
    // White space remains on all four sides of this box, so ink outside it can be detected.
    const Box box{50, 75, 300, 50};
    // The four rows cover a long name without shrinking, one that fits after shrinking, one too
    // long even at the smallest size of 20, and a short one that keeps its size of 34.
    const struct {
        const char* text;
        bool shrinkToFit;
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
        // This drawer is separate from the renderer's. It gives the chosen size and the lines,
        // which cannot be read from the picture.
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
        // The length is checked first because the sizes are unsigned: for a line shorter than the
        // ellipsis, the subtraction would wrap round to a huge position and compare would throw.
        EXPECT_EQ(last.size() >= ellipsis.size() &&
                      last.compare(last.size() - ellipsis.size(), ellipsis.size(), ellipsis) == 0,
                  c.ellipsis)
            << last;
        // Only the row that may not shrink overflows. The longest name fits as well, because it
        // has been cut and ended with the ellipsis.
        EXPECT_EQ(layout.Fits(300, 50), c.shrinkToFit);

        const Texture picture = Draw(look);
        EXPECT_GT(InkIn(picture, box).count, 300);
        // This and the next three checks cover the strips above, below, left and right of the box,
        // which together are the rest of the picture.
        EXPECT_EQ(InkIn(picture, Box{0, 0, kWidth, box.y}).count, 0);
        EXPECT_EQ(InkIn(picture, Box{0, box.y + box.h, kWidth, kHeight - box.y - box.h}).count, 0);
        EXPECT_EQ(InkIn(picture, Box{0, box.y, box.x, box.h}).count, 0);
        EXPECT_EQ(InkIn(picture, Box{box.x + box.w, box.y, kWidth - box.x - box.w, box.h}).count,
                  0);
        // Counts ink in the outermost pixels of the box, where text cut by the box leaves some.
        // Corner pixels are counted twice, which does no harm as only zero or more matters.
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
    // The count stays at 6, so the second call took every glyph from the pages already filled.
    EXPECT_EQ(text.GlyphsRasterised(), 6u);
    ASSERT_EQ(again.size(), first.size());
    for (std::size_t i = 0; i < first.size(); ++i) {
        // The same page and the same place on it show that the stored glyph was used and not a
        // second copy.
        EXPECT_EQ(again[i].page, first[i].page);
        EXPECT_EQ(again[i].u, first[i].u);
        EXPECT_EQ(again[i].x, first[i].x);
    }
    // Each glyph's part of its page holds its letter.
    for (const PlacedGlyph& g : first) {
        int ink = 0;
        for (int y = g.v; y < g.v + g.height; ++y) {
            for (int x = g.u; x < g.u + g.width; ++x) {
                // The glyph's shape is in the alpha channel of its page; pixels above half
                // coverage count as ink.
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
    // Trim leaves the pages alone while they are within the limit, and the generation changes only
    // when they start again.
    EXPECT_EQ(text.Generation(), 0u) << "not full yet";
    // Each new size rasterises its letters afresh. The loop ends as soon as the pages pass the
    // limit, and at size 400 at the latest, so it cannot run on; the assertion after it catches
    // the second ending.
    for (int size = 200; text.PagesInUse() <= TextDraw::kMaxPages && size <= 400; size += 20) {
        style.size = static_cast<float>(size);
        again.clear();
        text.Place("ABCDEFGHIJKLMNOPQRSTUVWXYZ", 100, 100, style, again);
    }
    // The number of pages may pass the limit while text is being placed. Only Trim empties them,
    // so glyphs placed before it must not be drawn after it.
    ASSERT_GT(text.PagesInUse(), TextDraw::kMaxPages);
    text.Trim();
    EXPECT_EQ(text.Generation(), 1u);
    EXPECT_EQ(text.PagesInUse(), 0u);
    style.size = 40;
    // Emptied first, so that the eight glyphs counted below come from this call alone.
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
    // Calling back() on an empty list is undefined, so the test has to stop here if there are no
    // lines.
    ASSERT_FALSE(layout.lines.empty());
    EXPECT_TRUE(layout.Fits(300, 50));
    const TextLine& last = layout.lines.back();
    // Runs are listed from left to right as drawn, so the leftmost is front() and the start of the
    // name is in back(). Two are needed for the ellipsis and the text to be separate.
    ASSERT_GE(last.runs.size(), 2u);
    // Read from the right, the text ends on the left.
    EXPECT_EQ(last.runs.front().text, "…");
    EXPECT_TRUE(last.runs.back().rightToLeft);
}

namespace {

// A text in the visual order ICU's bidirectional algorithm gives it, bidi controls left out, and
// with mirrored characters (brackets) turned where asked.
std::string IcuVisualOrder(const std::string& text, bool mirrored) {
    // UTF-8 never needs more UTF-16 units than it has bytes, so the byte count plus one is enough.
    // The string is cut to the real length after the conversion.
    std::u16string units(text.size() + 1, u'\0');
    int32_t length = 0;
    // ICU functions do nothing when the error already holds a failure, so one value is passed
    // through all the calls and checked once at the end.
    UErrorCode error = U_ZERO_ERROR;
    u_strFromUTF8(reinterpret_cast<UChar*>(units.data()), static_cast<int32_t>(units.size()),
                  &length, text.data(), static_cast<int32_t>(text.size()), &error);
    units.resize(static_cast<std::size_t>(length));
    UBiDi* bidi = ubidi_open();
    // UBIDI_DEFAULT_LTR takes the paragraph's direction from its first strong character: a
    // sentence starting in Hebrew runs right to left, "Goal by" left to right. ICU keeps a pointer
    // to the text and does not copy it, so units must stay unchanged until the object is closed.
    ubidi_setPara(bidi, reinterpret_cast<const UChar*>(units.data()), length, UBIDI_DEFAULT_LTR,
                  nullptr, &error);
    std::u16string visual(units.size() * 2 + 1, u'\0');
    length = ubidi_writeReordered(
        bidi, reinterpret_cast<UChar*>(visual.data()), static_cast<int32_t>(visual.size()),
        static_cast<uint16_t>(UBIDI_REMOVE_BIDI_CONTROLS | (mirrored ? UBIDI_DO_MIRRORING : 0)),
        &error);
    ubidi_close(bidi);
    visual.resize(static_cast<std::size_t>(length));
    // One UTF-16 unit takes at most three bytes in UTF-8.
    std::string out(visual.size() * 3 + 1, '\0');
    u_strToUTF8(out.data(), static_cast<int32_t>(out.size()), &length,
                reinterpret_cast<const UChar*>(visual.data()), static_cast<int32_t>(visual.size()),
                &error);
    EXPECT_TRUE(U_SUCCESS(error)) << u_errorName(error);
    out.resize(static_cast<std::size_t>(length));
    return out;
}

// The characters of a UTF-8 text from its end.
std::string Reversed(const std::string& text) {
    std::vector<std::string> chars;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t n = 1;
        // Gathers the continuation bytes behind their first byte, so characters of several bytes
        // are moved whole and the result is still valid UTF-8. Starting n at 1 makes the loop
        // advance on any input.
        while (i + n < text.size() && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80) {
            ++n;
        }
        chars.push_back(text.substr(i, n));
        i += n;
    }
    std::string out;
    for (auto c = chars.rbegin(); c != chars.rend(); ++c) {
        out += *c;
    }
    return out;
}

std::string WithoutBidiControls(std::string text) {
    // ICU's reordered text is written without these controls, so they must be taken out of the
    // drawn text before the two can be equal.
    for (const char* control : {"\xE2\x80\x8F", "\xE2\x80\x8E", "\xD8\x9C"}) {
        for (auto at = text.find(control); at != std::string::npos; at = text.find(control)) {
            text.erase(at, std::string(control).size());
        }
    }
    return text;
}

std::string ArabicDate() {
    UErrorCode error = U_ZERO_ERROR;
    const std::u16string zone = u"UTC";
    // The zone and the moment are both fixed, so the text does not depend on the machine's clock
    // or time zone.
    UDateFormat* format =
        udat_open(UDAT_MEDIUM, UDAT_SHORT, "ar_EG", reinterpret_cast<const UChar*>(zone.data()),
                  static_cast<int32_t>(zone.size()), nullptr, 0, &error);
    std::u16string date(128, u'\0');
    const int32_t length = udat_format(format, 1798036200000.0,  // 2026-12-23 14:30 UTC
                                       reinterpret_cast<UChar*>(date.data()),
                                       static_cast<int32_t>(date.size()), nullptr, &error);
    udat_close(format);
    // The maximum keeps a negative length from turning into a huge size in the cast.
    date.resize(static_cast<std::size_t>(std::max(length, 0)));
    std::string out(date.size() * 3 + 1, '\0');
    int32_t written = 0;
    u_strToUTF8(out.data(), static_cast<int32_t>(out.size()), &written,
                reinterpret_cast<const UChar*>(date.data()), static_cast<int32_t>(date.size()),
                &error);
    EXPECT_FALSE(U_FAILURE(error)) << u_errorName(error);
    out.resize(static_cast<std::size_t>(written));
    return out;
}

}  // namespace

TEST(TextDraw, MixedDirectionsDrawInTheVisualOrderIcuGives) {
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"an Arabic date", ArabicDate()},
        {"a Latin name in a Hebrew sentence", "השחקן Pedro Portela כבש"},
        {"digits in a Hebrew sentence", "כבש 12 שערים ב-3 משחקים"},
        {"digits in an Arabic sentence", "سجل 12 هدفا في 3 مباريات"},
        {"a Hebrew name in a Latin sentence", "Goal by אליעד (12')"},
    };
    TextDraw text;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The glyph runs from the left, each one's characters in the order it is drawn.
        const TextLayout layout = text.Layout(c.text, 1000, 100, TextStyle{});
        ASSERT_EQ(layout.lines.size(), 1u);
        std::string drawn;
        for (const TextRun& run : layout.lines[0].runs) {
            EXPECT_FALSE(run.glyphs.empty()) << run.text;
            // A run's text is in reading order. Right-to-left runs are reversed so that the joined
            // string follows the screen from left to right.
            drawn += run.rightToLeft ? Reversed(run.text) : run.text;
        }
        // Brackets are left unturned here, because the runs hold the text's own characters and
        // mirroring concerns only the glyphs.
        EXPECT_EQ(WithoutBidiControls(drawn), IcuVisualOrder(c.text, false));

        // On the screen the same as the characters drawn left to right in ICU's order.
        const Texture logical = Draw({c.text, 28});
        // Here ICU has to turn the brackets itself: the text is drawn left to right, where a
        // bracket is shown as it is written.
        const Texture visual =
            Draw({"\xE2\x80\xAD" + IcuVisualOrder(c.text, true) + "\xE2\x80\xAC", 28});
        const Ink a = InkIn(logical, kBox), b = InkIn(visual, kBox);
        ASSERT_GT(a.count, 200);
        // The pictures are compared by amount of ink, within a tenth, and by width, within 10
        // pixels, and not pixel by pixel.
        EXPECT_NEAR(a.count, b.count, a.count / 10);
        EXPECT_NEAR(a.right - a.left, b.right - b.left, 10);
    }
}

TEST(TextDraw, AThaiSentenceWrapsBetweenItsWords) {
    // Thai has no spaces between words; these are the sentence's words.
    const std::vector<std::string> words = {"ทีมชาติ", "ไทย", "ชนะ", "การ", "แข่งขัน", "แฮนด์บอล"};
    std::string sentence;
    std::vector<std::size_t> wordEnds;
    for (const std::string& word : words) {
        sentence += word;
        // Records the byte position after each word; these are the only places where a line may
        // end.
        wordEnds.push_back(sentence.size());
    }
    TextDraw text;
    TextStyle style;
    style.size = 32;
    const TextLayout layout = text.Layout(sentence, 200, 180, style);
    // With a single line nothing would have been wrapped and the checks below would pass without
    // proof.
    ASSERT_GE(layout.lines.size(), 2u);
    std::size_t at = 0;
    for (const TextLine& line : layout.lines) {
        SCOPED_TRACE(line.text);
        EXPECT_LE(line.width, 200);
        // Each line must continue the sentence exactly where the last one stopped, so no byte is
        // lost, added or repeated at a break.
        ASSERT_EQ(sentence.compare(at, line.text.size(), line.text), 0);
        at += line.text.size();
        EXPECT_NE(std::find(wordEnds.begin(), wordEnds.end(), at), wordEnds.end())
            << "a line ends inside a word";
    }
    // Reaching the end shows that the last line was not cut short.
    EXPECT_EQ(at, sentence.size());

    // On the screen: as many rows of letters as lines (a row's marks are a gap of a pixel or two
    // above its letters).
    LabelLook look{sentence, 32};
    look.box = Box{100, 10, 200, 180};
    const Texture picture = Draw(look);
    int rows = 0;
    // Starts at 4 so that the first inked row of pixels opens a row of letters. Later, only a gap
    // of four or more blank rows does: marks, two blank rows and then letters count once.
    int blank = 4;
    for (int y = look.box.y; y < look.box.y + look.box.h; ++y) {
        const bool inked = InkIn(picture, Box{look.box.x, y, look.box.w, 1}).count > 0;
        rows += inked && blank >= 4 ? 1 : 0;
        blank = inked ? 0 : blank + 1;
    }
    EXPECT_EQ(rows, static_cast<int>(layout.lines.size()));
}

TEST(TextDraw, EmojiAreDrawnInTheirOwnColoursAtTheSizeOfTheText) {
    for (const Colour colour : {Colour{0, 0, 0, 1}, Colour{1, 0, 0, 1}}) {
        SCOPED_TRACE(colour.r);
        LabelLook look{"🔥", 60};
        look.colour = colour;
        const Texture picture = Draw(look);
        const Ink ink = InkIn(picture, kBox);
        ASSERT_GT(ink.count, 300);
        // Height like the type's, not the bitmap's 109 pixels.
        EXPECT_GE(ink.bottom - ink.top, 40);
        // The range allows for an emoji somewhat taller or shorter than the type size of 60, but
        // excludes one left at its bitmap's size.
        EXPECT_LE(ink.bottom - ink.top, 75);
        // The fire's yellow, whatever the label's colour.
        int yellow = 0;
        for (int y = ink.top; y <= ink.bottom; ++y) {
            for (int x = ink.left; x <= ink.right; ++x) {
                const Rgba p = picture.GetPixel(x, y);
                // Neither label colour can pass: black fails on red, and pure red fails on green,
                // which must be above 150.
                yellow += p.r > 200 && p.g > 150 && p.b < 100 ? 1 : 0;
            }
        }
        EXPECT_GT(yellow, 50);
    }
    // Beside text, on the same baseline, and half transparent with its label.
    LabelLook half{"Benfica 🇵🇹", 40};
    half.colour = Colour{0, 0, 0, 0.5f};
    const Ink faded = InkIn(Draw(half), kBox);
    // InkIn takes the lowest channel, so an opaque flag in strong colours would come out near 0.
    // At half alpha over white even a channel of 0 gives about 127.
    EXPECT_GE(faded.darkest, 100);
}

TEST(TextDraw, AFontThatIsNotInstalledIsSaidWithItsPackageAndTheOthersStillDraw) {
    const std::string pinned = TextDraw::PinnedConfig();
    // Returns a copy of the pinned font configuration with the first mention of one file replaced.
    // If the file is not in it, the expectation names the file before replace throws on the
    // position.
    auto without = [&](const std::string& file, const std::string& instead) {
        std::string config = pinned;
        const std::size_t at = config.find(file);
        EXPECT_NE(at, std::string::npos) << file;
        return config.replace(at, file.size(), instead);
    };
    const struct {
        const char* what;
        std::string config;
        std::string line;
        bool draws;
    } cases[] = {
        {"DejaVu",
         without("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                 "/usr/share/fonts/truetype/dejavu/DejaVuSans-Missing.ttf"),
         "font not installed: /usr/share/fonts/truetype/dejavu/DejaVuSans-Missing.ttf (install "
         "the Debian package fonts-dejavu-core)",
         true},
        {"emoji",
         without("/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf",
                 "/usr/share/fonts/truetype/noto/NotoColorEmoji-Missing.ttf"),
         "font not installed: /usr/share/fonts/truetype/noto/NotoColorEmoji-Missing.ttf "
         "(install the Debian package fonts-noto-color-emoji)",
         true},
        {"every font",
         "<fontconfig><dir>/usr/share/fonts/truetype/dejavu</dir>"
         "<cachedir>/var/cache/fontconfig</cachedir><selectfont>"
         "<acceptfont><glob>/nowhere/DejaVuSans.ttf</glob></acceptfont>"
         "<rejectfont><glob>/*</glob></rejectfont></selectfont></fontconfig>",
         "no fonts found: labels are not drawn (install the Debian package fonts-dejavu-core)",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Emptied before the drawer is made, because the line is logged while it is constructed
        // and older lines must not satisfy the check.
        Log::Clear();
        TextDraw text(c.config);
        EXPECT_TRUE(Log::Contains(c.line));
        EXPECT_EQ(text.HasFonts(), c.draws);
        std::vector<PlacedGlyph> glyphs;
        text.Place("Handball", 300, 60, TextStyle{}, glyphs);
        // With a single font missing, all eight letters are still placed; with no fonts at all,
        // Place adds nothing and the label stays empty.
        EXPECT_EQ(glyphs.size(), c.draws ? 8u : 0u);
        // Once in the process: another text drawer with the same fonts says nothing again.
        Log::Clear();
        // The message is given once per process and not once per drawer, so the line expected in a
        // case must not have been logged before it. The file names ending in "-Missing" give the
        // first two cases lines of their own.
        TextDraw again(c.config);
        EXPECT_FALSE(Log::Contains(c.line));
    }
}
