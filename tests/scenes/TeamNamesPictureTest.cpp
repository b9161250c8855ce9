// Team names of any length and script on the statistics list, as the renderer draws them: each
// one whole inside its box, a long one made smaller rather than cut at the box's edges.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/render/ScreenCapture.h"
#include "support/StatsScreen.h"
#include "support/TempFolder.h"

namespace {

// The list and the detail header are both checked against this one string. Its accented letters
// take more than one byte each in UTF-8, so its byte length is greater than its number of visible
// letters.
constexpr const char* kLongName = "Associação Desportiva e Recreativa de São João da Madeira";

// The demo day with some teams renamed, in a data folder of its own.
void WriteRenamedDemo(const std::filesystem::path& to,
                      const std::vector<std::pair<std::string, std::string>>& names) {
    namespace fs = std::filesystem;
    // Only copies are edited, so the shared demo data stays as it is for other tests. The folder
    // given as the target must already exist, because fs::copy creates just the last level of each
    // destination.
    const fs::path from = SampleBackendOptions::DefaultDataDir();
    fs::copy(from / "flags", to / "flags", fs::copy_options::recursive);
    fs::copy(from / "demo", to / "demo", fs::copy_options::recursive);
    for (const auto& entry : fs::recursive_directory_iterator(to / "demo")) {
        if (entry.path().extension() != ".json") {
            continue;
        }
        std::stringstream text;
        // The temporary ifstream lives until the end of this statement, so the file is closed
        // again before it is reopened for writing below.
        text << std::ifstream(entry.path()).rdbuf();
        std::string json = text.str();
        for (const auto& [before, after] : names) {
            // The key holds the field name and both quotes, so only a complete name matches:
            // "Spain" would not touch a longer name that begins with it. Names are inserted
            // without JSON escaping and so must contain no quotes or backslashes.
            const std::string key = "\"team_name\": \"" + before + "\"";
            for (auto at = json.find(key); at != std::string::npos; at = json.find(key, at)) {
                json.replace(at, key.size(), "\"team_name\": \"" + after + "\"");
                // Moves on by the length of the old key, 21 bytes for France. Each new name is
                // longer in bytes than the one it replaces, so the search resumes inside the
                // inserted text and skips no later match.
                at += key.size();
            }
        }
        std::ofstream(entry.path(), std::ios::trunc) << json;
    }
}

// Every edge pixel is counted in both fields, so onEdges is never greater than count.
struct Ink {
    int count = 0;
    int onEdges = 0;
};

// What a label drew in its box: the pixels that differ from the picture without its text, and
// how many of them lie on the box's border.
Ink InkOf(const Texture& with, const Texture& without, const UiRect& rect) {
    const ScreenRect r = rect.WorldRect();
    // The right and top limits are inclusive, hence the minus one: x = 10 and width = 200 give
    // columns 10 to 209.
    const int left = static_cast<int>(r.x), right = static_cast<int>(r.x + r.width) - 1;
    const int bottom = static_cast<int>(r.y), top = static_cast<int>(r.y + r.height) - 1;
    Ink ink;
    for (int y = bottom; y <= top; ++y) {
        for (int x = left; x <= right; ++x) {
            // The box is measured upwards from the bottom while picture rows run down from the
            // top. In a picture 1280 high, y = 0 reads row 1279. The height is taken from the
            // first picture alone, so both must have the same size.
            const int row = with.Height() - 1 - y;
            if (with.GetPixel(x, row) == without.GetPixel(x, row)) {
                continue;
            }
            ++ink.count;
            // One combined condition, so a corner pixel, which lies on two edges, still counts
            // once.
            ink.onEdges += (x == left || x == right || y == bottom || y == top) ? 1 : 0;
        }
    }
    return ink;
}

}  // namespace

