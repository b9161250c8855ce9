// The live demo day: match timelines that keep to handball's rules, and the shipped demo
// competition served on a clock the test moves, as the app sees it over HTTP.
#include <curl/curl.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <map>
#include <set>

#include "SampleBackend.h"
#include "SampleBackendLive.h"
#include "TestSupport.h"

using json = nlohmann::json;

namespace {

// Seconds of match time for each second of the server's clock. A refresh after 30 seconds
// therefore covers 300 seconds, or five minutes, of play.
constexpr double kSpeed = 10;  // as klo's demo plays

// A player's place in this list is also the index of that player's line in what At returns, which
// is how the test below finds the goalkeepers.
const std::vector<std::string> kRoster = {
    "Goalkeeper", "Goalkeeper", "Left Wing", "Left Back",  "Centre Back", "Right Back",
    "Right Wing", "Pivot",      "Left Wing", "Left Back",  "Centre Back", "Right Back",
    "Right Wing", "Pivot",      "Left Back", "Centre Back"};

// Keeps the first players of the roster; the count must not exceed its 16 entries. Shortened(13)
// drops the last Pivot, Left Back and Centre Back and keeps both goalkeepers.
std::vector<std::string> Shortened(std::size_t players) {
    return {kRoster.begin(), kRoster.begin() + static_cast<long>(players)};
}

// Adds up both teams, so the sum rises whichever side scores.
int Goals(const std::array<std::vector<LivePlayerLine>, 2>& lines) {
    int goals = 0;
    for (const auto& team : lines) {
        for (const LivePlayerLine& p : team) {
            goals += p.goals;
        }
    }
    return goals;
}

TEST(MatchTimeline, KeepsToTheRulesAtEveryMoment) {
    for (std::uint64_t seed = 0; seed < 300; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        // Seeds 0, 7, 14 and so on give the second team only 13 players, so that uneven teams are
        // covered too. The first team is always full.
        const auto roster = seed % 7 == 0 ? Shortened(13) : kRoster;
        const MatchTimeline timeline = MatchTimeline::Generate(seed, {kRoster, roster});
        std::array<std::vector<LivePlayerLine>, 2> before = timeline.At(0);
        EXPECT_EQ(Goals(before), 0);
        // Goes one step past the end of the match, so a question asked after the final whistle is
        // held to the same rules.
        for (int second = 15; second <= MatchTimeline::kMatchSeconds + 15; second += 15) {
            const auto now = timeline.At(second);
            for (std::size_t t = 0; t < 2; ++t) {
                int yellow = 0;
                for (std::size_t i = 0; i < now[t].size(); ++i) {
                    const LivePlayerLine& p = now[t][i];
                    const LivePlayerLine& was = before[t][i];
                    yellow += p.yellow;
                    EXPECT_LE(p.goals, p.shots);
                    EXPECT_LE(p.sevenMetreGoals, p.sevenMetreShots);
                    EXPECT_LE(p.sevenMetreGoals, p.goals);
                    EXPECT_LE(p.sevenMetreShots, p.shots);
                    EXPECT_LE(p.yellow, 1);
                    EXPECT_LE(p.twoMinutes, 3);
                    EXPECT_LE(p.red, 1);
                    // Fails only for three suspensions without a red card: true is then compared
                    // with false. A red card after fewer suspensions gives false on both sides and
                    // passes.
                    EXPECT_EQ(p.twoMinutes == 3, p.twoMinutes == 3 && p.red == 1);
                    if ((t == 0 ? kRoster : roster)[i] == "Goalkeeper") {
                        EXPECT_EQ(p.shots, 0);
                    }
                    // Nothing ever falls, and a red-carded player does nothing more.
                    EXPECT_GE(p.goals, was.goals);
                    EXPECT_GE(p.shots, was.shots);
                    EXPECT_GE(p.sevenMetreShots, was.sevenMetreShots);
                    EXPECT_GE(p.yellow, was.yellow);
                    EXPECT_GE(p.twoMinutes, was.twoMinutes);
                    EXPECT_GE(p.red, was.red);
                    // Looks at the card in the previous snapshot, not the current one, because the
                    // step in which the card is shown may still change other values of that
                    // player.
                    if (was.red == 1) {
                        EXPECT_EQ(p, was) << "team " << t << " player " << i;
                    }
                }
                // The limit is per team: the sum starts again at 0 for each of them.
                EXPECT_LE(yellow, 3);
            }
            before = now;
        }
    }
}

TEST(MatchTimeline, ScoresAgainWithinEveryThreeMinutes) {
    for (std::uint64_t seed = 0; seed < 300; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const MatchTimeline timeline = MatchTimeline::Generate(seed, {kRoster, kRoster});
        // The windows overlap, starting 20 seconds apart, and the last one ends no later than the
        // match. A goal in each 180 seconds is what lets a refresh covering 300 seconds always
        // find a new score.
        for (int second = 0; second + 180 <= MatchTimeline::kMatchSeconds; second += 20) {
            EXPECT_LT(Goals(timeline.At(second)), Goals(timeline.At(second + 180))) << second;
        }
    }
}

TEST(MatchTimeline, TheSameSeedGivesTheSameMatch) {
    // Turns the events into tuples, which compare field by field, so two whole matches can be
    // checked with one EXPECT_EQ.
    const auto events = [](std::uint64_t seed) {
        std::vector<std::tuple<int, int, int, LiveEventKind>> out;
        const MatchTimeline timeline = MatchTimeline::Generate(seed, {kRoster, kRoster});
        for (const LiveEvent& e : timeline.Events()) {
            out.emplace_back(e.second, e.team, e.player, e.kind);
        }
        return out;
    };
    EXPECT_EQ(events(LiveSeed("demo", "1005")), events(LiveSeed("demo", "1005")));
    EXPECT_NE(events(LiveSeed("demo", "1005")), events(LiveSeed("demo", "1006")));
    // Both pairs read demo1005 when simply joined, so the seed has to depend on where the first
    // part ends.
    EXPECT_NE(LiveSeed("demo", "1005"), LiveSeed("demo1", "005"));
}

// The shipped demo data on a clock that only the test moves.
class LiveDemo : public ::testing::Test {
protected:
    void SetUp() override {
        SampleBackend::Options options;
        options.liveSpeed = kSpeed;
        // The server asks this function for the time instead of a real clock, so time stands still
        // between requests until a test stores a new value.
        options.liveClock = [this] { return clock.load(); };
        backend = std::make_unique<SampleBackend>(options);
        std::string error;
        ASSERT_TRUE(backend->Start(&error)) << error;
    }

