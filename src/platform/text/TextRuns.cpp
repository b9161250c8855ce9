/*
 * Splits UTF-8 text into the pieces a text layout works with: script runs for shaping, visual runs
 * for ordering and lines for wrapping. Paragraph's constructor converts the text to UTF-16 for ICU
 * and builds tables between bytes and units first, since all the later steps translate through
 * them; results are given in byte offsets. Line breaks, clusters and script runs are fixed then,
 * while VisualRuns() orders one line at a time from the kept bidi object. BreakLines() needs only
 * the breaks, the clusters and the caller's measure function. Where ICU fails, plainer results
 * take over: whole text as one break or cluster, and left-to-right order.
 */
#include "platform/text/TextRuns.h"

#include <unicode/ubidi.h>
#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/uloc.h>
#include <unicode/uscript.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <climits>
#include <memory>

namespace {

// ICU counts in 32-bit offsets; a label's text is far shorter.
constexpr std::size_t kMaxBytes = INT32_MAX / 4;

// False for the codes that name no particular script, such as those of digits, spaces and
// combining marks; characters with these take a neighbour's script instead.
bool IsRealScript(UScriptCode s) {
    return s != USCRIPT_COMMON && s != USCRIPT_INHERITED && s != USCRIPT_UNKNOWN &&
           s != USCRIPT_INVALID_CODE;
}

// A language for each script, as a font is chosen for it: Han takes the language that the
// text's kana or Hangul show, and every other script its most likely language by ICU's
// likely-subtags data.
std::string LanguageOf(UScriptCode script, const std::string& hanLanguage) {
    switch (script) {
        case USCRIPT_LATIN:
        case USCRIPT_COMMON:
        case USCRIPT_INHERITED:
        case USCRIPT_UNKNOWN:
        case USCRIPT_INVALID_CODE:
            return "en";
        case USCRIPT_HAN:
            return hanLanguage;
        case USCRIPT_HIRAGANA:
        case USCRIPT_KATAKANA:
            return "ja";
        case USCRIPT_HANGUL:
            return "ko";
        default:
            break;
    }
    // Asks with an undetermined language and the script alone: Arabic gives "und_Arab", which ICU
    // fills out to a tag whose language is "ar".
    const std::string tag = std::string("und_") + uscript_getShortName(script);
    char likely[ULOC_FULLNAME_CAPACITY] = {};
    char language[ULOC_LANG_CAPACITY] = {};
    UErrorCode error = U_ZERO_ERROR;
    uloc_addLikelySubtags(tag.c_str(), likely, sizeof likely, &error);
    if (U_SUCCESS(error)) {
        uloc_getLanguage(likely, language, sizeof language, &error);
    }
    // The error from either call ends here, so a script without a known language falls back to
    // English rather than to an empty tag.
    if (U_FAILURE(error) || language[0] == '\0' || std::string_view(language) == "und") {
        return "en";
    }
    return language;
}

struct BreakIteratorClose {
    void operator()(UBreakIterator* b) const { ubrk_close(b); }
};
using BreakIterator = std::unique_ptr<UBreakIterator, BreakIteratorClose>;

// The iterator reads the units in place, so the string must outlive it and stay unchanged. Null on
// failure, which the callers test before they iterate.
BreakIterator OpenBreaks(UBreakIteratorType type, const std::u16string& units) {
    UErrorCode error = U_ZERO_ERROR;
    UBreakIterator* b = ubrk_open(type, "", reinterpret_cast<const UChar*>(units.data()),
                                  static_cast<int32_t>(units.size()), &error);
    if (U_FAILURE(error)) {
        if (b) {
            ubrk_close(b);
        }
        return nullptr;
    }
    return BreakIterator(b);
}

// A user-perceived character drawn as an emoji: one with emoji presentation, or asked for it
// (a variation selector 16, a keycap); a text presentation selector keeps it text.
bool IsEmojiCluster(const std::vector<CodePoint>& chars, std::size_t first, std::size_t last) {
    bool emoji = false;
    for (std::size_t i = first; i < last; ++i) {
        const char32_t c = chars[i].code;
        const auto u = static_cast<UChar32>(c);
        // Returns at once, so this selector wins even over an emoji character found earlier in the
        // cluster.
        if (c == 0xFE0E) {
            return false;
        }
        // The selector U+FE0F counts only after a character in the same cluster that can be an
        // emoji. A digit can be one but has no emoji presentation, so a plain "1" stays text,
        // while "1" followed by U+FE0F and U+20E3 is an emoji.
        emoji = emoji || u_hasBinaryProperty(u, UCHAR_EMOJI_PRESENTATION) || c == 0x20E3 ||
                (c == 0xFE0F && i > first &&
                 u_hasBinaryProperty(static_cast<UChar32>(chars[i - 1].code), UCHAR_EMOJI));
    }
    return emoji;
}

}  // namespace

