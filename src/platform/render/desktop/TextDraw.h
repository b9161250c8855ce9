// Draws labels in every script: each character comes from the first font of a fixed list that
// has it, so Latin, Greek, Cyrillic, Arabic, Chinese, Japanese and Korean names show their own
// letters. Arabic is shaped joined and right to left. A label may shrink to fit its box and end
// in an ellipsis.
//
//   TextDraw text;
//   TextStyle style;
//   style.size = 34;
//   style.shrinkToFit = true;
//   style.minSize = 20;
//   Texture picture;                          // white letters on clear, w x h pixels
//   text.Render("Associação Desportiva Sanjoanense", w, h, style, picture);
#pragma once

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "platform/render/Texture.h"

struct _TTF_Font;

struct TextStyle {
    float size = 36;  // pixels
    bool bold = false;
    float colour[4] = {0, 0, 0, 1};
    bool shrinkToFit = false;  // smaller down to minSize, then cut with an ellipsis
    float minSize = 0;
};

// One piece of a line drawn with one font, left to right on the screen.
struct TextRun {
    std::string text;  // in reading order (an Arabic run is drawn right to left)
    int font = 0;      // index in TextDraw::FontFiles()
    bool rightToLeft = false;
    int x = 0;  // from the line's left edge
    int width = 0;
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

    TextDraw();
    ~TextDraw();
    TextDraw(const TextDraw&) = delete;
    TextDraw& operator=(const TextDraw&) = delete;

    // False when not even the first font could be opened: then nothing is drawn.
    bool HasFonts();
    TextLayout Layout(const std::string& text, float w, float h, const TextStyle& style);
    // The text centred in a box of w x h pixels as white letters whose alpha is their coverage
    // (the style's colour is left to whoever draws the picture); `into` is resized to the box.
    void Render(const std::string& text, int w, int h, const TextStyle& style, Texture& into);

private:
    using FontKey = std::tuple<int, int, bool, int>;  // file, face, bold, size
    _TTF_Font* Font(int file, int face, bool bold, int size);
    bool Provides(int file, int face, bool bold, char32_t c);
    TextLine MakeLine(const std::string& text, int face, bool bold, int size);
    std::vector<TextLine> Wrap(const std::string& text, float w, int face, bool bold, int size);
    TextLayout LayoutAt(const std::string& text, float w, int face, bool bold, int size);

    std::map<FontKey, _TTF_Font*> fonts;
    std::map<std::string, TextLayout> layouts;
    std::vector<bool> missingReported;
};
