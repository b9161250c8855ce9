/*
 * Turns a label's text into glyph rectangles that point into shared atlas pages. Place asks Layout
 * for lines, and Layout picks a type size and goes through Wrap to MakeLine, which splits a line
 * into runs by font and shapes each with HarfBuzz; Glyph then rasterises with FreeType what the
 * pages do not hold yet. Fonts, layouts and glyphs are cached between calls, and open faces read
 * the mapped font files, so the files must outlive them. Trim starts the pages again and raises
 * the generation, after which glyphs placed earlier must be placed anew.
 */
#include "platform/render/desktop/TextDraw.h"

#include <fcntl.h>
#include <ft2build.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>

#include "platform/engine/Log.h"

namespace {

// The Arabic font comes first but starts runs only for letters: DejaVu has Arabic letters of
// its own, which it would neither join nor set right to left, and the Arabic font's digits and
// punctuation would turn Latin text around. DejaVu then draws what it always drew, and the
// missing-glyph box.
const std::vector<TextDraw::FontFile> kFontFiles = {
    {"/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf",
     "/usr/share/fonts/truetype/noto/NotoSansArabic-Bold.ttf", true, false},
    {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
     "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", false, false},
    {"/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf",
     "/usr/share/fonts/truetype/noto/NotoSans-Bold.ttf", false, false},
    {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc",
     "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc", false, true},
};
// Index into kFontFiles, so it moves with the table's order. MakeLine starts each line's ascent
// and descent from this font, and it is the fallback for a character that no font has.
constexpr int kMainFont = 1;
// Faces of the CJK collection.
constexpr int kJapaneseFace = 0;
constexpr int kKoreanFace = 1;
constexpr int kChineseFace = 2;
// Whether a font has a character does not depend on its size, so that question is asked at one
// size and opens no extra faces for each label size.
constexpr int kProbeSize = 24;
// Checked when Layout starts on a text it has not cached, so the count can pass this while one
// layout runs. Failed openings count too.
constexpr std::size_t kMaxOpenFonts = 128;
constexpr std::size_t kMaxLayouts = 512;
constexpr int kGlyphGap = 1;  // clear pixels between glyphs on a page
const char* const kEllipsis = "\xE2\x80\xA6";

// A decoded character with the bytes it came from, so that a cut between characters can be turned
// back into a piece of the UTF-8 text.
struct Char {
    char32_t code;
    std::size_t begin;  // byte offset in the text
    std::size_t size;
};

// Bad input does not stop it: a byte that starts no complete, well-formed sequence becomes U+FFFD,
// one byte wide, and decoding resumes at the next byte. The entries therefore cover the text in
// order with no gap or overlap, which the byte offsets used for cutting rely on.
std::vector<Char> Decode(const std::string& text) {
    std::vector<Char> out;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<unsigned char>(text[i]);
        // The lead byte's top bits give the length, and its low bits start the code. E2 80 A6 has
        // lead E2, so three bytes: 0x02, then 0x80, then 0x2026. A stray continuation byte matches
        // no case and gets 0.
        int length = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        char32_t code = length == 1   ? b
                        : length == 2 ? b & 0x1F
                        : length == 3 ? b & 0x0F
                                      : b & 0x07;
        // Tested before the loop below, which would otherwise read past the end of a text that
        // stops inside a sequence.
        if (length == 0 || i + static_cast<std::size_t>(length) > text.size()) {
            out.push_back({0xFFFD, i, 1});
            ++i;
            continue;
        }
        bool valid = true;
        for (int k = 1; k < length; ++k) {
            const auto c = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            valid = valid && (c >> 6) == 2;
            code = (code << 6) | (c & 0x3F);
        }
        if (!valid) {
            out.push_back({0xFFFD, i, 1});
            ++i;
            continue;
        }
        out.push_back({code, i, static_cast<std::size_t>(length)});
        i += static_cast<std::size_t>(length);
    }
    return out;
}

bool In(char32_t c, char32_t first, char32_t last) {
    return c >= first && c <= last;
}

