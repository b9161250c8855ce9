/*
 * Turns a label's text into rectangles cut from atlas pages. Place asks Layout for lines wrapped
 * and sized to the box; Layout builds them through LayoutAt and MakeLine, which choose a font for
 * each character from fontconfig's sorted lists and shape each piece with HarfBuzz; Glyph then
 * rasterises with FreeType what the pages do not hold yet. A font is passed between these steps as
 * an id, an index into faces and faceData. The caches and the one shaping buffer belong to the
 * instance and have no lock; the font configuration is shared by all instances behind a mutex.
 * Trim voids rectangles placed earlier and raises generation to say so.
 */
#include "platform/render/desktop/TextDraw.h"

#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>
#include <unicode/uchar.h>
#include <unicode/uscript.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <optional>
#include <set>

#include "platform/engine/Log.h"
#include "platform/text/TextRuns.h"

extern const char* const kPinnedFontsConf;  // fonts.conf, built in

namespace {

// HasFonts asks whether a main font opens at all, so the size itself matters little here.
constexpr int kProbeSize = 24;
// On reaching this limit or the next one, Layout empties the whole cache concerned instead of
// picking out old entries.
constexpr std::size_t kMaxOpenFonts = 128;
constexpr std::size_t kMaxLayouts = 512;
constexpr int kGlyphGap = 1;  // clear pixels between glyphs on a page
const char* const kEllipsis = "\xE2\x80\xA6";

// The Debian package that installs a font file, by the folder Debian puts it in.
std::string PackageOfFile(const std::string& file) {
    if (file.find("/dejavu/") != std::string::npos) {
        return "fonts-dejavu-core";
    }
    if (file.find("NotoColorEmoji") != std::string::npos) {
        return "fonts-noto-color-emoji";
    }
    if (file.find("CJK") != std::string::npos) {
        return "fonts-noto-cjk";
    }
    return "fonts-noto-core";
}

// The Debian package with fonts for a script (ISO 15924).
std::string PackageOfScript(std::string_view script) {
    if (script == "Zsye") {
        return "fonts-noto-color-emoji";
    }
    if (script == "Hani" || script == "Hira" || script == "Kana" || script == "Hang" ||
        script == "Bopo") {
        return "fonts-noto-cjk";
    }
    if (script == "Latn" || script == "Grek" || script == "Cyrl") {
        return "fonts-dejavu-core";
    }
    return "fonts-noto-core";
}

// The files a configuration accepts by name (no wildcards), in its <acceptfont> globs.
std::vector<std::string> AcceptedFiles(const std::string& config) {
    std::vector<std::string> out;
    const std::string open = "<glob>", close = "</glob>";
    // A plain text search, not an XML parse: a glob counts when it starts between an opening
    // acceptfont tag and the next closing one. Without a closing tag, end is npos and the rest of
    // the text counts. A glob with *, ? or [ in it names no single file and is left out.
    for (std::size_t at = config.find("<acceptfont>"); at != std::string::npos;
         at = config.find("<acceptfont>", at + 1)) {
        const std::size_t end = config.find("</acceptfont>", at);
        for (std::size_t g = config.find(open, at); g != std::string::npos && g < end;
             g = config.find(open, g + 1)) {
            const std::size_t from = g + open.size();
            const std::size_t to = config.find(close, from);
            if (to == std::string::npos || to > end) {
                break;
            }
            const std::string file = config.substr(from, to - from);
            if (file.find_first_of("*?[") == std::string::npos) {
                out.push_back(file);
            }
        }
    }
    return out;
}

// 26.6 fixed point to whole pixels.
int Pixels(double value) {
    // Rounds to the nearest pixel: 90 is 1.41 pixels and gives 1, 100 is 1.56 and gives 2.
    return static_cast<int>(std::lround(value / 64.0));
}
// Rounds up, so that a height taken from it is not smaller than the letters: 65 gives 2.
int PixelsUp(double value) {
    return static_cast<int>(std::ceil(value / 64.0));
}

// The glyph index takes the low 32 bits, the size starts at bit 32 and the font at bit 41. That
// leaves nine bits for the size, which must stay below 512 or it would run into the font's bits;
// Layout's limit of 400 keeps to this.
std::uint64_t GlyphKey(int font, int size, unsigned index) {
    return static_cast<std::uint64_t>(index) | (static_cast<std::uint64_t>(size) << 32) |
           (static_cast<std::uint64_t>(font) << 41);
}

std::string TrimEnd(const std::string& text) {
    return text.substr(0, TrimmedEnd(text, 0, text.size()));
}

// Joiners and variation selectors are such characters: they draw nothing themselves and fonts
// often lack them, so MakeLine does not let a missing one rule a font out.
bool Ignorable(char32_t c) {
    return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_DEFAULT_IGNORABLE_CODE_POINT) != 0;
}

// Spaces, punctuation, symbols and digits stay in the font of the letters before them.
bool Neutral(char32_t c) {
    return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_ALPHABETIC) == 0;
}

