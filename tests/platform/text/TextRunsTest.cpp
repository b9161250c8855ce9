// A paragraph as the Unicode algorithms see it: its runs of one script and direction, its visual
// order (against ICU's own reordering of the whole string), its line breaks (Thai by
// dictionary) and the characters a word may be cut between.
#include <gtest/gtest.h>
#include <unicode/ubidi.h>
#include <unicode/udat.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "platform/text/TextRuns.h"

namespace {

// A UTF-8 character never needs more UTF-16 units than it has bytes, so the buffer holds the
// result and its terminator, even for an empty text. ICU reports the real length, and the string
// is cut to it.
std::u16string Utf16(const std::string& text) {
    std::u16string out(text.size() * 2 + 1, u'\0');
    int32_t length = 0;
    UErrorCode error = U_ZERO_ERROR;
    u_strFromUTF8(reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()), &length,
                  text.data(), static_cast<int32_t>(text.size()), &error);
    EXPECT_TRUE(U_SUCCESS(error));
    out.resize(static_cast<std::size_t>(length));
    return out;
}

std::string Utf8(const std::u16string& text) {
    // One UTF-16 unit becomes at most three bytes, and a surrogate pair becomes four for its two
    // units, so three bytes a unit plus a terminator is enough.
    std::string out(text.size() * 3 + 1, '\0');
    int32_t length = 0;
    UErrorCode error = U_ZERO_ERROR;
    u_strToUTF8(out.data(), static_cast<int32_t>(out.size()), &length,
                reinterpret_cast<const UChar*>(text.data()), static_cast<int32_t>(text.size()),
                &error);
    EXPECT_TRUE(U_SUCCESS(error));
    out.resize(static_cast<std::size_t>(length));
    return out;
}

// The whole string in visual order as ICU reorders it, bidi controls left out.
std::string IcuVisualOrder(const std::string& text) {
    const std::u16string units = Utf16(text);
    UErrorCode error = U_ZERO_ERROR;
    UBiDi* bidi = ubidi_open();
    // The paragraph takes its direction from its first strong character, and left to right if it
    // has none. ICU keeps a pointer to the text instead of copying it, so units must outlive the
    // reordering below.
    ubidi_setPara(bidi, reinterpret_cast<const UChar*>(units.data()),
                  static_cast<int32_t>(units.size()), UBIDI_DEFAULT_LTR, nullptr, &error);
    std::u16string out(units.size() * 2 + 1, u'\0');
    // Mirroring is not asked for, so a bracket in right-to-left text keeps its stored character.
    // OurVisualOrder does not mirror either, which keeps the two strings comparable.
    const int32_t length =
        ubidi_writeReordered(bidi, reinterpret_cast<UChar*>(out.data()),
                             static_cast<int32_t>(out.size()), UBIDI_REMOVE_BIDI_CONTROLS, &error);
    ubidi_close(bidi);
    // ICU calls do nothing once the error code holds a failure, so this one check covers both
    // setPara and writeReordered.
    EXPECT_TRUE(U_SUCCESS(error)) << u_errorName(error);
    out.resize(static_cast<std::size_t>(length));
    return Utf8(out);
}

// Our visual runs laid side by side: a right-to-left run's characters from its end.
std::string OurVisualOrder(const Paragraph& p) {
    std::string out;
    for (const VisualRun& run : p.VisualRuns(0, p.Text().size())) {
        std::vector<CodePoint> chars =
            DecodeUtf8(std::string_view(p.Text()).substr(run.begin, run.end - run.begin));
        // Reversal is by whole code points, never by bytes, so each character's UTF-8 sequence
        // stays intact.
        if (run.rightToLeft) {
            std::reverse(chars.begin(), chars.end());
        }
        for (const CodePoint& c : chars) {
            // The characters were decoded from the run's own slice, so their offsets count from
            // the run's start and need run.begin added to index the paragraph.
            const std::string piece = p.Text().substr(run.begin + c.begin, c.size);
            // Bidi controls are not drawn.
            if (piece != "\xE2\x80\x8F" && piece != "\xE2\x80\x8E" && piece != "\xD8\x9C") {
                out += piece;
            }
        }
    }
    return out;
}