bool IsSpace(char32_t c) {
    return c == ' ' || c == '\t' || c == 0xA0 || In(c, 0x2000, 0x200A) || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

// Spaces, punctuation and symbols: they stay in the run they are in.
bool IsNeutral(char32_t c) {
    if (IsSpace(c)) {
        return true;
    }
    // Leaves ASCII letters and digits as the characters that are not neutral; control characters
    // count as neutral.
    if (c < 0x80) {
        return c < 0x30 || In(c, 0x3A, 0x40) || In(c, 0x5B, 0x60) || In(c, 0x7B, 0x7F);
    }
    return (In(c, 0xA1, 0xBF) && c != 0xAA && c != 0xBA && c != 0xB5) || c == 0xD7 || c == 0xF7 ||
           In(c, 0x2010, 0x205E) || In(c, 0x2190, 0x23FF) || In(c, 0x2500, 0x27BF) ||
           In(c, 0x3001, 0x303F) || c == 0x060C || c == 0x061B || c == 0x061F ||
           In(c, 0x066A, 0x066D) || c == 0x06D4 || In(c, 0xFF01, 0xFF0F) || In(c, 0xFF1A, 0xFF20) ||
           In(c, 0xFF3B, 0xFF40) || In(c, 0xFF5B, 0xFF65);
}

// Combining marks, joiners and variation selectors belong to the character before them.
bool Attaches(char32_t c) {
    return In(c, 0x0300, 0x036F) || In(c, 0x1AB0, 0x1AFF) || In(c, 0x1DC0, 0x1DFF) ||
           In(c, 0x20D0, 0x20FF) || In(c, 0xFE20, 0xFE2F) || c == 0x200C || c == 0x200D ||
           In(c, 0xFE00, 0xFE0F) || In(c, 0xE0100, 0xE01EF);
}

// Digits are kept apart from letters so that they neither set a line's direction nor start a run
// in the Arabic font while another font has them.
bool IsDigit(char32_t c) {
    return In(c, '0', '9') || In(c, 0x0660, 0x0669) || In(c, 0x06F0, 0x06F9);
}

bool IsLetter(char32_t c) {
    // Defined by exclusion, so ideographs, kana and U+FFFD count as letters too.
    return !IsNeutral(c) && !Attaches(c) && !IsDigit(c);
}

// Ideographs and kana: a line may break before any of them.
bool IsCjk(char32_t c) {
    return In(c, 0x3040, 0x30FF) || In(c, 0x31F0, 0x31FF) || In(c, 0x3400, 0x4DBF) ||
           In(c, 0x4E00, 0x9FFF) || In(c, 0xF900, 0xFAFF) || In(c, 0x20000, 0x3FFFF);
}

// Han characters look right in the face of the language the text is in, as far as its other
// characters tell: kana for Japanese, Hangul for Korean, otherwise Chinese.
int CjkFace(const std::vector<Char>& chars) {
    // Hangul decides at once, even after kana, while kana counts only when the whole text has no
    // Hangul. Layout asks once for the whole text, so its lines share one face.
    bool kana = false;
    for (const Char& c : chars) {
        if (In(c.code, 0xAC00, 0xD7AF) || In(c.code, 0x1100, 0x11FF) ||
            In(c.code, 0x3130, 0x318F)) {
            return kKoreanFace;
        }
        kana = kana || In(c.code, 0x3040, 0x30FF) || In(c.code, 0x31F0, 0x31FF);
    }
    return kana ? kJapaneseFace : kChineseFace;
}

// 26.6 fixed point to whole pixels.
int Pixels(long value) {
    // Rounds to the nearest pixel: 96 is 1.5 and gives 2.
    return static_cast<int>(std::lround(static_cast<double>(value) / 64.0));
}
// Used for extents, where rounding down would lose a partly covered row: 65 gives 2.
int PixelsUp(long value) {
    return static_cast<int>(std::ceil(static_cast<double>(value) / 64.0));
}

// Packs the fields side by side: index in bits 0 to 31, size in 32 to 40, bold in 41, face in 42
// to 44, file from 45. Size has nine bits, so it must stay below 512, which Layout's limit of 400
// ensures; a face must stay below 8.
std::uint64_t GlyphKey(int file, int face, bool bold, int size, unsigned index) {
    return static_cast<std::uint64_t>(index) | (static_cast<std::uint64_t>(size) << 32) |
           (static_cast<std::uint64_t>(bold ? 1 : 0) << 41) |
           (static_cast<std::uint64_t>(face) << 42) | (static_cast<std::uint64_t>(file) << 45);
}

// Keeps the spaces at a line's end out of its width, so they neither force a break nor push
// centred text to the left.
std::string TrimEnd(std::string text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.pop_back();
    }
    return text;
}

}  // namespace

// Widths are checked even though Wrap breaks lines to the width, because a single character wider
// than the box still gets a line of its own.
bool TextLayout::Fits(float w, float h) const {
    if (static_cast<float>(height) > h) {
        return false;
    }
    return std::all_of(lines.begin(), lines.end(),
                       [w](const TextLine& line) { return static_cast<float>(line.width) <= w; });
}