// Covers the input without gaps: each entry starts where the one before it ended. An ill-formed
// sequence becomes U+FFFD but keeps its place and size in bytes, so "A", a stray 0x80 and "B" give
// three entries at 0, 1 and 2. Input beyond kMaxBytes is left out.
std::vector<CodePoint> DecodeUtf8(std::string_view text) {
    std::vector<CodePoint> out;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(std::min(text.size(), kMaxBytes));
    out.reserve(static_cast<std::size_t>(length));
    int32_t i = 0;
    while (i < length) {
        const int32_t start = i;
        UChar32 c = 0;
        U8_NEXT(bytes, i, length, c);
        out.push_back({c < 0 ? char32_t{0xFFFD} : static_cast<char32_t>(c),
                       static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)});
    }
    return out;
}

// The offset just after the last character that is not white space, or begin if there is none: for
// "ab  cd" from 0 to 4 it is 2. It decodes forwards and remembers the last hit, and adds begin
// back because the decoded offsets count from the substring. begin must not exceed the text's
// size, or substr throws.
std::size_t TrimmedEnd(std::string_view text, std::size_t begin, std::size_t end) {
    std::size_t trimmed = begin;
    for (const CodePoint& c : DecodeUtf8(text.substr(begin, end - begin))) {
        if (!u_isUWhiteSpace(static_cast<UChar32>(c.code))) {
            trimmed = begin + c.begin + c.size;
        }
    }
    return trimmed;
}