// A date as ICU formats it for a locale (short date, medium time), in UTC.
std::string FormattedDate(const char* locale) {
    UErrorCode error = U_ZERO_ERROR;
    // A fixed zone keeps the hour independent of the machine's own: 14:30 is the 2:30 that the
    // Arabic date is checked for below.
    const std::u16string zone = u"UTC";
    UDateFormat* format =
        udat_open(UDAT_MEDIUM, UDAT_SHORT, locale, reinterpret_cast<const UChar*>(zone.data()),
                  static_cast<int32_t>(zone.size()), nullptr, 0, &error);
    std::u16string out(128, u'\0');
    // 2026-12-23 14:30:00 UTC
    const int32_t length =
        udat_format(format, 1798036200000.0, reinterpret_cast<UChar*>(out.data()),
                    static_cast<int32_t>(out.size()), nullptr, &error);
    udat_close(format);
    EXPECT_FALSE(U_FAILURE(error)) << u_errorName(error);
    out.resize(static_cast<std::size_t>(length));
    return Utf8(out);
}

TEST(TextRuns, Utf8DecodesEveryCharacterAndReplacesBrokenBytesInPlace) {
    // The last bytes before the z are a three-byte character cut short. They give one replacement
    // of size 2 at offset 11, so the z follows at 13, while the lone bad byte at 10 gives one of
    // size 1. Each begin plus size meets the next begin, so no byte is lost.
    const std::string text = "a\xC3\xA9\xE0\xB8\x97\xF0\x9F\x94\xA5\xFF\xE0\xB8z";
    const std::vector<CodePoint> chars = DecodeUtf8(text);
    const std::vector<CodePoint> expected = {{'a', 0, 1},     {0xE9, 1, 2},    {0x0E17, 3, 3},
                                             {0x1F525, 6, 4}, {0xFFFD, 10, 1}, {0xFFFD, 11, 2},
                                             {'z', 13, 1}};
    ASSERT_EQ(chars.size(), expected.size());
    for (std::size_t i = 0; i < chars.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(chars[i].code, expected[i].code);
        EXPECT_EQ(chars[i].begin, expected[i].begin);
        EXPECT_EQ(chars[i].size, expected[i].size);
    }
}

