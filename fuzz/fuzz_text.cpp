// Text layout on any label text (team and player names come from the backend) in any box, in
// any mix of directions and scripts: never a crash; a paragraph's runs, visual runs, line breaks
// and characters each cover its text exactly once, in order; every glyph placed lies inside its
// box and inside its atlas page.
//
// Input: box width, box height, type size and flags (bit 0 bold, bit 1 shrink to fit, bit 2 a
// right-to-left word before the text, bit 3 one after it) in the first four bytes, then the text.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "FuzzSupport.h"
#include "platform/render/desktop/TextDraw.h"
#include "platform/text/TextRuns.h"

namespace {

TextDraw& Text() {
    static TextDraw text;
    return text;
}

// What the paragraph promises whatever its text.
void CheckParagraph(const std::string& text) {
    const Paragraph p(text);
    const std::size_t size = p.Text().size();
    std::size_t at = 0;
    for (const ScriptRun& run : p.Runs()) {
        KLO_FUZZ_CHECK(run.begin == at && run.end > run.begin && !run.script.empty() &&
                       !run.language.empty());
        at = run.end;
    }
    KLO_FUZZ_CHECK(at == size);
    std::vector<bool> seen(size, false);
    for (const VisualRun& run : p.VisualRuns(0, size)) {
        KLO_FUZZ_CHECK(run.begin < run.end && run.end <= size);
        for (std::size_t b = run.begin; b < run.end; ++b) {
            KLO_FUZZ_CHECK(!seen[b]);
            seen[b] = true;
        }
    }
    KLO_FUZZ_CHECK(std::find(seen.begin(), seen.end(), false) == seen.end());
    KLO_FUZZ_CHECK(!p.LineBreaks().empty() && p.LineBreaks().back() == size);
    KLO_FUZZ_CHECK(std::is_sorted(p.LineBreaks().begin(), p.LineBreaks().end()));
    KLO_FUZZ_CHECK(p.Clusters().front() == 0 && p.Clusters().back() == size);
    KLO_FUZZ_CHECK(std::adjacent_find(p.Clusters().begin(), p.Clusters().end(),
                                      [](std::size_t a, std::size_t b) { return a >= b; }) ==
                   p.Clusters().end());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Without the pinned fonts nothing is placed and the target would test nothing.
    if (!Text().HasFonts()) {
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) {
        return 0;
    }
    const int width = 20 + data[0] * 4;
    const int height = 10 + data[1];
    TextStyle style;
    style.size = static_cast<float>(4 + data[2] % 117);
    style.bold = (data[3] & 1) != 0;
    style.shrinkToFit = (data[3] & 2) != 0;
    style.minSize = style.size / 2;
    std::string text(AsText(data + 4, size - 4));
    if ((data[3] & 4) != 0) {
        text = "\xD7\x9E\xD7\x9B\xD7\x91\xD7\x99 " + text;  // a Hebrew word
    }
    if ((data[3] & 8) != 0) {
        text += " \xD8\xA7\xD9\x84\xD8\xA3\xD9\x87\xD9\x84\xD9\x8A 12";  // Arabic, digits
    }
    if (text.find('\n') == std::string::npos) {
        CheckParagraph(text);
    }

    TextDraw& draw = Text();
    const TextLayout layout =
        draw.Layout(text, static_cast<float>(width), static_cast<float>(height), style);
    KLO_FUZZ_CHECK(!layout.lines.empty() || text.empty());
    KLO_FUZZ_CHECK(layout.size >= 4 && static_cast<float>(layout.size) <= style.size + 0.5f);
    if (style.shrinkToFit) {
        KLO_FUZZ_CHECK(static_cast<float>(layout.size) >=
                       std::min(style.minSize, style.size) - 0.5f);
    }
    std::vector<PlacedGlyph> glyphs;
    draw.Place(text, width, height, style, glyphs);
    for (const PlacedGlyph& g : glyphs) {
        KLO_FUZZ_CHECK(g.page != nullptr && g.width > 0 && g.height > 0);
        KLO_FUZZ_CHECK(g.x >= 0 && g.y >= 0 && g.x + g.width <= width && g.y + g.height <= height);
        KLO_FUZZ_CHECK(g.u >= 0 && g.v >= 0 && g.u + g.width <= g.page->Width() &&
                       g.v + g.height <= g.page->Height());
    }
    // Between frames, as the renderer does: the pages stay within their budget.
    draw.Trim();
    KLO_FUZZ_CHECK(draw.PagesInUse() <= TextDraw::kMaxPages);
    return 0;
}