const std::vector<TextDraw::FontFile>& TextDraw::FontFiles() {
    return kFontFiles;
}

// A font file mapped into memory once, read by every face opened from it at any size: opened by
// path, each size would map the whole file again (the CJK collection is 20 MB).
struct TextDraw::FontData {
    // Stays null when the file cannot be opened, is empty or cannot be mapped; Font then treats
    // the font as missing.
    const FT_Byte* bytes = nullptr;
    std::size_t size = 0;

    explicit FontData(const char* path) {
        const int fd = open(path, O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            return;
        }
        struct stat info {};
        if (fstat(fd, &info) == 0 && info.st_size > 0) {
            void* mapped = mmap(nullptr, static_cast<std::size_t>(info.st_size), PROT_READ,
                                MAP_PRIVATE, fd, 0);
            if (mapped != MAP_FAILED) {
                bytes = static_cast<const FT_Byte*>(mapped);
                size = static_cast<std::size_t>(info.st_size);
            }
        }
        // The mapping stays valid without the descriptor.
        close(fd);
    }
    ~FontData() {
        if (bytes) {
            munmap(const_cast<FT_Byte*>(bytes), size);
        }
    }
    FontData(const FontData&) = delete;
    FontData& operator=(const FontData&) = delete;
};

// A font file's face at one pixel size, with its shaper and line metrics.
struct TextDraw::OpenFont {
    FT_Face face = nullptr;
    hb_font_t* shaper = nullptr;
    int ascent = 0;   // above the baseline
    int descent = 0;  // below it
    int height = 0;

    // The shaper holds a reference of its own to the face, so the face is freed once both have let
    // go.
    ~OpenFont() {
        if (shaper) {
            hb_font_destroy(shaper);
        }
        if (face) {
            FT_Done_Face(face);
        }
    }
};

TextDraw::TextDraw() : missingReported(kFontFiles.size(), false) {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) {
        Log::Warning("FreeType could not start: labels are not drawn");
        lib = nullptr;
    }
    // When this is null, HasFonts is false and Place adds nothing.
    library = lib;
    buffer = hb_buffer_create();
}

TextDraw::~TextDraw() {
    fonts.clear();  // before the files they read
    files.clear();
    hb_buffer_destroy(buffer);
    // FreeType closes a library's remaining faces along with it, so the fonts have to be gone by
    // now or their faces would be released twice.
    if (library) {
        FT_Done_FreeType(library);
    }
}

bool TextDraw::HasFonts() {
    return library && Font(kMainFont, 0, false, kProbeSize) != nullptr;
}

// Opens a face on first use and caches it by file, face, weight and size. The map keeps ownership,
// so the pointer is good only until the fonts are cleared. A failure is cached as null and not
// tried again before then.
TextDraw::OpenFont* TextDraw::Font(int file, int face, bool bold, int size) {
    const FontFile& f = kFontFiles[static_cast<std::size_t>(file)];
    // The face number means something only in a collection; folding it to 0 lets texts in
    // different languages share one open font.
    if (!f.collection) {
        face = 0;
    }
    const FontKey key{file, face, bold, size};
    if (auto it = fonts.find(key); it != fonts.end()) {
        return it->second.get();
    }
    const char* path = bold && std::filesystem::exists(f.bold) ? f.bold : f.regular;
    auto font = std::make_unique<OpenFont>();
    // Keyed by path, so all sizes of a font, and bold when it falls back to the regular file, read
    // one mapping.
    auto& data = files[path];
    if (!data) {
        data = std::make_unique<FontData>(path);
    }
    if (!library || !data->bytes ||
        FT_New_Memory_Face(library, data->bytes, static_cast<FT_Long>(data->size), face,
                           &font->face) != 0) {
        font->face = nullptr;
    } else if (FT_Set_Pixel_Sizes(font->face, 0, static_cast<FT_UInt>(size)) != 0) {
        FT_Done_Face(font->face);
        font->face = nullptr;
    }
    if (!font->face) {
        // Reported once per entry of the table, not again for each size or weight.
        if (!missingReported[static_cast<std::size_t>(file)]) {
            missingReported[static_cast<std::size_t>(file)] = true;
            Log::Warning(std::string("font could not be opened, its characters are not drawn: ") +
                         path);
        }
        fonts[key] = nullptr;
        return nullptr;
    }
    // The shaper reads the face at the size just set.
    font->shaper = hb_ft_font_create_referenced(font->face);
    // Hinted advances, as the glyphs are hinted: stems and spacing stay on whole pixels.
    hb_ft_font_set_load_flags(font->shaper, FT_LOAD_DEFAULT);
    const FT_Size_Metrics& m = font->face->size->metrics;
    // Design units times y_scale give 26.6 pixels, rounded up here: 909 is 14.2 pixels and becomes
    // 15. The descender is negative below the baseline, hence the minus. A bitmap font has no
    // design units to scale, so its size's own metrics are used.
    if (FT_IS_SCALABLE(font->face)) {
        font->ascent = PixelsUp(FT_MulFix(font->face->ascender, m.y_scale));
        font->descent = PixelsUp(-FT_MulFix(font->face->descender, m.y_scale));
    } else {
        font->ascent = PixelsUp(m.ascender);
        font->descent = PixelsUp(-m.descender);
    }
    font->height = font->ascent + font->descent;
    OpenFont* opened = font.get();
    fonts[key] = std::move(font);
    return opened;
}

