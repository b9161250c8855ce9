// A paragraph of text as the Unicode algorithms see it (through ICU), for any renderer to shape
// and draw: the runs to shape (one script, language and direction each, emoji apart), where a
// line may break (Thai by dictionary, no spaces needed), where a word too long for its line may
// be cut (between user-perceived characters), and each line's runs in visual order by the
// bidirectional algorithm (an Arabic date, a Latin name in a Hebrew sentence).
//
//   Paragraph p("النادي الأهلي 2024");
//   for (const ScriptRun& run : p.Runs()) { /* shape run.begin..run.end with its font */ }
//   for (const VisualRun& piece : p.VisualRuns(0, p.Text().size())) { /* left to right */ }
//   std::vector<TextRange> lines = BreakLines(p, [&](std::size_t b, std::size_t e) {
//       return width of the text b..e; }, 300);
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct UBiDi;

// One character of UTF-8 text: ill-formed bytes decode as U+FFFD and keep their place.
struct CodePoint {
    char32_t code = 0;
    std::size_t begin = 0;  // byte offset
    std::size_t size = 0;   // bytes
};
std::vector<CodePoint> DecodeUtf8(std::string_view text);

// A piece of a paragraph in reading order that one font and one shaping call can draw.
struct ScriptRun {
    std::size_t begin = 0, end = 0;  // bytes
    std::string script;              // ISO 15924, as a shaper names it ("Arab", "Thai", "Zsye")
    std::string language;            // BCP 47 ("ar", "th", "zh-cn", "und-zsye"), to find a font
    bool rightToLeft = false;
    bool emoji = false;  // drawn from a colour emoji font
};

// A piece of one line in the order the eye meets it from the left.
struct VisualRun {
    std::size_t begin = 0, end = 0;  // bytes
    bool rightToLeft = false;
};

struct TextRange {
    std::size_t begin = 0, end = 0;
};

enum class TextDirection { Auto, LeftToRight, RightToLeft };

class Paragraph {
public:
    // One paragraph (no line feeds). Auto takes the direction of its first strong letter, left
    // to right when it has none.
    explicit Paragraph(std::string text, TextDirection direction = TextDirection::Auto);
    ~Paragraph();
    Paragraph(const Paragraph&) = delete;
    Paragraph& operator=(const Paragraph&) = delete;

    const std::string& Text() const { return text; }
    bool RightToLeft() const { return rightToLeft; }
    const std::vector<ScriptRun>& Runs() const { return runs; }
    // Byte offsets at which a line may end, ascending, the text's end last.
    const std::vector<std::size_t>& LineBreaks() const { return lineBreaks; }
    // Byte offsets between user-perceived characters (grapheme clusters), 0 and the end
    // included.
    const std::vector<std::size_t>& Clusters() const { return clusters; }
    // The part begin..end (a line of it) in visual order, left to right.
    std::vector<VisualRun> VisualRuns(std::size_t begin, std::size_t end) const;

private:
    std::size_t ToByte(int unit) const;
    int ToUnit(std::size_t byte) const;

    std::string text;
    std::u16string units;             // ICU works in UTF-16
    std::vector<std::size_t> byteOf;  // per UTF-16 unit, its character's byte offset; + end
    std::vector<int> unitOf;          // per byte, the UTF-16 offset of its character; + end
    UBiDi* bidi = nullptr;
    bool rightToLeft = false;
    std::vector<ScriptRun> runs;
    std::vector<std::size_t> lineBreaks;
    std::vector<std::size_t> clusters;
};

// Lines of a paragraph no wider than `width` where it can be helped: each line ends at the last
// break that fits; a word wider than the whole line is cut between its characters. `measure`
// gives the width of the text begin..end as a line (trailing spaces left out).
std::vector<TextRange> BreakLines(const Paragraph& paragraph,
                                  const std::function<float(std::size_t, std::size_t)>& measure,
                                  float width);
// The end of begin..end without its trailing white space.
std::size_t TrimmedEnd(std::string_view text, std::size_t begin, std::size_t end);