    // Uses EXPECT because gtest's ASSERT macros return without a value and so work only in void
    // functions. The false argument makes parse return a discarded value instead of throwing on
    // bad JSON.
    json Get(const std::string& path) {
        const sbtest::CurlResult r = sbtest::CurlGet(backend->BaseUrl() + path);
        EXPECT_EQ(r.code, CURLE_OK) << r.error;
        EXPECT_EQ(r.status, 200) << path;
        return json::parse(r.body, nullptr, false);
    }
    // Moves the clock before asking, and leaves it there: later requests see the same moment until
    // another call moves it.
    json Match(const std::string& id, double at) {
        clock = at;
        return Get("demo/matches/" + id)["result"];
    }
    // Takes the matches of the first entry in the result for that date.
    json Listing(double at) {
        clock = at;
        return Get("demo/matches?date=2026-12-23")["result"][0]["matches"];
    }
    // Scores are strings in the documents, so they are converted before adding; stoi throws on
    // text that doesn't start with a number.
    static int Score(const json& match) {
        return std::stoi(match["team_a"]["score"].get<std::string>()) +
               std::stoi(match["team_b"]["score"].get<std::string>());
    }

    // Atomic because the test writes it while the server, which answers requests in the same
    // process, may read it from another thread.
    std::atomic<double> clock{0};
    // Declared after the clock, so it is destroyed first and can't call the clock function once
    // the clock is gone.
    std::unique_ptr<SampleBackend> backend;
};

int Number(const json& value) {
    return std::stoi(value.get<std::string>());
}

TEST_F(LiveDemo, ARunningMatchScoresAtEveryRefresh) {
    // The statistics screen asks again every 30 seconds while a match runs.
    for (const char* id : {"1005", "1006", "1007", "1008", "1009", "1010", "1011"}) {
        SCOPED_TRACE(id);
        json last = Match(id, 0);
        ASSERT_EQ(last["match_status"], "Running");
        int refreshes = 0;
        // The condition itself moves the clock and asks for the match, so the loop ends at the
        // first refresh that finds it no longer running. That last document is not compared, as a
        // match may end soon after the previous refresh.
        for (double at = 30; Match(id, at)["match_status"] == "Running"; at += 30) {
            const json now = Match(id, at);
            EXPECT_GT(Score(now), Score(last)) << "at " << at;
            EXPECT_GE(Number(now["team_a"]["score"]), Number(last["team_a"]["score"]));
            EXPECT_GE(Number(now["team_b"]["score"]), Number(last["team_b"]["score"]));
            last = now;
            ++refreshes;
        }
        // Match 1005 is the tightest case: 45 minutes in at the start, it is at 50:00 after 30
        // seconds and 55:00 after 60, which makes two refreshes before its end at 60:00.
        EXPECT_GE(refreshes, 2);
    }
    // The match that kicked off last plays on for many refreshes.
    EXPECT_EQ(Match("1011", 3 * 30)["match_status"], "Running");
    // At 90 seconds this match is only 15 minutes old, as it kicked off when the day's clock
    // started.
    EXPECT_LT(Score(Match("1011", 30)), Score(Match("1011", 2 * 30)));
    EXPECT_LT(Score(Match("1011", 2 * 30)), Score(Match("1011", 3 * 30)));
}

TEST_F(LiveDemo, EveryServedDocumentKeepsTheRulesAndItsTotals) {
    std::map<std::string, json> before;  // each player's values in the last document, by key
    std::set<std::string> redCarded;
    // Steps of 20 seconds are 200 seconds of play. The last, 1200, is 3 hours 20 minutes after
    // 18:45, so 22:05.
    for (double at = 0; at <= 1200; at += 20) {
        SCOPED_TRACE("at " + std::to_string(at));
        const json listing = Listing(at);
        for (const json& entry : listing) {
            const std::string id = entry["match_id"];
            // Asks at the same clock value as the listing, without which a goal between the two
            // requests could make their totals differ.
            const json match = Match(id, at);
            SCOPED_TRACE(id);
            EXPECT_EQ(entry["match_status"], match["match_status"]);
            for (const char* side : {"team_a", "team_b"}) {
                const json& team = match[side];
                // The listing shows the same totals as the details.
                for (const char* key :
                     {"score", "no_of_total_shots", "no_of_7m_total_shots", "no_of_yellow_cards",
                      "no_of_2mins_elimimnations", "no_of_red_cards", "no_of_exclusions"}) {
                    EXPECT_EQ(entry[side][key], team[key]) << side << " " << key;
                }
                int goals = 0, shots = 0, yellow = 0, twoMin = 0, red = 0, exclusions = 0;
                for (const json& p : team["players_statistics"]) {
                    const int g = Number(p["score"]), s = Number(p["total_shots"]);
                    const int y = Number(p["no_of_yellow_cards"]);
                    // The player's key is spelled differently from the team's key read further
                    // down, and each must be used as the documents have it.
                    const int m = Number(p["no_of_2mins_eliminations"]);
                    const int r = Number(p["no_of_red_cards"]);
                    goals += g, shots += s, yellow += y, twoMin += m, red += r;
                    exclusions += Number(p["no_of_exclusions"]);
                    EXPECT_LE(g, s);
                    EXPECT_LE(y, 1);
                    EXPECT_LE(m, 3);
                    EXPECT_LE(r, 1);
                    if (m == 3) {
                        EXPECT_EQ(r, 1);
                    }
                    // Player numbers repeat between teams and matches, so the key joins all three:
                    // number 7 of team_a in match 1005 becomes 1005team_a7.
                    const std::string key = id + side + p["player_number"].get<std::string>();
                    if (redCarded.count(key)) {
                        // The entire JSON object must be equal, so a field this test doesn't
                        // otherwise read can't change either.
                        EXPECT_EQ(p, before[key]) << "a red-carded player did something";
                    }
                    if (before.count(key)) {
                        EXPECT_GE(g, Number(before[key]["score"]));
                        EXPECT_GE(s, Number(before[key]["total_shots"]));
                    }
                    if (r == 1) {
                        // Recorded after the check above, so the document that first shows the
                        // card is still free to differ from the one before. The comparison starts
                        // with the next document.
                        redCarded.insert(key);
                    }
                    before[key] = p;
                }
                EXPECT_EQ(Number(team["score"]), goals);
                EXPECT_EQ(Number(team["no_of_total_shots"]), shots);
                // Only an upper bound, because the seven-metre shots are not summed per player
                // here; the other totals must equal the players' sums.
                EXPECT_LE(Number(team["no_of_7m_total_shots"]), shots);
                EXPECT_EQ(Number(team["no_of_yellow_cards"]), yellow);
                EXPECT_LE(yellow, 3);
                EXPECT_EQ(Number(team["no_of_2mins_elimimnations"]), twoMin);
                EXPECT_EQ(Number(team["no_of_red_cards"]), red);
                EXPECT_EQ(Number(team["no_of_exclusions"]), exclusions);
            }
        }
    }
    // By then the day's clock is past 22:00, the end of its last match (21:00): the whole day
    // is over.
    for (const json& entry : Listing(1200)) {
        EXPECT_EQ(entry["match_status"], "Finished") << entry["match_id"];
        EXPECT_EQ(entry["match_period"], "Full Time");
    }
}

TEST_F(LiveDemo, MatchesStartAndFinishByTheClock) {
    // The day's clock starts at 18:45, the latest kick-off of a running match.
    struct Case {
        std::string id;
        double at;  // seconds of the server's clock
        std::string status, period;
    };
    // Multiply the clock by 10 and add it to 18:45 to follow a row: 89 seconds are 890, or 14:50,
    // which puts an 18:00 kick-off at 59:50. The second half follows the first without a break, so
    // a match at 30:10 is already in it.
    const Case cases[] = {
        {"1011", 0, "Running", "1st Half"},     // 18:45 kick-off
        {"1005", 0, "Running", "2nd Half"},     // 18:00: 45 minutes in
        {"1005", 89, "Running", "2nd Half"},    // 59:50
        {"1005", 91, "Finished", "Full Time"},  // 60:10
        {"1009", 89, "Running", "1st Half"},    // 18:30: 29:50
        {"1009", 91, "Running", "2nd Half"},    // 30:10
        {"1012", 629, "Not started", ""},       // 20:29:50
        {"1012", 631, "Running", "1st Half"},   // 20:30:10
        {"1001", 0, "Finished", "Full Time"},   // finished before the start: as stored
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id + " at " + std::to_string(c.at));
        const json match = Match(c.id, c.at);
        EXPECT_EQ(match["match_status"], c.status);
        EXPECT_EQ(match["match_period"], c.period);
        const bool finished = c.status == "Finished";
        EXPECT_EQ(match["is_players_voting_active"], finished);
        // A winner is named only when the match is over and the scores differ. A draw, or a match
        // still to be played or running, must leave the field empty.
        EXPECT_EQ(match["team_winner"] != "",
                  finished && Number(match["team_a"]["score"]) != Number(match["team_b"]["score"]));
        if (c.status == "Not started") {
            EXPECT_EQ(Score(match), 0);
        }
    }
    // The final score is the one of the match's last second, and stays.
    EXPECT_EQ(Score(Match("1005", 91)), Score(Match("1005", 500)));
    // At least, not more than: the 20 seconds of match time between the two moments need not
    // contain a goal.
    EXPECT_GE(Score(Match("1005", 91)), Score(Match("1005", 89)));
    // A match that finished before the server started is served exactly as stored.
    std::string storedText =
        sbtest::ReadFile(SampleBackendOptions::DefaultDataDir() / "demo/matches/1001.json");
    // Replaces all 8 characters of each placeholder. The loop ends because the address put in
    // doesn't contain the placeholder again.
    for (std::size_t p; (p = storedText.find("{{base}}")) != std::string::npos;) {
        storedText.replace(p, 8, backend->BaseUrl());
    }
    const json stored = json::parse(storedText);
    // The clock is at 300 here, so a stored result must also stay untouched while the day moves
    // on.
    EXPECT_EQ(Match("1001", 300)["team_a"], stored["result"]["team_a"]);
}

