// Text layout on any label text (team and player names come from the backend) in any box: never
// a crash, and every glyph placed lies inside its box and inside its atlas page.
//
// Input: box width, box height, type size and flags (bit 0 bold, bit 1 shrink to fit) in the
// first four bytes, then the text.
#include <cstdlib>
#include <vector>

#include "FuzzSupport.h"
#include "platform/render/desktop/TextDraw.h"

namespace {

TextDraw& Text() {
    static TextDraw text;
    return text;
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
    const std::string text(AsText(data + 4, size - 4));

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