Paragraph::Paragraph(std::string theText, TextDirection direction) : text(std::move(theText)) {
    // Cutting the text itself, not just what is decoded, keeps its size in step with the tables.
    // No UTF-8 byte yields more than one UTF-16 unit, so the unit count then fits ICU's 32 bits. A
    // character split by the cut is decoded as U+FFFD.
    if (text.size() > kMaxBytes) {
        text.resize(kMaxBytes);
    }
    const std::vector<CodePoint> chars = DecodeUtf8(text);
    // One entry more than the bytes, so that the end of the text can be looked up like any other
    // offset.
    unitOf.assign(text.size() + 1, 0);
    bool kana = false, hangul = false;
    for (const CodePoint& c : chars) {
        // All bytes of a character lead to its first unit, and all its units lead back to its
        // first byte. For a 2-byte letter followed by a 4-byte character, bytes 0 and 1 map to
        // unit 0 and bytes 2 to 5 to unit 1; units 1 and 2, a surrogate pair, both map to byte 2,
        // and the ends pair unit 3 with byte 6.
        for (std::size_t b = c.begin; b < c.begin + c.size; ++b) {
            unitOf[b] = static_cast<int>(units.size());
        }
        UChar pair[2];
        int32_t n = 0;
        U16_APPEND_UNSAFE(pair, n, static_cast<UChar32>(c.code));  // a valid code point
        for (int32_t k = 0; k < n; ++k) {
            units.push_back(static_cast<char16_t>(pair[k]));
            byteOf.push_back(c.begin);
        }
        UErrorCode e = U_ZERO_ERROR;
        const UScriptCode s = uscript_getScript(static_cast<UChar32>(c.code), &e);
        kana = kana || s == USCRIPT_HIRAGANA || s == USCRIPT_KATAKANA;
        hangul = hangul || s == USCRIPT_HANGUL;
    }
    unitOf[text.size()] = static_cast<int>(units.size());
    byteOf.push_back(text.size());
    // Decided over the whole paragraph before any run is made, so Han characters get one language
    // throughout. Hangul wins over kana when both occur, and Han alone is taken as Chinese.
    const std::string hanLanguage = hangul ? "ko" : kana ? "ja" : "zh-cn";

    UErrorCode error = U_ZERO_ERROR;
    bidi = ubidi_openSized(static_cast<int32_t>(units.size()), 0, &error);
    if (U_SUCCESS(error)) {
        // Level 0 is left-to-right and 1 right-to-left. The default lets the first strongly
        // directional character decide, with left-to-right if there is none.
        const UBiDiLevel level = direction == TextDirection::LeftToRight   ? 0
                                 : direction == TextDirection::RightToLeft ? 1
                                                                           : UBIDI_DEFAULT_LTR;
        // ICU keeps a pointer to the units instead of a copy, so they must not change from here on
        // while the bidi object is in use.
        ubidi_setPara(bidi, reinterpret_cast<const UChar*>(units.data()),
                      static_cast<int32_t>(units.size()), level, nullptr, &error);
    }
    if (U_FAILURE(error)) {
        if (bidi) {
            ubidi_close(bidi);
        }
        // A null object is what the later code tests for: levels then count as 0 and VisualRuns()
        // returns the line as a single run.
        bidi = nullptr;
    }
    rightToLeft = bidi && (ubidi_getParaLevel(bidi) & 1) != 0;

    if (BreakIterator lines = OpenBreaks(UBRK_LINE, units)) {
        // The first call moves past position 0, so the list holds the ends of the pieces, not the
        // start of the text.
        for (int32_t b = ubrk_next(lines.get()); b != UBRK_DONE; b = ubrk_next(lines.get())) {
            lineBreaks.push_back(ToByte(b));
        }
    }
    // The text's end has to close the list even when the iterator could not be opened;
    // BreakLines() relies on it to reach the last word. Empty text gives the single entry 0.
    if (lineBreaks.empty() || lineBreaks.back() != text.size()) {
        lineBreaks.push_back(text.size());
    }
    clusters.push_back(0);
    if (BreakIterator characters = OpenBreaks(UBRK_CHARACTER, units)) {
        for (int32_t b = ubrk_next(characters.get()); b != UBRK_DONE;
             b = ubrk_next(characters.get())) {
            // Keeps the offsets strictly increasing, as the binary searches and the walk over
            // clusters below expect. Without an iterator the whole text becomes one cluster.
            if (ToByte(b) > clusters.back()) {
                clusters.push_back(ToByte(b));
            }
        }
    }
    if (clusters.back() != text.size()) {
        clusters.push_back(text.size());
    }

    // Scripts: marks, digits, spaces and punctuation join the script before them (those at the
    // start the first one after them), so that a name's letters and its punctuation shape as
    // one run.
    std::vector<UScriptCode> scripts(chars.size(), USCRIPT_COMMON);
    UScriptCode last = USCRIPT_COMMON;
    // The forward pass gives each neutral character the last real script seen. In a quoted
    // Cyrillic word followed by a number, the closing quote, the space and the digits become
    // Cyrillic, but the opening quote still has no script.
    for (std::size_t i = 0; i < chars.size(); ++i) {
        UErrorCode e = U_ZERO_ERROR;
        const UScriptCode s = uscript_getScript(static_cast<UChar32>(chars[i].code), &e);
        if (IsRealScript(s)) {
            last = s;
        }
        scripts[i] = IsRealScript(s) ? s : last;
    }
    // After the forward pass only characters at the start can lack a script, and going backwards
    // carries the first real one to them. Text with none at all stays common and gets the language
    // "en".
    for (std::size_t i = chars.size(); i-- > 0;) {
        if (!IsRealScript(scripts[i]) && i + 1 < chars.size()) {
            scripts[i] = scripts[i + 1];
        }
    }
    std::vector<bool> emoji(chars.size(), false);
    // Walks characters and clusters side by side, with first carried over from one cluster to the
    // next. The decision is made for a whole cluster, so that an emoji of several code points is
    // not split between runs.
    for (std::size_t c = 0, first = 0; c + 1 < clusters.size(); ++c) {
        std::size_t end = first;
        while (end < chars.size() && chars[end].begin < clusters[c + 1]) {
            ++end;
        }
        if (IsEmojiCluster(chars, first, end)) {
            std::fill(emoji.begin() + static_cast<std::ptrdiff_t>(first),
                      emoji.begin() + static_cast<std::ptrdiff_t>(end), true);
        }
        first = end;
    }
    for (std::size_t i = 0; i < chars.size(); ++i) {
        const UBiDiLevel level = bidi ? ubidi_getLevelAt(bidi, unitOf[chars[i].begin]) : 0;
        const bool rtl = (level & 1) != 0;
        const std::string script = emoji[i] ? "Zsye" : uscript_getShortName(scripts[i]);
        ScriptRun* run = runs.empty() ? nullptr : &runs.back();
        // Compares levels, not just directions: levels 0 and 2 both run left to right but are
        // nested differently and must not merge. The run does not store its level, so it is read
        // again at its first byte.
        const bool sameLevel = run && bidi && ubidi_getLevelAt(bidi, unitOf[run->begin]) == level;
        if (run && sameLevel && run->emoji == emoji[i] && run->script == script) {
            run->end = chars[i].begin + chars[i].size;
            continue;
        }
        ScriptRun next;
        next.begin = chars[i].begin;
        next.end = chars[i].begin + chars[i].size;
        next.script = script;
        // The language needs no test of its own when runs are joined, since it follows from the
        // emoji flag and the script.
        next.language = emoji[i] ? "und-zsye" : LanguageOf(scripts[i], hanLanguage);
        next.rightToLeft = rtl;
        next.emoji = emoji[i];
        runs.push_back(std::move(next));
    }
}

