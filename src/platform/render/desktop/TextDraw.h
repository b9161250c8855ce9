// Draws labels in every script. Fonts are found through fontconfig: each character comes from
// the font fontconfig sorts first for its script's language that has it, from the system's
// configuration or from a pinned one of our own (fonts.conf beside this file: the tests' and
// `klo --fonts pinned`'s, so that pictures stay the same). The text is laid out by the Unicode
// algorithms (platform/text: bidirectional runs, line breaks, scripts); each run is shaped with
// HarfBuzz and drawn as glyphs from atlas pages kept per font and size: a glyph is rasterised
// once, and a label of glyphs drawn before needs no new picture. Colour emoji (Noto Color
// Emoji's bitmaps, scaled to the type size) go to pages of their own that the label's colour
// does not tint. A label may shrink to fit its box and end in an ellipsis.
//
//   TextDraw text;                            // the pinned fonts; TextDraw(FontSource::System)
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

class Paragraph;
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

// One piece of a line drawn with one font in one direction, left to right on the screen.
struct TextRun {
    std::string text;  // in reading order (a right-to-left run is drawn from its right)
    int font = 0;      // TextDraw::Font(font) says which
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
    bool rightToLeft = false;  // its paragraph's direction
};

// What a text becomes in a box: its size and lines.
struct TextLayout {
    int size = 0;
    std::vector<TextLine> lines;
    int height = 0;
    bool Fits(float w, float h) const;
};

// A glyph where a label's box shows it. On a coverage page it is white letters whose alpha is
// their coverage, so that the label's colour multiplies them as they are drawn; on a colour
// page (an emoji) it is its own colours, which only the label's alpha changes.
struct PlacedGlyph {
    const Texture* page = nullptr;  // the atlas page it is on
    int x = 0, y = 0;               // top-left in the box, pixels from its top-left
    int width = 0, height = 0;      // cut to the box
    int u = 0, v = 0;               // its top-left in the page, pixels
    bool colour = false;            // on a colour page: not tinted
};

// Where the fonts come from: the system's fontconfig configuration, or our pinned one.
enum class FontSource { Pinned, System };

class TextDraw {
public:
    // A font face that runs are drawn with: a file (a face of it for a collection).
    struct FontFace {
        std::string file;
        int index = 0;
        bool colour = false;  // colour bitmaps (emoji)
    };
    static constexpr int kPageSize = 1024;
    // Pages kept between frames; a frame may add more, given back by the next Trim.
    static constexpr std::size_t kMaxPages = 4;
    // The pinned configuration: a fonts.conf that names the font files it draws with.
    static const std::string& PinnedConfig();

    explicit TextDraw(FontSource source = FontSource::Pinned);
    // Fonts from the fontconfig configuration in `config` (a fonts.conf's text); a file it
    // accepts by name and that is not installed is said once, with the package that holds it.
    explicit TextDraw(const std::string& config);
    ~TextDraw();
    TextDraw(const TextDraw&) = delete;
    TextDraw& operator=(const TextDraw&) = delete;

    // False when there is no font at all to draw with: then nothing is drawn.
    bool HasFonts();
    const FontFace& Font(int font) const { return faces[static_cast<std::size_t>(font)]; }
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
    struct Fonts;
    struct Face;
    struct AtlasGlyph {
        int page = -1;  // -1: nothing to draw (a space)
        int u = 0, v = 0, width = 0, height = 0;
        int left = 0, top = 0;  // from the pen position on the baseline; top is up
    };
    struct Page {
        std::unique_ptr<Texture> picture;
        int x = 0, y = 0, shelf = 0;  // the packer: where the next glyph goes on which shelf
        bool colour = false;
    };
    using FontKey = std::pair<int, int>;                      // face, size
    using FallbackKey = std::tuple<std::string, bool, bool>;  // language, bold, colour

    void Start(const std::string& config, bool system);
    OpenFont* Open(int font, int size);
    OpenFont* MainFont(bool bold, int size);
    const std::vector<int>& Fallbacks(const std::string& language, bool bold, bool colour);
    bool Provides(int font, char32_t c) const;
    int Shape(OpenFont& font, const std::string& text, bool rightToLeft, const std::string& script,
              const std::string& language, std::vector<ShapedGlyph>& out);
    TextLine MakeLine(const Paragraph& paragraph, std::size_t begin, std::size_t end, bool bold,
                      int size);
    TextLayout LayoutAt(const std::vector<std::unique_ptr<Paragraph>>& paragraphs, float w,
                        bool bold, int size);
    const AtlasGlyph& Glyph(int font, int size, unsigned index);
    bool Pack(int width, int height, bool colour, AtlasGlyph& glyph);

    FT_LibraryRec_* library = nullptr;
    hb_buffer_t* buffer = nullptr;
    const Fonts* config = nullptr;  // the fontconfig configuration, shared in the process
    std::vector<FontFace> faces;
    std::vector<std::unique_ptr<Face>> faceData;  // beside faces: what fontconfig knows of each
    std::map<std::pair<std::string, int>, int> faceIds;
    std::map<FallbackKey, std::vector<int>> fallbacks;
    std::map<std::string, std::unique_ptr<FontData>> files;  // by path, kept while faces read them
    std::map<FontKey, std::unique_ptr<OpenFont>> fonts;
    std::map<std::string, TextLayout> layouts;
    std::unordered_map<std::uint64_t, AtlasGlyph> glyphs;  // by font, size and glyph index
    std::vector<Page> pages;                               // kept, reused after a Trim
    std::size_t used = 0;
    int openPage[2] = {-1, -1};  // the page that glyphs are added to, coverage and colour
    std::uint64_t generation = 0;
    std::size_t rasterised = 0;
};