TEST(TextRuns, RunsHaveOneScriptLanguageAndDirectionAndEmojiApart) {
    // Spaces and punctuation stay in the run before them, as in "Benfica " ahead of the emoji. Han
    // characters are labelled zh-cn on their own but ja in a text with Kana, so a run's language
    // can depend on the rest of the paragraph.
    const struct {
        const char* text;
        std::vector<std::tuple<std::string, std::string, std::string, bool>> runs;
    } cases[] = {
        {"Ærøskøbing, Łódź", {{"Ærøskøbing, Łódź", "Latn", "en", false}}},
        {"Ολυμπιακός", {{"Ολυμπιακός", "Grek", "el", false}}},
        {"Динамо (Москва)", {{"Динамо (Москва)", "Cyrl", "ru", false}}},
        {"北京体育大学", {{"北京体育大学", "Hani", "zh-cn", false}}},
        {"トヨタ紡織九州", {{"トヨタ", "Kana", "ja", false}, {"紡織九州", "Hani", "ja", false}}},
        {"두산 베어스", {{"두산 베어스", "Hang", "ko", false}}},
        {"النادي الأهلي", {{"النادي الأهلي", "Arab", "ar", true}}},
        {"הפועל", {{"הפועל", "Hebr", "he", true}}},
        {"ไทย", {{"ไทย", "Thai", "th", false}}},
        {"भारत", {{"भारत", "Deva", "hi", false}}},
        {"Benfica 🔥🇵🇹", {{"Benfica ", "Latn", "en", false}, {"🔥🇵🇹", "Zsye", "und-zsye", false}}},
        {"מכבי Tel Aviv", {{"מכבי ", "Hebr", "he", true}, {"Tel Aviv", "Latn", "en", false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const Paragraph p(c.text);
        // A wrong count ends the test here, before the loop could index past the runs.
        ASSERT_EQ(p.Runs().size(), c.runs.size());
        for (std::size_t i = 0; i < c.runs.size(); ++i) {
            const ScriptRun& run = p.Runs()[i];
            const auto& [text, script, language, rightToLeft] = c.runs[i];
            EXPECT_EQ(p.Text().substr(run.begin, run.end - run.begin), text);
            EXPECT_EQ(run.script, script);
            EXPECT_EQ(run.language, language);
            EXPECT_EQ(run.rightToLeft, rightToLeft);
            EXPECT_EQ(run.emoji, script == "Zsye");
        }
    }
}

TEST(TextRuns, MixedDirectionsAreInTheVisualOrderIcuGives) {
    const std::string arabicDate = FormattedDate("ar_EG");
    const std::string hebrewDate = FormattedDate("he_IL");
    const struct {
        const char* what;
        std::string text;
        bool rightToLeft;
        std::size_t runs;  // at least
    } cases[] = {
        {"an Arabic date", arabicDate, true, 3},
        {"a Hebrew date: digits only, left to right", hebrewDate, false, 1},
        {"a Latin name in a Hebrew sentence", "השחקן Pedro Portela כבש 7 שערים", true, 3},
        {"digits in Arabic text", "سجل 12 هدفا في 3 مباريات", true, 5},
        {"a Hebrew name in a Latin sentence", "Goal by אליעד, 12 minutes in", false, 3},
        {"Arabic digits and a Latin score", "النتيجة ٢٤-٢٢ (24:22) للأهلي", true, 3},
        {"only left to right", "Sporting CP 31 - 28 Benfica", false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Paragraph p(c.text);
        EXPECT_EQ(p.RightToLeft(), c.rightToLeft);
        // Only a lower bound is checked, as the text laid out on the next line does not depend on
        // how finely the runs are split.
        EXPECT_GE(p.VisualRuns(0, p.Text().size()).size(), c.runs);
        EXPECT_EQ(OurVisualOrder(p), IcuVisualOrder(c.text));
    }
    // The Arabic date as a reader sees it from the left: the evening mark, the time, the date.
    const Paragraph date(arabicDate);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test;
    // the date after the time is not compared.
    EXPECT_EQ(OurVisualOrder(date).rfind("م ٢:٣٠:٠٠ ،", 0), 0u) << OurVisualOrder(date);

    // A line of a paragraph is reordered on its own: its runs cover only its part.
    const Paragraph sentence("השחקן Pedro Portela כבש 7 שערים");
    // The cut is a byte offset, the unit VisualRuns takes, and falls before the space, so the line
    // ends with the Latin name. The paragraph still runs right to left, which puts that name
    // leftmost and the Hebrew word last.
    const std::size_t cut = sentence.Text().find(" כבש");
    const std::vector<VisualRun> first = sentence.VisualRuns(0, cut);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(sentence.Text().substr(first[0].begin, first[0].end - first[0].begin),
              "Pedro Portela");
    EXPECT_FALSE(first[0].rightToLeft);
    EXPECT_TRUE(first.back().rightToLeft);
}

std::vector<std::string> Lines(const std::string& text, float width) {
    const Paragraph p(text);
    // Each character one unit wide.
    const auto measure = [&](std::size_t begin, std::size_t end) {
        return static_cast<float>(
            DecodeUtf8(std::string_view(p.Text()).substr(begin, end - begin)).size());
    };
    std::vector<std::string> out;
    for (const TextRange& line : BreakLines(p, measure, width)) {
        out.push_back(p.Text().substr(line.begin, line.end - line.begin));
    }
    return out;
}

TEST(TextRuns, LinesBreakBetweenWordsThaiByDictionaryAndLongWordsBetweenCharacters) {
    const struct {
        const char* what;
        const char* text;
        float width;
        std::vector<std::string> lines;
    } cases[] = {
        {"Latin at spaces",
         "Associação Desportiva Sanjoanense",
         22,
         {"Associação Desportiva", "Sanjoanense"}},
        {"Thai between its words, with no spaces",
         "ทีมชาติไทยชนะการแข่งขันแฮนด์บอล",
         12,
         {"ทีมชาติไทย", "ชนะการ", "แข่งขัน", "แฮนด์บอล"}},
        {"Chinese between ideographs", "北京体育大学队", 4, {"北京体育", "大学队"}},
        {"a word too long for its line", "Sanjoanense", 4, {"Sanj", "oane", "nse"}},
        {"accents stay on their letters", "ééé", 2.5f, {"é", "é", "é"}},
        {"an empty text is one empty line", "", 10, {""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Lines(c.text, c.width), c.lines);
    }
}

TEST(TextRuns, ClustersKeepMarksFlagsAndConjunctsWhole) {
    const struct {
        const char* text;
        // These are byte offsets of the cluster boundaries, with both 0 and the text's end
        // included. Each flag is two 4-byte characters, hence steps of 8; the Devanagari conjunct
        // is four 3-byte characters in one cluster of 12.
        std::vector<std::size_t> clusters;
    } cases[] = {
        {"aé", {0, 1, 4}},
        {"🇵🇹🇪🇸", {0, 8, 16}},
        {"क्षि", {0, 12}},
        {"👍🏽!", {0, 8, 9}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Paragraph(c.text).Clusters(), c.clusters);
    }
}

}  // namespace