// A colour bitmap (premultiplied BGRA) scaled by area averaging into straight RGBA.
void ScaleColour(const FT_Bitmap& from, double scale, int width, int height, std::uint8_t* to,
                 std::size_t stride) {
    const auto rows = static_cast<double>(from.rows);
    const auto columns = static_cast<double>(from.width);
    // Each target pixel averages the source box it covers: at scale 0.5, column 3 covers source
    // columns 6 to 8. The target's size was rounded up by the caller, so the last box can reach
    // past the bitmap and is cut at its edge by the min.
    for (int ty = 0; ty < height; ++ty) {
        const double y0 = ty / scale, y1 = std::min(rows, (ty + 1) / scale);
        for (int tx = 0; tx < width; ++tx) {
            const double x0 = tx / scale, x1 = std::min(columns, (tx + 1) / scale);
            double sum[4] = {0, 0, 0, 0};
            double weight = 0;
            for (int sy = static_cast<int>(y0); sy < static_cast<int>(std::ceil(y1)); ++sy) {
                // A source pixel weighs as much as the box overlaps it. A box from 2.5 to 4 takes
                // half of row 2 and the whole of row 3.
                const double wy = std::min(y1, sy + 1.0) - std::max(y0, static_cast<double>(sy));
                const unsigned char* row =
                    from.buffer + static_cast<std::ptrdiff_t>(sy) * from.pitch;
                for (int sx = static_cast<int>(x0); sx < static_cast<int>(std::ceil(x1)); ++sx) {
                    const double w =
                        wy * (std::min(x1, sx + 1.0) - std::max(x0, static_cast<double>(sx)));
                    const unsigned char* p = row + static_cast<std::ptrdiff_t>(sx) * 4;
                    for (int k = 0; k < 4; ++k) {
                        sum[k] += w * p[k];
                    }
                    weight += w;
                }
            }
            std::uint8_t* out =
                to + static_cast<std::size_t>(ty) * stride + static_cast<std::size_t>(tx) * 4;
            const double alpha = weight > 0 ? sum[3] / weight : 0;
            // The sums hold colours already multiplied by alpha, so dividing by the average alpha
            // undoes that: an average of 64 under an alpha of 128 becomes 127.5, stored as 128.
            // Averaging before dividing keeps clear pixels from darkening the edges. An alpha of 0
            // gives black instead of a division by zero.
            auto straight = [&](double v) {
                return static_cast<std::uint8_t>(std::clamp(
                    std::lround(alpha > 0 ? v / weight * 255.0 / alpha : 0.0), 0L, 255L));
            };
            // The source is in the order blue, green, red, alpha, so the first and third channels
            // change places.
            out[0] = straight(sum[2]);
            out[1] = straight(sum[1]);
            out[2] = straight(sum[0]);
            out[3] = static_cast<std::uint8_t>(std::clamp(std::lround(alpha), 0L, 255L));
        }
    }
}

}  // namespace

// A size equal to the box's still fits. Widths are checked line by line, because a layout keeps
// the sum of its heights but no largest width.
bool TextLayout::Fits(float w, float h) const {
    if (static_cast<float>(height) > h) {
        return false;
    }
    return std::all_of(lines.begin(), lines.end(),
                       [w](const TextLine& line) { return static_cast<float>(line.width) <= w; });
}

const std::string& TextDraw::PinnedConfig() {
    // Copied on the first call; the reference given out stays good for the rest of the process.
    static const std::string config = kPinnedFontsConf;
    return config;
}

// A fontconfig configuration with its fonts, read once in the process and shared.
struct TextDraw::Fonts {
    // Null when the configuration could not be read; Fallbacks then returns empty lists and
    // nothing is drawn.
    FcConfig* config = nullptr;

    Fonts() = default;
    ~Fonts() {
        if (config) {
            FcConfigDestroy(config);
        }
    }
    Fonts(const Fonts&) = delete;
    Fonts& operator=(const Fonts&) = delete;

    static const Fonts& Shared(const std::string& text, bool system) {
        static std::mutex mutex;
        static std::map<std::string, std::unique_ptr<Fonts>> all;
        // Held through the whole load, so that two threads asking for the same configuration do
        // not both read it. The map holds pointers, so a reference handed out earlier stays good
        // while other configurations are added.
        std::lock_guard lock(mutex);
        // The system's configuration is kept under a key of its own, whatever text came with the
        // call; the constructor passes the pinned text in that case too.
        auto& fonts = all[system ? std::string("\n(the system's)") : text];
        if (fonts) {
            return *fonts;
        }
        // Put in the map before loading, so that a failure is remembered as well: later calls get
        // the same empty Fonts back without another try.
        fonts = std::make_unique<Fonts>();
        if (system) {
            fonts->config = FcInitLoadConfigAndFonts();
        } else if (FcConfig* c = FcConfigCreate()) {
            // Parsing reads the rules and FcConfigBuildFonts then collects the fonts they lead to.
            // Both must succeed; otherwise the half-made configuration is destroyed here, because
            // no Fonts has taken it over.
            if (FcConfigParseAndLoadFromMemory(c, reinterpret_cast<const FcChar8*>(text.c_str()),
                                               FcTrue) &&
                FcConfigBuildFonts(c)) {
                fonts->config = c;
            } else {
                FcConfigDestroy(c);
            }
        }
        if (!fonts->config) {
            Log::WarnOnce("the font configuration could not be read: labels are not drawn");
            return *fonts;
        }
        std::set<std::string> installed;
        for (FcSetName which : {FcSetSystem, FcSetApplication}) {
            // Either set can be missing, which the loop's test of set allows for.
            const FcFontSet* set = FcConfigGetFonts(fonts->config, which);
            for (int i = 0; set && i < set->nfont; ++i) {
                FcChar8* file = nullptr;
                if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) == FcResultMatch) {
                    installed.insert(reinterpret_cast<const char*>(file));
                }
            }
        }
        // The pinned text names exact files, and without one of them another font would quietly
        // take over its characters. In the system's case the text was not what got loaded, so
        // checking against it would mean nothing.
        if (!system) {
            for (const std::string& file : AcceptedFiles(text)) {
                if (!installed.count(file)) {
                    Log::WarnOnce("font not installed: " + file + " (install the Debian package " +
                                  PackageOfFile(file) + ")");
                }
            }
        }
        if (installed.empty()) {
            Log::WarnOnce(
                "no fonts found: labels are not drawn (install the Debian package "
                "fonts-dejavu-core)");
        }
        return *fonts;
    }
};