TEST_F(LiveDemo, TheSameClockGivesTheSameDocuments) {
    SampleBackend::Options options;
    options.liveSpeed = kSpeed;
    // Both servers read the fixture's one clock, so storing a value moves them together. Nothing
    // but the clock and the data may then influence a document.
    options.liveClock = [this] { return clock.load(); };
    SampleBackend twin(options);
    ASSERT_TRUE(twin.Start());
    for (double at : {0.0, 45.0, 333.0, 700.0}) {
        clock = at;
        for (const std::string path : {"demo/matches?date=2026-12-23", "demo/matches/1007"}) {
            SCOPED_TRACE(path + " at " + std::to_string(at));
            std::string mine = sbtest::CurlGet(backend->BaseUrl() + path).body;
            std::string theirs = sbtest::CurlGet(twin.BaseUrl() + path).body;
            // Only the servers' own addresses differ.
            for (std::size_t p; (p = mine.find(backend->BaseUrl())) != std::string::npos;) {
                mine.replace(p, backend->BaseUrl().size(), "BASE/");
            }
            for (std::size_t p; (p = theirs.find(twin.BaseUrl())) != std::string::npos;) {
                theirs.replace(p, twin.BaseUrl().size(), "BASE/");
            }
            EXPECT_EQ(mine, theirs);
        }
    }
}

TEST(LiveSpeed, WithoutOneTheDocumentsAreServedAsStored) {
    // Default options set no live speed, so even matches stored as running or not started stay as
    // they are in the files.
    SampleBackend backend;
    ASSERT_TRUE(backend.Start());
    for (const std::string file :
         {"demo/listing.json", "demo/matches/1005.json", "demo/matches/1012.json"}) {
        SCOPED_TRACE(file);
        std::string stored = sbtest::ReadFile(SampleBackendOptions::DefaultDataDir() / file);
        for (std::size_t p; (p = stored.find("{{base}}")) != std::string::npos;) {
            stored.replace(p, 8, backend.BaseUrl());
        }
        // The listing is requested by date, not by file name. For a match, the 13 characters of
        // demo/matches/ are skipped and the next four taken, so demo/matches/1005.json gives 1005.
        const std::string path = file == "demo/listing.json" ? "demo/matches?date=2026-12-23"
                                                             : "demo/matches/" + file.substr(13, 4);
        // Compares the text itself, not parsed JSON, so a change in spacing or key order would
        // fail too.
        EXPECT_EQ(sbtest::CurlGet(backend.BaseUrl() + path).body, stored);
    }
}

}  // namespace
