// Draws labels in every script: each character comes from the first font of a fixed list that
// has it, so Latin, Greek, Cyrillic, Arabic, Chinese, Japanese and Korean names show their own
// letters. Runs are shaped with HarfBuzz (Arabic joined and right to left, kerning) and drawn
// as glyphs from atlas pages kept per font and size: a glyph is rasterised once, and a label of
// glyphs drawn before needs no new picture. A label may shrink to fit its box and end in an
// ellipsis.
//
//   TextDraw text;
//   TextStyle style;
//   style.size = 34;
//   style.shrinkToFit = true;
//   style.minSize = 20;
//   std::vector<PlacedGlyph> glyphs;          // each one a part of an atlas page
//   text.Place("Associação Desportiva Sanjoanense", w, h, style, glyphs);
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "platform/render/Texture.h"

struct FT_LibraryRec_;
struct hb_buffer_t;

struct TextStyle {
    float size = 36;  // pixels
    bool bold = false;
    bool shrinkToFit = false;  // smaller down to minSize, then cut with an ellipsis
    float minSize = 0;
    friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

// One glyph of a shaped run, placed on the run's baseline.
struct ShapedGlyph {
    unsigned index = 0;  // in the run's font
    int x = 0;           // pen position from the run's left edge, pixels
    int y = 0;           // raised above the baseline (Arabic marks), pixels
};

// One piece of a line drawn with one font, left to right on the screen.
struct TextRun {
    std::string text;  // in reading order (an Arabic run is drawn right to left)
    int font = 0;      // index in TextDraw::FontFiles()
    bool rightToLeft = false;
    int x = 0;  // from the line's left edge
    int width = 0;
    std::vector<ShapedGlyph> glyphs;  // left to right on the screen
};

struct TextLine {
    std::string text;  // the whole line in reading order, as cut
    std::vector<TextRun> runs;
    int width = 0;
    int ascent = 0;  // baseline below the line's top
    int height = 0;
};

// What a text becomes in a box: its size and lines.
struct TextLayout {
    int size = 0;
    int cjkFace = 0;  // which face of the CJK collection suits the text
    std::vector<TextLine> lines;
    int height = 0;
    bool Fits(float w, float h) const;
};

// A glyph where a label's box shows it: white letters whose alpha is their coverage, so that
// the label's colour multiplies them as they are drawn.
struct PlacedGlyph {
    const Texture* page = nullptr;  // the atlas page it is on
    int x = 0, y = 0;               // top-left in the box, pixels from its top-left
    int width = 0, height = 0;      // cut to the box
    int u = 0, v = 0;               // its top-left in the page, pixels
};

class TextDraw {
public:
    // One font file of the fallback list, pinned by path.
    struct FontFile {
        const char* regular;
        const char* bold;
        bool rightToLeft;  // shaped right to left, for its letters only
        bool collection;   // a collection of faces for Japanese, Korean and Chinese
    };
    static const std::vector<FontFile>& FontFiles();
    static constexpr int kPageSize = 1024;
    // Pages kept between frames; a frame may add more, given back by the next Trim.
    static constexpr std::size_t kMaxPages = 4;

    TextDraw();
    ~TextDraw();
    TextDraw(const TextDraw&) = delete;
    TextDraw& operator=(const TextDraw&) = delete;

    // False when not even the first font could be opened: then nothing is drawn.
    bool HasFonts();
    TextLayout Layout(const std::string& text, float w, float h, const TextStyle& style);
    // The text centred in a box of w x h pixels, as glyphs cut to the box, appended to `out`.
    // Glyphs not drawn before are rasterised into the atlas, which changes their page.
    void Place(const std::string& text, int w, int h, const TextStyle& style,
               std::vector<PlacedGlyph>& out);

    // Between frames: when the atlas has grown past kMaxPages it starts again empty, and the
    // generation moves on, so that glyphs placed before are placed again.
    void Trim();
    std::uint64_t Generation() const { return generation; }
    std::size_t PagesInUse() const { return used; }
    std::size_t GlyphsRasterised() const { return rasterised; }

private:
    struct FontData;
    struct OpenFont;
    struct AtlasGlyph {
        int page = -1;  // -1: nothing to draw (a space)
        int u = 0, v = 0, width = 0, height = 0;
        int left = 0, top = 0;  // from the pen position on the baseline; top is up
    };
    struct Page {
        std::unique_ptr<Texture> picture;
        int x = 0, y = 0, shelf = 0;  // the packer: where the next glyph goes on which shelf
    };
    using FontKey = std::tuple<int, int, bool, int>;  // file, face, bold, size

    OpenFont* Font(int file, int face, bool bold, int size);
    bool Provides(int file, int face, bool bold, char32_t c);
    int Shape(OpenFont& font, const std::string& text, bool rightToLeft,
              std::vector<ShapedGlyph>& out);
    TextLine MakeLine(const std::string& text, int face, bool bold, int size);
    std::vector<TextLine> Wrap(const std::string& text, float w, int face, bool bold, int size);
    TextLayout LayoutAt(const std::string& text, float w, int face, bool bold, int size);
    const AtlasGlyph& Glyph(int file, int face, bool bold, int size, unsigned index);
    bool Pack(int width, int height, AtlasGlyph& glyph);

    FT_LibraryRec_* library = nullptr;
    hb_buffer_t* buffer = nullptr;
    std::map<std::string, std::unique_ptr<FontData>> files;  // by path, kept while faces read them
    std::map<FontKey, std::unique_ptr<OpenFont>> fonts;
    std::map<std::string, TextLayout> layouts;
    std::vector<bool> missingReported;
    std::unordered_map<std::uint64_t, AtlasGlyph> glyphs;  // by font, size and glyph index
    std::vector<Page> pages;                               // kept, reused after a Trim
    std::size_t used = 0;
    std::uint64_t generation = 0;
    std::size_t rasterised = 0;
};