// Index 0 is the missing-glyph box, so it counts as not having the character, as does a font that
// could not be opened.
bool TextDraw::Provides(int file, int face, bool bold, char32_t c) {
    OpenFont* font = Font(file, face, bold, kProbeSize);
    return font && FT_Get_Char_Index(font->face, static_cast<FT_ULong>(c)) != 0;
}

// Appends the run's glyphs to `out`, placed from the run's own left edge, and returns its width in
// pixels. The buffer is shared by all calls, so each one must begin with the reset, which also
// drops the last run's direction and script.
int TextDraw::Shape(OpenFont& font, const std::string& text, bool rightToLeft,
                    std::vector<ShapedGlyph>& out) {
    hb_buffer_reset(buffer);
    hb_buffer_add_utf8(buffer, text.data(), static_cast<int>(text.size()), 0,
                       static_cast<int>(text.size()));
    // Both, or the letters come out unjoined or in the wrong order.
    hb_buffer_set_direction(buffer, rightToLeft ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    if (rightToLeft) {
        hb_buffer_set_script(buffer, HB_SCRIPT_ARABIC);
    }
    // Fills in only what is still unset: the language, and the script of a left-to-right run.
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(font.shaper, buffer, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* position = hb_buffer_get_glyph_positions(buffer, &count);
    // HarfBuzz gives a right-to-left run in the order it is seen, left to right.
    long pen = 0;
    for (unsigned i = 0; i < count; ++i) {
        // After shaping, `codepoint` holds a glyph index, not a character. The pen stays in 26.6
        // and each position is rounded from it, so errors do not add up: three advances of 96 put
        // glyphs at 0, 2 and 3 with a width of 5, not 6.
        out.push_back(
            {info[i].codepoint, Pixels(pen + position[i].x_offset), Pixels(position[i].y_offset)});
        pen += position[i].x_advance;
    }
    return Pixels(pen);
}

// Builds one line without breaking it: characters are grouped into runs by font, each run is
// shaped, and the runs are set side by side from x = 0. Without the main font the line comes back
// with its text but no runs.
TextLine TextDraw::MakeLine(const std::string& text, int face, bool bold, int size) {
    TextLine line;
    line.text = text;
    OpenFont* main = Font(kMainFont, 0, bold, size);
    if (!main) {
        return line;
    }
    const std::vector<Char> chars = Decode(text);
    const int count = static_cast<int>(kFontFiles.size());

    // Runs of characters by the font that draws them.
    struct Piece {
        int font;
        std::size_t first, last;  // character indices, last exclusive
    };
    std::vector<Piece> pieces;
    // `current` is the font of the run so far, or -1 at the start. A mark stays in it even if the
    // font lacks the mark, since it must be shaped with its base character; a neutral stays only
    // if the font has it.
    auto choose = [&](char32_t c, int current) {
        if (current >= 0 && (Attaches(c) || (IsNeutral(c) && Provides(current, face, bold, c)))) {
            return current;
        }
        // The first pass follows the table's order but skips the right-to-left font for anything
        // but letters. The second lets that font serve the rest when no other has them.
        for (int pass = 0; pass < 2; ++pass) {
            for (int f = 0; f < count; ++f) {
                const bool lettersOnly = kFontFiles[static_cast<std::size_t>(f)].rightToLeft;
                if (pass == 0 && lettersOnly && !IsLetter(c)) {
                    continue;
                }
                if (Provides(f, face, bold, c)) {
                    return f;
                }
            }
        }
        return current >= 0 ? current : kMainFont;
    };
    bool rightToLeftParagraph = false;
    bool sawLetter = false;
    for (std::size_t i = 0; i < chars.size(); ++i) {
        const int current = pieces.empty() ? -1 : pieces.back().font;
        const int font = choose(chars[i].code, current);
        // The first letter sets the direction of the whole line; digits and punctuation before it
        // do not.
        if (!sawLetter && IsLetter(chars[i].code)) {
            sawLetter = true;
            rightToLeftParagraph = kFontFiles[static_cast<std::size_t>(font)].rightToLeft;
        }
        // Neighbouring pieces differ in font, and together they cover all characters in order.
        if (font == current) {
            pieces.back().last = i + 1;
        } else {
            pieces.push_back({font, i, i + 1});
        }
    }
    // Spaces at the end of a run against the paragraph's direction belong between it and the
    // next run, so they go to the next run.
    for (std::size_t p = 0; p + 1 < pieces.size(); ++p) {
        if (kFontFiles[static_cast<std::size_t>(pieces[p].font)].rightToLeft ==
            rightToLeftParagraph) {
            continue;
        }
        // With Arabic between two Latin words, the space after the Arabic joins its run and, set
        // right to left, would appear on its left, beside the first word. Moved on, it stands
        // before the second word. At least one character stays behind, because the code below
        // reads each piece's last character.
        while (pieces[p].last > pieces[p].first + 1 && IsNeutral(chars[pieces[p].last - 1].code) &&
               Provides(pieces[p + 1].font, face, bold, chars[pieces[p].last - 1].code)) {
            --pieces[p].last;
            --pieces[p + 1].first;
        }
    }

    line.ascent = main->ascent;
    int descent = main->descent;
    for (const Piece& piece : pieces) {
        OpenFont* font = Font(piece.font, face, bold, size);
        if (!font) {
            continue;
        }
        TextRun run;
        run.font = piece.font;
        run.rightToLeft = kFontFiles[static_cast<std::size_t>(piece.font)].rightToLeft;
        const std::size_t begin = chars[piece.first].begin;
        const std::size_t end = chars[piece.last - 1].begin + chars[piece.last - 1].size;
        run.text = text.substr(begin, end - begin);
        run.width = Shape(*font, run.text, run.rightToLeft, run.glyphs);
        // Another font's line metrics are much taller than its letters (the Arabic one's for
        // its marks): the line grows only as far as the letters reach.
        if (piece.font != kMainFont) {
            for (const ShapedGlyph& g : run.glyphs) {
                hb_glyph_extents_t e{};
                // HarfBuzz measures upwards, with a negative height. A bearing of 640 and a height
                // of -832 reach 10 pixels above the baseline and, at -192, 3 below it. The glyph's
                // own offset is also upwards, so it adds to the ascent and takes from the descent.
                // A blank glyph has no height and is passed over.
                if (hb_font_get_glyph_extents(font->shaper, g.index, &e) && e.height != 0) {
                    line.ascent = std::max(line.ascent, PixelsUp(e.y_bearing) + g.y);
                    descent = std::max(descent, PixelsUp(-(e.y_bearing + e.height)) - g.y);
                }
            }
        }
        line.runs.push_back(std::move(run));
    }
    // Runs were gathered in reading order, so the first one belongs at the right. Glyphs inside a
    // run are already in visual order and are not touched. This must come before the x positions
    // are given out.
    if (rightToLeftParagraph) {
        std::reverse(line.runs.begin(), line.runs.end());
    }
    for (TextRun& run : line.runs) {
        run.x = line.width;
        line.width += run.width;
    }
    // The main font's own height, grown by what the other fonts' letters add.
    line.height = main->height + (line.ascent - main->ascent) + (descent - main->descent);
    return line;
}

// Fills each line with as many words as fit. Candidates are shaped whole each time instead of
// adding up word widths, because joining and the choice of font depend on the neighbouring
// characters.
std::vector<TextLine> TextDraw::Wrap(const std::string& text, float w, int face, bool bold,
                                     int size) {
    std::vector<TextLine> lines;
    auto fits = [&](const TextLine& line) { return static_cast<float>(line.width) <= w; };
    std::size_t start = 0;
    // A text that ends in a line break (a log) has no empty line after it.
    while (start < text.size() || (start == 0 && text.empty())) {
        std::size_t newline = text.find('\n', start);
        if (newline == std::string::npos) {
            newline = text.size();
        }
        const std::string paragraph = text.substr(start, newline - start);
        // With no break left this becomes size() + 1, which ends the loop. An empty text passes
        // through once and gives one empty line, so Layout can rely on lines[0].
        start = newline + 1;

        // Words end after their spaces; each ideograph or kana is a word of its own.
        const std::vector<Char> chars = Decode(paragraph);
        std::vector<std::string> words;
        std::size_t wordBegin = 0;
        // Starts at 1 because a break is judged between two characters; at the end, the first test
        // keeps chars[i] from being read. "ab  cd" gives "ab  " and "cd". A break comes before an
        // ideograph, not after it, so punctuation that follows one stays with it.
        for (std::size_t i = 1; i <= chars.size(); ++i) {
            const bool end = i == chars.size() ||
                             (IsSpace(chars[i - 1].code) && !IsSpace(chars[i].code)) ||
                             (IsCjk(chars[i].code) && !IsSpace(chars[i - 1].code));
            if (end) {
                const std::size_t byteEnd = i == chars.size() ? paragraph.size() : chars[i].begin;
                words.push_back(paragraph.substr(wordBegin, byteEnd - wordBegin));
                wordBegin = byteEnd;
            }
        }
        std::string current;
        for (const std::string& word : words) {
            const std::string candidate = current + word;
            // The spaces are trimmed only for measuring and stay in `current`, where they separate
            // it from the next word. An empty line takes its word even if too wide, and the loop
            // below cuts it.
            if (current.empty() || fits(MakeLine(TrimEnd(candidate), face, bold, size))) {
                current = candidate;
            } else {
                lines.push_back(MakeLine(TrimEnd(current), face, bold, size));
                current = word;
            }
            // A word wider than the box is cut between its characters.
            while (!fits(MakeLine(TrimEnd(current), face, bold, size))) {
                const std::vector<Char> cs = Decode(current);
                // A single character that is too wide is left as it is, or this loop would not
                // end.
                if (cs.size() < 2) {
                    break;
                }
                // The whole is known not to fit, so the search starts one character shorter and
                // always keeps at least one. With five characters of 10 pixels in a box of 25, it
                // cuts off two, then two more, and leaves one for the words that follow.
                std::size_t keep = cs.size() - 1;
                while (keep > 1 &&
                       !fits(MakeLine(current.substr(0, cs[keep].begin), face, bold, size))) {
                    --keep;
                }
                lines.push_back(MakeLine(current.substr(0, cs[keep].begin), face, bold, size));
                current = current.substr(cs[keep].begin);
            }
        }
        // Runs once per paragraph, so a blank line in the text keeps its place as an empty line.
        lines.push_back(MakeLine(TrimEnd(current), face, bold, size));
    }
    return lines;
}

TextLayout TextDraw::LayoutAt(const std::string& text, float w, int face, bool bold, int size) {
    TextLayout layout;
    layout.size = size;
    layout.cjkFace = face;
    layout.lines = Wrap(text, w, face, bold, size);
    for (const TextLine& line : layout.lines) {
        layout.height += line.height;
    }
    return layout;
}

// Lays the text out at the style's size or, if allowed, at the largest smaller size that fits; if
// none does, the text is cut with an ellipsis. Text that may not shrink can come back larger than
// its box.
TextLayout TextDraw::Layout(const std::string& text, float w, float h, const TextStyle& style) {
    char parameters[96];
    // The key must hold everything the result depends on: a style field that affects layout but is
    // left out here would give one label another's cached lines.
    std::snprintf(parameters, sizeof parameters, "|%.2f|%.2f|%.2f|%d|%d|%.2f", w, h, style.size,
                  style.bold ? 1 : 0, style.shrinkToFit ? 1 : 0, style.minSize);
    const std::string key = text + parameters;
    if (auto it = layouts.find(key); it != layouts.end()) {
        return it->second;
    }
    if (layouts.size() >= kMaxLayouts) {
        layouts.clear();
    }
    // Done before any face is in use: MakeLine holds plain pointers into this map, which clearing
    // it midway would leave dangling. The mapped files stay, so reopening a font does not map it
    // again.
    if (fonts.size() >= kMaxOpenFonts) {
        fonts.clear();
    }
    const int face = CjkFace(Decode(text));
    const int size = std::clamp(static_cast<int>(std::lround(style.size)), 4, 400);
    TextLayout layout = LayoutAt(text, w, face, style.bold, size);
    if (style.shrinkToFit && !layout.Fits(w, h)) {
        // Capped at the size already tried, so a larger minimum leaves nothing to search and goes
        // straight to the cut.
        const int smallest = std::clamp(static_cast<int>(std::lround(style.minSize)), 4, size);
        // The largest size that fits, searched as if fitting only got easier with smaller type.
        int low = smallest, high = size - 1;
        std::optional<TextLayout> best;
        // With sizes 10 to 19 and 16 the largest that fits, it tries 14, 17, 15 and 16. Each fit
        // replaces a smaller one, so `best` ends as the largest found.
        while (low <= high) {
            const int middle = (low + high) / 2;
            TextLayout candidate = LayoutAt(text, w, face, style.bold, middle);
            if (candidate.Fits(w, h)) {
                best = std::move(candidate);
                low = middle + 1;
            } else {
                high = middle - 1;
            }
        }
        if (best) {
            layout = std::move(*best);
        } else {
            // At the smallest size: the lines that fit, the last ending in an ellipsis.
            layout = LayoutAt(text, w, face, style.bold, smallest);
            // The first line is kept even if taller than the box, so that something is shown;
            // Place clips it.
            std::size_t kept = 1;
            int height = layout.lines[0].height;
            while (kept < layout.lines.size() &&
                   static_cast<float>(height + layout.lines[kept].height) <= h) {
                height += layout.lines[kept].height;
                ++kept;
            }
            if (kept < layout.lines.size()) {
                layout.lines.resize(kept);
                const std::string last = layout.lines.back().text;
                const std::vector<Char> chars = Decode(last);
                std::size_t keep = chars.size();
                TextLine cut = MakeLine(last + kEllipsis, face, style.bold, smallest);
                // Drops characters from the end until the line fits with its ellipsis. Once `keep`
                // is lowered, chars[keep] is the first one dropped, so its offset is the length to
                // keep. At 0 the ellipsis stands alone, even if too wide.
                while (keep > 0 && static_cast<float>(cut.width) > w) {
                    --keep;
                    cut = MakeLine(TrimEnd(last.substr(0, chars[keep].begin)) + kEllipsis, face,
                                   style.bold, smallest);
                }
                layout.lines.back() = std::move(cut);
                // Summed again because the shortened line can have lost the letters that made it
                // taller.
                layout.height = 0;
                for (const TextLine& line : layout.lines) {
                    layout.height += line.height;
                }
            }
        }
    }
    layouts[key] = layout;
    return layout;
}

// Appends the text's glyphs, centred both ways, as rectangles in the box's pixels with the origin
// at its top left. The page pointers are borrowed and must not be used after a Trim.
void TextDraw::Place(const std::string& text, int w, int h, const TextStyle& style,
                     std::vector<PlacedGlyph>& out) {
    if (text.empty() || w < 1 || h < 1 || !HasFonts()) {
        return;
    }
    const TextLayout layout = Layout(text, static_cast<float>(w), static_cast<float>(h), style);
    // Negative when the text is taller than the box, which then cuts it at the top and the bottom
    // alike.
    int lineTop = (h - layout.height) / 2;
    for (const TextLine& line : layout.lines) {
        const int lineLeft = (w - line.width) / 2;
        const int baseline = lineTop + line.ascent;
        for (const TextRun& run : line.runs) {
            for (const ShapedGlyph& g : run.glyphs) {
                const AtlasGlyph& a =
                    Glyph(run.font, layout.cjkFace, style.bold, layout.size, g.index);
                // Blank glyphs such as spaces, and those that could not be drawn, have no place on
                // a page; their advance is already in the next glyph's position.
                if (a.page < 0) {
                    continue;
                }
                // What does not fit is cut at the box's edges.
                const int left = lineLeft + run.x + g.x + a.left;
                // Rows count downwards while both offsets count up from the baseline: baseline 20
                // and top 12 give row 8.
                const int top = baseline - g.y - a.top;
                const int x0 = std::max(left, 0), y0 = std::max(top, 0);
                const int x1 = std::min(left + a.width, w), y1 = std::min(top + a.height, h);
                if (x0 >= x1 || y0 >= y1) {
                    continue;
                }
                // The source corner moves by what was cut off: a glyph at -3 is drawn from 0 and
                // read from u + 3.
                out.push_back({pages[static_cast<std::size_t>(a.page)].picture.get(), x0, y0,
                               x1 - x0, y1 - y0, a.u + (x0 - left), a.v + (y0 - top)});
            }
        }
        lineTop += line.height;
    }
}

// Rasterises a glyph the first time it is asked for. The result is stored even when nothing was
// drawn, so a blank or failing glyph is not tried again until Trim clears the cache.
const TextDraw::AtlasGlyph& TextDraw::Glyph(int file, int face, bool bold, int size,
                                            unsigned index) {
    if (!kFontFiles[static_cast<std::size_t>(file)].collection) {
        face = 0;
    }
    const std::uint64_t key = GlyphKey(file, face, bold, size, index);
    if (auto it = glyphs.find(key); it != glyphs.end()) {
        return it->second;
    }
    AtlasGlyph glyph;
    OpenFont* font = Font(file, face, bold, size);
    if (font && FT_Load_Glyph(font->face, index, FT_LOAD_DEFAULT) == 0 &&
        FT_Render_Glyph(font->face->glyph, FT_RENDER_MODE_NORMAL) == 0) {
        const FT_GlyphSlot slot = font->face->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        const int width = static_cast<int>(bitmap.width);
        const int height = static_cast<int>(bitmap.rows);
        // Pack comes last because it takes up room on a page, which a glyph that fails the other
        // tests must not do.
        if (width > 0 && height > 0 && bitmap.pixel_mode == FT_PIXEL_MODE_GRAY &&
            Pack(width, height, glyph)) {
            glyph.left = slot->bitmap_left;
            glyph.top = slot->bitmap_top;
            Texture& page = *pages[static_cast<std::size_t>(glyph.page)].picture;
            auto& pixels = page.Pixels();
            for (int y = 0; y < height; ++y) {
                // Rows lie `pitch` bytes apart, which can differ from the width.
                const unsigned char* row =
                    bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch;
                std::uint8_t* p = &pixels[(static_cast<std::size_t>(glyph.v + y) * kPageSize +
                                           static_cast<std::size_t>(glyph.u)) *
                                          4];
                for (int x = 0; x < width; ++x, p += 4) {
                    // White with the coverage as alpha, so one copy serves text of any colour; the
                    // key holds none.
                    p[0] = p[1] = p[2] = 255;
                    p[3] = row[x];
                }
            }
            ++rasterised;
        }
    }
    return glyphs[key] = glyph;
}

// Fills a page in shelves, left to right and then downwards, always on the page opened last; room
// left on earlier pages is not used. Returns false for a glyph larger than a page and leaves it
// without a place.
bool TextDraw::Pack(int width, int height, AtlasGlyph& glyph) {
    if (width + kGlyphGap > kPageSize || height + kGlyphGap > kPageSize) {
        return false;
    }
    auto open = [&] {
        // Pages kept by Trim are used again before new ones are made. They are wiped here because
        // old glyphs would otherwise show in the gaps.
        if (used < pages.size()) {
            Page& reused = pages[used];
            std::fill(reused.picture->Pixels().begin(), reused.picture->Pixels().end(),
                      std::uint8_t{0});
            reused.x = reused.y = reused.shelf = 0;
        } else {
            // The texture is held by pointer, so its address stays the same when the vector grows,
            // and glyphs placed earlier still point to it.
            pages.push_back({std::make_unique<Texture>(kPageSize, kPageSize)});
        }
        ++used;
    };
    if (used == 0) {
        open();
    }
    Page* page = &pages[used - 1];
    // The next shelf starts below the tallest glyph of this one: after glyphs 10 and 14 high it
    // begins 15 rows lower, gap included.
    if (page->x + width + kGlyphGap > kPageSize) {
        page->y += page->shelf;
        page->x = 0;
        page->shelf = 0;
    }
    if (page->y + height + kGlyphGap > kPageSize) {
        open();
        // Taken again because opening a page can move the vector's elements.
        page = &pages[used - 1];
    }
    glyph.page = static_cast<int>(used - 1);
    glyph.u = page->x;
    glyph.v = page->y;
    glyph.width = width;
    glyph.height = height;
    page->x += width + kGlyphGap;
    page->shelf = std::max(page->shelf, height + kGlyphGap);
    return true;
}

// Forgets all glyphs once more than kMaxPages pages are in use, and keeps that many for reuse.
// Call it only when no placed glyphs are still to be drawn: pages past the limit are destroyed and
// the others get overwritten. Cached layouts stay valid, since they hold glyph indices and not
// places on a page.
void TextDraw::Trim() {
    if (used <= kMaxPages) {
        return;
    }
    glyphs.clear();
    pages.resize(kMaxPages);
    used = 0;
    // Tells holders of placed glyphs that their page positions are out of date.
    ++generation;
}