// What fontconfig knows of a face: the characters it has.
struct TextDraw::Face {
    FcCharSet* charset = nullptr;
    // FcCharSetCopy takes a reference of its own, so the set outlives the font list that Fallbacks
    // destroys after reading it.
    explicit Face(FcCharSet* c) : charset(c ? FcCharSetCopy(c) : nullptr) {}
    ~Face() {
        if (charset) {
            FcCharSetDestroy(charset);
        }
    }
    Face(const Face&) = delete;
    Face& operator=(const Face&) = delete;
};

// A font file mapped into memory once, read by every face opened from it at any size: opened by
// path, each size would map the whole file again (the CJK collection is 20 MB).
struct TextDraw::FontData {
    // Stays null when the file could not be opened, is empty or could not be mapped; Open tests
    // for that.
    const FT_Byte* bytes = nullptr;
    std::size_t size = 0;

    explicit FontData(const char* path) {
        const int fd = open(path, O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            return;
        }
        struct stat info {};
        // mmap refuses a length of zero, so an empty file is left unmapped.
        if (fstat(fd, &info) == 0 && info.st_size > 0) {
            void* mapped = mmap(nullptr, static_cast<std::size_t>(info.st_size), PROT_READ,
                                MAP_PRIVATE, fd, 0);
            if (mapped != MAP_FAILED) {
                bytes = static_cast<const FT_Byte*>(mapped);
                size = static_cast<std::size_t>(info.st_size);
            }
        }
        // The mapping stays valid after its descriptor is closed.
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

// A face at one pixel size, with its shaper and line metrics. A colour bitmap face is opened at
// its nearest strike and scaled to the size asked for.
struct TextDraw::OpenFont {
    FT_Face face = nullptr;
    hb_font_t* shaper = nullptr;
    // Stays 1 for outline fonts. For a strike, whatever FreeType or HarfBuzz measures must be
    // multiplied by it to get pixels of the size asked for.
    double scale = 1;  // the size asked for over the size the face is set to
    int ascent = 0;    // above the baseline
    int descent = 0;   // below it
    int height = 0;

    ~OpenFont() {
        // The shaper holds its own reference to the face, so the face goes when both have let go
        // of it.
        if (shaper) {
            hb_font_destroy(shaper);
        }
        if (face) {
            FT_Done_Face(face);
        }
    }
};

TextDraw::TextDraw(FontSource source) {
    Start(PinnedConfig(), source == FontSource::System);
}

TextDraw::TextDraw(const std::string& configText) {
    Start(configText, false);
}

void TextDraw::Start(const std::string& configText, bool system) {
    FT_Library lib = nullptr;
    // A failure leaves library null and the rest is still set up: HasFonts then answers false,
    // Open returns null and the destructor needs no special case.
    if (FT_Init_FreeType(&lib) != 0) {
        Log::Warning("FreeType could not start: labels are not drawn");
        lib = nullptr;
    }
    library = lib;
    buffer = hb_buffer_create();
    // Not owned: Shared keeps it until the process ends.
    config = &Fonts::Shared(configText, system);
}

TextDraw::~TextDraw() {
    fonts.clear();  // before the files they read
    files.clear();
    hb_buffer_destroy(buffer);
    // Last, because FT_Done_FreeType also frees the faces still open, and an OpenFont destroyed
    // after that would release its face a second time.
    if (library) {
        FT_Done_FreeType(library);
    }
}

bool TextDraw::HasFonts() {
    // Opens the main font and leaves it in the cache, so asking again before each Place costs a
    // few lookups.
    return library && MainFont(false, kProbeSize) != nullptr;
}

const std::vector<int>& TextDraw::Fallbacks(const std::string& language, bool bold, bool colour) {
    const FallbackKey key{language, bold, colour};
    if (auto it = fallbacks.find(key); it != fallbacks.end()) {
        return it->second;
    }
    // The entry is made before anything can fail, so an empty result is kept too and fontconfig is
    // not asked again for the same key.
    std::vector<int>& list = fallbacks[key];
    if (!config->config) {
        return list;
    }
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
    FcLangSet* languages = FcLangSetCreate();
    // The language steers the order of the list: Chinese and Japanese share Han characters but
    // expect different shapes for some of them, and both fonts may hold the code point.
    FcLangSetAdd(languages, reinterpret_cast<const FcChar8*>(language.c_str()));
    FcPatternAddLangSet(pattern, FC_LANG, languages);
    // The pattern took a copy of the language set, so this one can go.
    FcLangSetDestroy(languages);
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    if (colour) {
        FcPatternAddBool(pattern, FC_COLOR, FcTrue);
    }
    // The configuration's own rules and then the defaults complete the pattern; sorting before
    // that would ignore what the rules prefer for sans-serif.
    FcConfigSubstitute(config->config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    // FcFalse turns trimming off, so a font stays in the list even when earlier ones cover its
    // characters between them. MakeLine needs that: a letter and its mark may be spread over two
    // earlier fonts, while a later one has both.
    FcFontSet* set = FcFontSort(config->config, pattern, FcFalse, nullptr, &result);
    for (int i = 0; set && i < set->nfont; ++i) {
        const FcPattern* font = set->fonts[i];
        FcChar8* file = nullptr;
        int index = 0;
        FcBool isColour = FcFalse, scalable = FcTrue;
        FcCharSet* charset = nullptr;
        // Without a file there is nothing to open and without a character set Provides could not
        // answer. Both values belong to the pattern, so what is kept of them is copied before the
        // set is destroyed.
        if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch ||
            FcPatternGetCharSet(font, FC_CHARSET, 0, &charset) != FcResultMatch) {
            continue;
        }
        FcPatternGetInteger(font, FC_INDEX, 0, &index);
        FcPatternGetBool(font, FC_COLOR, 0, &isColour);
        FcPatternGetBool(font, FC_SCALABLE, 0, &scalable);
        if (!scalable && !isColour) {
            continue;  // bitmap fonts of one size
        }
        const std::pair<std::string, int> id{reinterpret_cast<const char*>(file), index};
        // A file and face index met before, perhaps for another language, keeps its id, so open
        // fonts and atlas glyphs are shared between lists. A new one gets the next index, which
        // holds as long as faces and faceData grow together, as they do below.
        auto [at, added] = faceIds.try_emplace(id, static_cast<int>(faces.size()));
        if (added) {
            faces.push_back({id.first, index, isColour != FcFalse});
            faceData.push_back(std::make_unique<Face>(charset));
        }
        list.push_back(at->second);
    }
    if (set) {
        FcFontSetDestroy(set);
    }
    FcPatternDestroy(pattern);
    return list;
}

bool TextDraw::Provides(int font, char32_t c) const {
    // The id must come from a Fallbacks list; the -1 that MakeLine uses for no font must not reach
    // this line.
    const Face& face = *faceData[static_cast<std::size_t>(font)];
    return face.charset && FcCharSetHasChar(face.charset, static_cast<FcChar32>(c));
}

TextDraw::OpenFont* TextDraw::MainFont(bool bold, int size) {
    // Asks for English whatever the label's language, so lines of different scripts start from the
    // same height. A font that does not open is passed over for the next one.
    for (int font : Fallbacks("en", bold, false)) {
        if (OpenFont* open = Open(font, size)) {
            return open;
        }
    }
    return nullptr;
}

TextDraw::OpenFont* TextDraw::Open(int id, int size) {
    const FontKey key{id, size};
    if (auto it = fonts.find(key); it != fonts.end()) {
        // This can be null: a font that failed to open at this size is remembered as such. The
        // pointer belongs to the cache and is good until Layout empties it.
        return it->second.get();
    }
    const FontFace& f = faces[static_cast<std::size_t>(id)];
    auto font = std::make_unique<OpenFont>();
    // Keyed by path alone, so each size and each face of a collection reads the same mapping. A
    // file that could not be mapped keeps its empty entry and is not tried again.
    auto& data = files[f.file];
    if (!data) {
        data = std::make_unique<FontData>(f.file.c_str());
    }
    if (!library || !data->bytes ||
        FT_New_Memory_Face(library, data->bytes, static_cast<FT_Long>(data->size), f.index,
                           &font->face) != 0) {
        font->face = nullptr;
    } else if (FT_IS_SCALABLE(font->face) && !f.colour) {
        if (FT_Set_Pixel_Sizes(font->face, 0, static_cast<FT_UInt>(size)) != 0) {
            FT_Done_Face(font->face);
            font->face = nullptr;
        }
    } else {
        // The strike nearest the size from above (scaled down looks best), else the largest.
        int best = -1;
        // With strikes of 20, 40 and 109, a size of 32 goes from 20 to 40 and stays there, as 109
        // is further away. A size of 200 climbs through all three and ends at 109, the largest.
        for (int i = 0; i < font->face->num_fixed_sizes; ++i) {
            const int ppem = static_cast<int>(font->face->available_sizes[i].y_ppem / 64);
            const int bestPpem =
                best < 0 ? 0 : static_cast<int>(font->face->available_sizes[best].y_ppem / 64);
            if (best < 0 || (bestPpem < size && ppem > bestPpem) ||
                (ppem >= size && ppem < bestPpem)) {
                best = i;
            }
        }
        if (best < 0 || FT_Select_Size(font->face, best) != 0) {
            FT_Done_Face(font->face);
            font->face = nullptr;
        } else {
            // A size of 24 drawn from a strike of 109 gives a scale of about 0.22.
            font->scale = static_cast<double>(size) /
                          static_cast<double>(font->face->available_sizes[best].y_ppem / 64);
        }
    }
    if (!font->face) {
        Log::WarnOnce("font could not be opened, its characters are not drawn: " + f.file);
        // The null entry makes later calls return at once instead of opening the file again.
        fonts[key] = nullptr;
        return nullptr;
    }
    // The shaper reads the face at the size just set.
    font->shaper = hb_ft_font_create_referenced(font->face);
    // Hinted advances, as the glyphs are hinted: stems and spacing stay on whole pixels.
    hb_ft_font_set_load_flags(font->shaper, f.colour ? FT_LOAD_COLOR : FT_LOAD_DEFAULT);
    const FT_Size_Metrics& m = font->face->size->metrics;
    // For an outline font, y_scale turns the font's own units into 26.6 fixed point. A strike's
    // metrics are already in 26.6 but at the strike's size, so they need the scale. The descender
    // is negative below the baseline, hence the change of sign.
    if (FT_IS_SCALABLE(font->face) && !f.colour) {
        font->ascent = PixelsUp(static_cast<double>(FT_MulFix(font->face->ascender, m.y_scale)));
        font->descent = PixelsUp(-static_cast<double>(FT_MulFix(font->face->descender, m.y_scale)));
    } else {
        font->ascent = PixelsUp(static_cast<double>(m.ascender) * font->scale);
        font->descent = PixelsUp(-static_cast<double>(m.descender) * font->scale);
    }
    font->height = font->ascent + font->descent;
    OpenFont* opened = font.get();
    fonts[key] = std::move(font);
    return opened;
}

int TextDraw::Shape(OpenFont& font, const std::string& text, bool rightToLeft,
                    const std::string& script, const std::string& language,
                    std::vector<ShapedGlyph>& out) {
    // The buffer is shared by all calls and still holds the previous run's glyphs, direction and
    // script until it is reset.
    hb_buffer_reset(buffer);
    hb_buffer_add_utf8(buffer, text.data(), static_cast<int>(text.size()), 0,
                       static_cast<int>(text.size()));
    hb_buffer_set_direction(buffer, rightToLeft ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    // Zsye marks emoji rather than a script with shaping rules, so HarfBuzz is given the common
    // script for it.
    hb_buffer_set_script(
        buffer, script == "Zsye" ? HB_SCRIPT_COMMON : hb_script_from_string(script.c_str(), -1));
    hb_buffer_set_language(buffer, hb_language_from_string(language.c_str(), -1));
    hb_shape(font.shaper, buffer, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* position = hb_buffer_get_glyph_positions(buffer, &count);
    // HarfBuzz gives a right-to-left run in the order it is seen, left to right.
    double pen = 0;
    for (unsigned i = 0; i < count; ++i) {
        // After shaping, codepoint holds the font's glyph index. The running pen is rounded, not
        // each advance, so errors do not add up: advances of 10.4 pixels put glyphs at 0, 10, 21
        // and 31 instead of 0, 10, 20 and 30.
        out.push_back({info[i].codepoint, Pixels((pen + position[i].x_offset) * font.scale),
                       Pixels(position[i].y_offset * font.scale)});
        pen += position[i].x_advance;
    }
    // The run's width, taken from the same unrounded pen; MakeLine places the next run by it.
    return Pixels(pen * font.scale);
}

TextLine TextDraw::MakeLine(const Paragraph& paragraph, std::size_t begin, std::size_t end,
                            bool bold, int size) {
    const std::string& text = paragraph.Text();
    // Done before anything is measured, so what TrimmedEnd drops adds nothing to the width that
    // wrapping and centring go by.
    end = TrimmedEnd(text, begin, end);
    TextLine line;
    line.text = text.substr(begin, end - begin);
    line.rightToLeft = paragraph.RightToLeft();
    OpenFont* main = MainFont(bold, size);
    // Without a main font the line keeps its text and direction but has no runs and no size.
    if (!main) {
        return line;
    }
    line.ascent = main->ascent;
    int descent = main->descent;
    const std::vector<std::size_t>& clusters = paragraph.Clusters();

    // Picks the font for one user-perceived character: the first of its language's fonts that
    // has all of it; spaces, punctuation and digits stay in the font before them when it has
    // them.
    auto choose = [&](const std::vector<int>& list, int current, std::size_t from, std::size_t to) {
        // One character as the user sees it can be several code points, such as a letter and its
        // accents, and they should come from one font to be shaped together.
        const std::vector<CodePoint> chars =
            DecodeUtf8(std::string_view(text).substr(from, to - from));
        auto has = [&](int font) {
            return std::all_of(chars.begin(), chars.end(), [&](const CodePoint& c) {
                return Ignorable(c.code) || Provides(font, c.code);
            });
        };
        const bool neutral = std::all_of(chars.begin(), chars.end(),
                                         [](const CodePoint& c) { return Neutral(c.code); });
        // At the start of a script run current is -1, so a leading space or digit is looked up in
        // the list like a letter.
        if (current >= 0 && neutral && has(current)) {
            return current;
        }
        for (int font : list) {
            if (has(font)) {
                return font;
            }
        }
        // No font has the whole character, so the first code point decides: the letter is shown
        // even if its mark is missing.
        for (int font : list) {
            if (!chars.empty() && Provides(font, chars[0].code)) {
                return font;
            }
        }
        if (!chars.empty()) {
            UErrorCode error = U_ZERO_ERROR;
            const UScriptCode script =
                uscript_getScript(static_cast<UChar32>(chars[0].code), &error);
            // Common, inherited and unknown characters belong to no script whose fonts could be
            // suggested.
            if (U_SUCCESS(error) && script != USCRIPT_COMMON && script != USCRIPT_INHERITED &&
                script != USCRIPT_UNKNOWN) {
                const char* name = uscript_getShortName(script);
                Log::WarnOnce(std::string("no installed font draws the script ") + name +
                              " (install the Debian package " + PackageOfScript(name) + ")");
            }
        }
        // A font is still returned when none has the character, so its missing-glyph sign marks
        // the place. It is -1 when the list is empty and no font came before.
        return current >= 0 ? current : list.empty() ? -1 : list.front();
    };

    for (const VisualRun& visual : paragraph.VisualRuns(begin, end)) {
        std::vector<TextRun> pieces;
        // Visual runs follow the direction and script runs the writing system, so each overlap is
        // handled by itself. A visual run over bytes 4 to 20 with script runs 0 to 10 and 10 to 30
        // gives 4 to 10 and 10 to 20.
        for (const ScriptRun& script : paragraph.Runs()) {
            const std::size_t from = std::max(script.begin, visual.begin);
            const std::size_t to = std::min(script.end, visual.end);
            if (from >= to) {
                continue;
            }
            const std::vector<int>& list = Fallbacks(script.language, bold, script.emoji);
            // Pieces of one font each, a character at a time.
            std::vector<std::pair<int, std::size_t>> starts;  // font, byte
            // The first character boundary after from. With boundaries 0, 1, 3 and 6 and from at
            // 1, the first step covers bytes 1 to 3; the min with to keeps the last step inside
            // the run.
            auto c = std::upper_bound(clusters.begin(), clusters.end(), from);
            for (std::size_t at = from; at < to;) {
                const std::size_t next = c == clusters.end() ? to : std::min(*c, to);
                const int current = starts.empty() ? -1 : starts.back().first;
                const int font = choose(list, current, at, next);
                // A new piece begins where the font changes: fonts 0, 0, 2, 2 give two pieces.
                // Keeping neighbours in one piece lets HarfBuzz join, kern and form ligatures
                // across them.
                if (font != current) {
                    starts.emplace_back(font, at);
                }
                at = next;
                if (c != clusters.end()) {
                    ++c;
                }
            }
            for (std::size_t p = 0; p < starts.size(); ++p) {
                const auto [font, pieceBegin] = starts[p];
                const std::size_t pieceEnd = p + 1 < starts.size() ? starts[p + 1].second : to;
                OpenFont* open = font < 0 ? nullptr : Open(font, size);
                // A font that does not open drops its piece, which then takes no width either.
                if (!open) {
                    continue;
                }
                TextRun run;
                run.font = font;
                run.rightToLeft = visual.rightToLeft;
                run.text = text.substr(pieceBegin, pieceEnd - pieceBegin);
                run.width = Shape(*open, run.text, run.rightToLeft, script.script, script.language,
                                  run.glyphs);
                // Another font's line metrics are much taller than its letters (the Arabic
                // one's for its marks): the line grows only as far as the letters reach.
                if (open != main) {
                    for (const ShapedGlyph& g : run.glyphs) {
                        hb_glyph_extents_t e{};
                        // HarfBuzz measures upwards from the baseline and gives height as a
                        // negative number. A y_bearing of 640 with a height of -768 reaches 10
                        // pixels above the baseline and 2 below, before the glyph's own offset
                        // g.y. Blank glyphs have height 0 and are skipped.
                        if (hb_font_get_glyph_extents(open->shaper, g.index, &e) && e.height != 0) {
                            line.ascent =
                                std::max(line.ascent, PixelsUp(e.y_bearing * open->scale) + g.y);
                            descent = std::max(
                                descent, PixelsUp(-(e.y_bearing + e.height) * open->scale) - g.y);
                        }
                    }
                }
                pieces.push_back(std::move(run));
            }
        }
        // The pieces were collected in reading order, but x grows from left to right below. Glyphs
        // inside a piece are already in the order seen, so only the pieces change places.
        if (visual.rightToLeft) {
            std::reverse(pieces.begin(), pieces.end());
        }
        for (TextRun& run : pieces) {
            line.runs.push_back(std::move(run));
        }
    }
    for (TextRun& run : line.runs) {
        run.x = line.width;
        line.width += run.width;
    }
    // The main font's own height, grown by what the other fonts' letters add.
    line.height = main->height + (line.ascent - main->ascent) + (descent - main->descent);
    return line;
}

TextLayout TextDraw::LayoutAt(const std::vector<std::unique_ptr<Paragraph>>& paragraphs, float w,
                              bool bold, int size) {
    TextLayout layout;
    layout.size = size;
    for (const auto& paragraph : paragraphs) {
        // Measures by building the line in full, just as it is built for keeping below, so a width
        // that passed while wrapping is the width that is drawn. This is costly, which is why
        // Layout keeps its results.
        const auto measure = [&](std::size_t begin, std::size_t end) {
            return static_cast<float>(MakeLine(*paragraph, begin, end, bold, size).width);
        };
        for (const TextRange& range : BreakLines(*paragraph, measure, w)) {
            layout.lines.push_back(MakeLine(*paragraph, range.begin, range.end, bold, size));
            layout.height += layout.lines.back().height;
        }
    }
    return layout;
}

TextLayout TextDraw::Layout(const std::string& text, float w, float h, const TextStyle& style) {
    char parameters[96];
    // Everything the result depends on besides the text: the box, size, weight, shrinking and the
    // smallest size. A value left out here would hand one label the layout of another.
    std::snprintf(parameters, sizeof parameters, "|%.2f|%.2f|%.2f|%d|%d|%.2f", w, h, style.size,
                  style.bold ? 1 : 0, style.shrinkToFit ? 1 : 0, style.minSize);
    const std::string key = text + parameters;
    if (auto it = layouts.find(key); it != layouts.end()) {
        return it->second;
    }
    // Layouts are given out by value, so emptying the cache does not touch one a caller still
    // holds.
    if (layouts.size() >= kMaxLayouts) {
        layouts.clear();
    }
    // Done here, before this layout takes any font, because MakeLine works with bare pointers into
    // the cache. The count can therefore pass the limit during one layout. The mapped files stay,
    // so opening a font again does not map its file again.
    if (fonts.size() >= kMaxOpenFonts) {
        fonts.clear();
    }
    // Paragraphs end at line feeds; a text that ends in one (a log) has no empty line after it.
    std::vector<std::unique_ptr<Paragraph>> paragraphs;
    std::size_t start = 0;
    // The body runs at least once, so an empty text still gives one empty paragraph. A text of a,
    // line feed, line feed, b gives three, the middle one empty; a followed by one line feed gives
    // one.
    do {
        std::size_t newline = text.find('\n', start);
        if (newline == std::string::npos) {
            newline = text.size();
        }
        paragraphs.push_back(std::make_unique<Paragraph>(text.substr(start, newline - start)));
        start = newline + 1;
    } while (start < text.size());

    // The upper limit also keeps sizes within the nine bits that GlyphKey has for them.
    const int size = std::clamp(static_cast<int>(std::lround(style.size)), 4, 400);
    TextLayout layout = LayoutAt(paragraphs, w, style.bold, size);
    if (style.shrinkToFit && !layout.Fits(w, h)) {
        // Not above size, even when minSize is larger: a size of 20 with a minSize of 30 gives 20.
        // The search below then has nothing to try and the text is shortened at 20.
        const int smallest = std::clamp(static_cast<int>(std::lround(style.minSize)), 4, size);
        // The largest size that fits, searched as if fitting only got easier with smaller type.
        int low = smallest, high = size - 1;
        std::optional<TextLayout> best;
        // With sizes 10 to 19 to try and 15 the largest that fits, the steps are 14 (fits), 17
        // (too large), 15 (fits) and 16 (too large). A layout that fits replaces best and only
        // larger sizes are tried after it, so the last one kept is the largest found.
        while (low <= high) {
            const int middle = (low + high) / 2;
            TextLayout candidate = LayoutAt(paragraphs, w, style.bold, middle);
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
            layout = LayoutAt(paragraphs, w, style.bold, smallest);
            // The first line is kept even if it is taller than the box; Place cuts what sticks
            // out.
            std::size_t kept = 1;
            int height = layout.lines[0].height;
            while (kept < layout.lines.size() &&
                   static_cast<float>(height + layout.lines[kept].height) <= h) {
                height += layout.lines[kept].height;
                ++kept;
            }
            // When all lines fit in height and one is merely too wide, no ellipsis is added and
            // the box's edge cuts that line.
            if (kept < layout.lines.size()) {
                layout.lines.resize(kept);
                const std::string last = layout.lines.back().text;
                // The ellipsis follows the text in its paragraph's direction: on the left of a
                // right-to-left one.
                const TextDirection direction = layout.lines.back().rightToLeft
                                                    ? TextDirection::RightToLeft
                                                    : TextDirection::LeftToRight;
                // The text is trimmed before the ellipsis is added, so keeping "hello " gives the
                // ellipsis right after the o. The result is a new paragraph because its direction,
                // clusters and runs must be worked out for the shortened text.
                auto cut = [&](std::size_t keep) {
                    const Paragraph shortened(TrimEnd(last.substr(0, keep)) + kEllipsis, direction);
                    return MakeLine(shortened, 0, shortened.Text().size(), style.bold, smallest);
                };
                TextLine line = cut(last.size());
                if (static_cast<float>(line.width) > w) {
                    // As many whole characters as fit before the ellipsis, none at the least.
                    const Paragraph whole(last, direction);
                    const std::vector<std::size_t>& clusters = whole.Clusters();
                    std::size_t low2 = 0, high2 = clusters.size() - 1;
                    while (low2 < high2) {
                        // Rounded up so that the search ends: with low2 at 3 and high2 at 4 this
                        // gives 4, while rounding down would give 3 again and low2 = middle would
                        // change nothing.
                        const std::size_t middle = low2 + (high2 - low2 + 1) / 2;
                        if (static_cast<float>(cut(clusters[middle]).width) <= w) {
                            low2 = middle;
                        } else {
                            high2 = middle - 1;
                        }
                    }
                    line = cut(clusters[low2]);
                }
                layout.lines.back() = std::move(line);
                // Added up anew: the sum still counts the dropped lines, and the shortened line
                // can differ in height from the one it replaces when its letters come from other
                // fonts.
                layout.height = 0;
                for (const TextLine& l : layout.lines) {
                    layout.height += l.height;
                }
            }
        }
    }
    layouts[key] = layout;
    return layout;
}

void TextDraw::Place(const std::string& text, int w, int h, const TextStyle& style,
                     std::vector<PlacedGlyph>& out) {
    // Nothing is added to out for an empty text or box or without fonts; otherwise glyphs are
    // appended after what is there, in pixels from the box's top left corner.
    if (text.empty() || w < 1 || h < 1 || !HasFonts()) {
        return;
    }
    const TextLayout layout = Layout(text, static_cast<float>(w), static_cast<float>(h), style);
    // Lines are centred as a block. A block of 30 in a box of 20 starts at -5, so about as much is
    // cut above as below; a line too wide is treated the same way across.
    int lineTop = (h - layout.height) / 2;
    for (const TextLine& line : layout.lines) {
        const int lineLeft = (w - line.width) / 2;
        const int baseline = lineTop + line.ascent;
        for (const TextRun& run : line.runs) {
            for (const ShapedGlyph& g : run.glyphs) {
                const AtlasGlyph& a = Glyph(run.font, layout.size, g.index);
                // Spaces and glyphs that could not be drawn have no place on a page; their advance
                // is already in the positions of those after them.
                if (a.page < 0) {
                    continue;
                }
                // What does not fit is cut at the box's edges.
                const int left = lineLeft + run.x + g.x + a.left;
                // The glyph's offset and top count upwards from the baseline while the box counts
                // downwards, so both are subtracted: a baseline at 30 and a top of 12 give 18.
                const int top = baseline - g.y - a.top;
                const int x0 = std::max(left, 0), y0 = std::max(top, 0);
                const int x1 = std::min(left + a.width, w), y1 = std::min(top + a.height, h);
                if (x0 >= x1 || y0 >= y1) {
                    continue;
                }
                // Looked up after Glyph, which may have added a page.
                const Page& page = pages[static_cast<std::size_t>(a.page)];
                // What is cut on the left or top moves the place read on the page by as much: a
                // glyph 10 wide at left -3 is drawn 7 wide from u + 3.
                out.push_back({page.picture.get(), x0, y0, x1 - x0, y1 - y0, a.u + (x0 - left),
                               a.v + (y0 - top), page.colour});
            }
        }
        lineTop += line.height;
    }
}

const TextDraw::AtlasGlyph& TextDraw::Glyph(int font, int size, unsigned index) {
    const std::uint64_t key = GlyphKey(font, size, index);
    // Blank and failed glyphs are kept as well, so they are not loaded again until Trim empties
    // the map.
    if (auto it = glyphs.find(key); it != glyphs.end()) {
        return it->second;
    }
    AtlasGlyph glyph;
    OpenFont* open = Open(font, size);
    const bool colour = faces[static_cast<std::size_t>(font)].colour;
    if (open && colour && FT_Load_Glyph(open->face, index, FT_LOAD_COLOR) == 0 &&
        open->face->glyph->bitmap.pixel_mode == FT_PIXEL_MODE_BGRA) {
        // The slot belongs to the face and the next load overwrites it, so the pixels are copied
        // to the page straight away.
        const FT_GlyphSlot slot = open->face->glyph;
        // Rounded up to keep a partly covered last column or row: 136 pixels at a scale of 24 /
        // 109 are 29.94 and take 30.
        const int width = static_cast<int>(std::ceil(slot->bitmap.width * open->scale));
        const int height = static_cast<int>(std::ceil(slot->bitmap.rows * open->scale));
        if (width > 0 && height > 0 && Pack(width, height, true, glyph)) {
            glyph.left = static_cast<int>(std::lround(slot->bitmap_left * open->scale));
            glyph.top = static_cast<int>(std::lround(slot->bitmap_top * open->scale));
            Texture& page = *pages[static_cast<std::size_t>(glyph.page)].picture;
            ScaleColour(slot->bitmap, open->scale, width, height,
                        &page.Pixels()[(static_cast<std::size_t>(glyph.v) * kPageSize +
                                        static_cast<std::size_t>(glyph.u)) *
                                       4],
                        static_cast<std::size_t>(kPageSize) * 4);
            ++rasterised;
        }
    } else if (open && !colour && FT_Load_Glyph(open->face, index, FT_LOAD_DEFAULT) == 0 &&
               FT_Render_Glyph(open->face->glyph, FT_RENDER_MODE_NORMAL) == 0) {
        const FT_GlyphSlot slot = open->face->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        const int width = static_cast<int>(bitmap.width);
        const int height = static_cast<int>(bitmap.rows);
        // Pack comes last in the condition, so no room is taken for a glyph that is blank or not
        // in one byte per pixel.
        if (width > 0 && height > 0 && bitmap.pixel_mode == FT_PIXEL_MODE_GRAY &&
            Pack(width, height, false, glyph)) {
            glyph.left = slot->bitmap_left;
            glyph.top = slot->bitmap_top;
            Texture& page = *pages[static_cast<std::size_t>(glyph.page)].picture;
            auto& pixels = page.Pixels();
            for (int y = 0; y < height; ++y) {
                const unsigned char* row =
                    bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch;
                std::uint8_t* p = &pixels[(static_cast<std::size_t>(glyph.v + y) * kPageSize +
                                           static_cast<std::size_t>(glyph.u)) *
                                          4];
                for (int x = 0; x < width; ++x, p += 4) {
                    // White with the coverage as alpha, so that one copy in the atlas can be
                    // tinted with any label's colour.
                    p[0] = p[1] = p[2] = 255;
                    p[3] = row[x];
                }
            }
            ++rasterised;
        }
    }
    return glyphs[key] = glyph;
}

bool TextDraw::Pack(int width, int height, bool colour, AtlasGlyph& glyph) {
    // With its gap the glyph would not fit even on an empty page; it stays without a page and is
    // not drawn.
    if (width + kGlyphGap > kPageSize || height + kGlyphGap > kPageSize) {
        return false;
    }
    // Colour and plain glyphs fill separate pages, because tinting is decided for a page as a
    // whole.
    int& current = openPage[colour ? 1 : 0];
    auto open = [&] {
        // Pages kept by Trim are used again before new ones are made. They are wiped because new
        // glyphs overwrite just their own rectangles, and the gaps between them must be clear.
        if (used < pages.size()) {
            Page& reused = pages[used];
            std::fill(reused.picture->Pixels().begin(), reused.picture->Pixels().end(),
                      std::uint8_t{0});
            reused.x = reused.y = reused.shelf = 0;
            reused.colour = colour;
        } else {
            pages.push_back({std::make_unique<Texture>(kPageSize, kPageSize), 0, 0, 0, colour});
        }
        current = static_cast<int>(used);
        ++used;
    };
    // No page of this kind is open, as after Trim.
    if (current < 0) {
        open();
    }
    Page* page = &pages[static_cast<std::size_t>(current)];
    // Glyphs fill shelves from left to right, and the next shelf starts below the tallest glyph of
    // this one. On a page 512 wide, x at 500 and a width of 20 need 521 and so start a new shelf.
    if (page->x + width + kGlyphGap > kPageSize) {
        page->y += page->shelf;
        page->x = 0;
        page->shelf = 0;
    }
    if (page->y + height + kGlyphGap > kPageSize) {
        // The old page is not returned to, so its remaining room stays empty until Trim. The
        // pointer is fetched again because open may have added to pages and moved them.
        open();
        page = &pages[static_cast<std::size_t>(current)];
    }
    glyph.page = current;
    glyph.u = page->x;
    glyph.v = page->y;
    glyph.width = width;
    glyph.height = height;
    page->x += width + kGlyphGap;
    page->shelf = std::max(page->shelf, height + kGlyphGap);
    return true;
}

// Call it between drawings, when no placed glyph is still to be drawn: their places are given out
// again and surplus pages are destroyed.
void TextDraw::Trim() {
    if (used <= kMaxPages) {
        return;
    }
    // Layouts can stay, since they hold font ids and glyph indexes but no places on a page.
    glyphs.clear();
    pages.resize(kMaxPages);
    used = 0;
    // Both must be reset along with used, or Pack would go on filling a page that is about to be
    // handed out again.
    openPage[0] = openPage[1] = -1;
    // Whoever keeps placed glyphs compares this number with the one they were placed under and
    // places them again when it differs.
    ++generation;
}