Paragraph::~Paragraph() {
    if (bidi) {
        ubidi_close(bidi);
    }
}

// Units outside the text are clamped to its start or end, and the second unit of a surrogate pair
// gives the start of its character. Usable only once both tables are complete, which is why the
// constructor fills them first.
std::size_t Paragraph::ToByte(int unit) const {
    return byteOf[static_cast<std::size_t>(std::clamp(unit, 0, static_cast<int>(units.size())))];
}

// An offset past the end gives the number of units, and one inside a character gives that
// character's first unit.
int Paragraph::ToUnit(std::size_t byte) const {
    return unitOf[std::min(byte, text.size())];
}

// The runs come in the order they appear from left to right, though each range is still in text
// order. In a left-to-right line of "abc " and three 2-byte Hebrew letters, they are 0 to 4 and
// then 4 to 10, the second marked right-to-left.
std::vector<VisualRun> Paragraph::VisualRuns(std::size_t begin, std::size_t end) const {
    end = std::min(end, text.size());
    if (begin >= end) {
        return {};
    }
    const int first = ToUnit(begin), last = ToUnit(end);
    UErrorCode error = U_ZERO_ERROR;
    UBiDi* line = bidi ? ubidi_openSized(last - first, 0, &error) : nullptr;
    if (line && U_SUCCESS(error)) {
        // Takes the line's levels from the paragraph rather than resolving them afresh, so text
        // around the line still counts towards its direction. The line object refers to the
        // paragraph's data and is closed before returning.
        ubidi_setLine(bidi, first, last, line, &error);
    }
    std::vector<VisualRun> out;
    const int32_t count = line && U_SUCCESS(error) ? ubidi_countRuns(line, &error) : 0;
    for (int32_t i = 0; U_SUCCESS(error) && i < count; ++i) {
        int32_t start = 0, length = 0;
        const UBiDiDirection d = ubidi_getVisualRun(line, i, &start, &length);
        // ICU counts from the start of the line, so first is added before converting to bytes.
        out.push_back({ToByte(first + start), ToByte(first + start + length), d == UBIDI_RTL});
    }
    if (line) {
        ubidi_close(line);
    }
    // Any error discards runs gathered so far: a partial list would drop text from the line.
    if (out.empty() || U_FAILURE(error)) {
        out = {{begin, end, false}};
    }
    return out;
}

std::vector<TextRange> BreakLines(const Paragraph& paragraph,
                                  const std::function<float(std::size_t, std::size_t)>& measure,
                                  float width) {
    const std::string& text = paragraph.Text();
    const std::vector<std::size_t>& breaks = paragraph.LineBreaks();
    const std::vector<std::size_t>& clusters = paragraph.Clusters();
    std::vector<TextRange> lines;
    // Greedy: each line takes the furthest break that fits. With one unit of width per byte and a
    // width of 5, "aa bb cc" has breaks at 3, 6 and 8; 0 to 2 and 0 to 5 fit, 0 to 8 does not, so
    // the first line is 0 to 5 and the next starts at 6.
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t best = start;
        auto next = std::upper_bound(breaks.begin(), breaks.end(), start);
        for (auto b = next; b != breaks.end(); ++b) {
            // Measured without trailing white space, so a space at the end of a line cannot push
            // its word to the next.
            if (measure(start, TrimmedEnd(text, start, *b)) > width) {
                break;
            }
            best = *b;
        }
        if (best == start) {
            // The first word alone is too wide: as many of its characters as fit, one at least.
            const std::size_t wordEnd = next == breaks.end() ? text.size() : *next;
            auto low = std::upper_bound(clusters.begin(), clusters.end(), start);
            auto high = std::lower_bound(low, clusters.end(), wordEnd);
            // The first cluster is taken without measuring, even if it is wider than the line, so
            // each turn moves forward and the loop ends. It exists because the clusters end with
            // the text's size, which is past start.
            best = *low;
            while (low < high) {  // the last cluster end in (low, high] that fits
                // Rounds up, since with two candidates left rounding down would pick low again and
                // loop for ever. For six 1-wide letters and a width of 4, low is 1 and high is 6:
                // 4 fits, 5 does not, and the line ends at 4. The search relies on a longer range
                // not measuring narrower.
                auto middle = low + (high - low + 1) / 2;
                if (measure(start, *middle) <= width) {
                    best = *middle;
                    low = middle;
                } else {
                    high = middle - 1;
                }
            }
        }
        lines.push_back({start, TrimmedEnd(text, start, best)});
        // Continues after the white space that was trimmed from the line, so it belongs to neither
        // line's range.
        start = best;
    }
    // Empty text still yields one empty line, so callers have at least one to place.
    if (lines.empty()) {
        lines.push_back({0, 0});
    }
    return lines;
}