// Works by subtraction: the screen is captured with its names, the labels are emptied, the screen
// is captured again, and whatever differs inside a label's box is that label's ink. The same is
// then done for the header of the first match.
TEST(TeamNamesPicture, NamesInEveryScriptAndOfAnyLengthStayWholeInsideTheirBoxes) {
    TempFolder data;
    // Each new name appears again in the table of expected labels below, so a change here needs
    // the same change there.
    WriteRenamedDemo(data.path, {{"France", kLongName},
                                 {"Germany", "النادي الأهلي"},
                                 {"Denmark", "北京体育大学"},
                                 {"Sweden", "두산 베어스"},
                                 {"Norway", "トヨタ紡織九州"},
                                 {"Spain", "Динамо Москва"},
                                 {"Croatia", "מכבי תל אביב"},
                                 {"Iceland", "ราชบุรี มิตรผล"},
                                 {"Hungary", "दिल्ली हैंडबॉल"},
                                 {"Portugal", "Benfica 🔥🇵🇹"}});
    SampleBackendOptions options;
    options.dataDir = data.path;
    StatsScreen stats(StatsSetup::Serving(options));
    ASSERT_TRUE(stats.started) << stats.error;
    stats.Launch({{"CompId", "demo"}});
    ASSERT_TRUE(stats.WaitForShown(KLOAppStates::AppStates::MatchListing));
    DesktopSystem& system = stats.system;
    // This picture must be taken before the labels are emptied, since it is the one that holds the
    // names.
    const Texture screen = stats.Draw();

    const struct {
        const char* entry;
        const char* label;
        const char* text;
    } names[] = {
        {"MatchMenuItem0", "TeamAname", kLongName},
        {"MatchMenuItem0", "TeamBname", "النادي الأهلي"},
        {"MatchMenuItem1", "TeamAname", "北京体育大学"},
        {"MatchMenuItem1", "TeamBname", "두산 베어스"},
        {"MatchMenuItem2", "TeamAname", "トヨタ紡織九州"},
        {"MatchMenuItem2", "TeamBname", "Динамо Москва"},
        {"MatchMenuItem3", "TeamAname", "מכבי תל אביב"},
        {"MatchMenuItem3", "TeamBname", "ราชบุรี มิตรผล"},
        {"MatchMenuItem4", "TeamAname", "दिल्ली हैंडबॉल"},
        {"MatchMenuItem4", "TeamBname", "Benfica 🔥🇵🇹"},
    };
    std::vector<TextLabel*> labels;
    for (const auto& n : names) {
        SceneObject* object = system.engine.FindPath(
            std::string("Canvas/DataMenues/RunningMatches/") + n.entry + "/" + n.label);
        ASSERT_NE(object, nullptr) << n.entry << "/" << n.label;
        labels.push_back(object->Get<TextLabel>());
        // The label must still hold the full string, so a name shortened in the text itself would
        // fail here and not pass as one that fits.
        EXPECT_EQ(labels.back()->text, n.text);
    }
    std::vector<std::string> texts;
    for (TextLabel* label : labels) {
        // The text is saved before it is cleared because the trace messages below still need it to
        // say which name failed.
        texts.push_back(label->text);
        label->text.clear();
    }
    system.renderer.DrawScreen(system.engine);
    // Reads the picture that DrawScreen has just produced, so the two calls must stay in this
    // order.
    const Texture withoutNames = ScreenPicture::Current();
    for (std::size_t i = 0; i < labels.size(); ++i) {
        SCOPED_TRACE(texts[i]);
        const Ink ink = InkOf(screen, withoutNames, *labels[i]->Object().Get<UiRect>());
        // Without this lower bound a label that drew nothing would pass, because no ink also means
        // no ink on the edges.
        EXPECT_GT(ink.count, 300);
        EXPECT_EQ(ink.onEdges, 0);
    }

    // The detail's header names the same two teams, whole inside their boxes.
    stats.Tap("Canvas/DataMenues/RunningMatches/MatchMenuItem0");
    ASSERT_TRUE(stats.WaitForShown(KLOAppStates::AppStates::MatchStats));
    // A new picture with text is needed because the earlier pair shows the list and not the
    // detail.
    const Texture detail = stats.Draw();
    const std::string totals = "Canvas/DataMenues/MatchDisplay/";
    std::vector<TextLabel*> header = {stats.At(totals + "TATotals/TAName").Get<TextLabel>(),
                                      stats.At(totals + "TBTotals/TBName").Get<TextLabel>()};
    EXPECT_EQ(header[0]->text, kLongName);
    EXPECT_EQ(header[1]->text, "النادي الأهلي");
    for (TextLabel* label : header) {
        label->text.clear();
    }
    system.renderer.DrawScreen(system.engine);
    const Texture withoutHeader = ScreenPicture::Current();
    for (TextLabel* label : header) {
        SCOPED_TRACE(label->Object().Name());
        const Ink ink = InkOf(detail, withoutHeader, *label->Object().Get<UiRect>());
        EXPECT_GT(ink.count, 300);
        EXPECT_EQ(ink.onEdges, 0);
    }
}
