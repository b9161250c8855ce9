/*
 * Feeds JSON texts to the match details reader and the match listing reader and checks the records
 * that come back, then checks how a record's date text becomes a time. A text that cannot be read,
 * or whose root is not an object, yields a null root, while a readable one yields a root whose
 * absent or mistyped values are left at their defaults. Parsing does not touch the converted date:
 * ConvertMatchDate is a second step, run on a match once its date text is in place. The conversion
 * tests depend on a fixed local time zone, which their fixture sets first.
 */
#include "matchdata/KLOStatsData.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/engine/Log.h"
#include "support/FreshRunContext.h"

namespace {

using namespace KLOStatsData;

// A details response as the backend sends it, every value distinct so that a field read from the
// wrong key shows up, with keys the records do not know sprinkled at every level.
constexpr const char* kDetails = R"({
  "status": 200,
  "result": {
    "match_id": "4711",
    "match_media_album_id": "album-88",
    "live_streaming_url": "https://stream.example/4711",
    "number": "M12",
    "match_date": "05/03/2024 14:07:09",
    "local_time": "14:07",
    "gmt_time": "17:07",
    "match_status": "Finished",
    "match_status_key": "finished",
    "round_name": "Quarter-final",
    "group_name": "Group B",
    "match_period": "2nd half",
    "venue_name": "Ginasio do Ibirapuera",
    "city": "Sao Paulo",
    "is_players_voting_active": true,
    "referees_names": ["Ana Souza", "Bruno Lima"],
    "sponsor": {"name": "ignored", "logo": "https://x.example/logo.png"},
    "team_a": {
      "team_name": "Brasil",
      "rounded_flag": "https://cdn.example/br-round.png",
      "background_flag": "https://cdn.example/br-bg.png",
      "score": "31",
      "no_of_yellow_cards": "3",
      "no_of_2mins_elimimnations": "4",
      "no_of_red_cards": "1",
      "no_of_exclusions": "2",
      "no_of_7m_total_shots": "6",
      "no_of_total_shots": "52",
      "coach": "ignored",
      "players_statistics": [
        {
          "player_name": "Carlos Dias",
          "player_number": "7",
          "no_of_yellow_cards": "1",
          "no_of_2mins_eliminations": "2",
          "no_of_red_cards": "0",
          "no_of_exclusions": "5",
          "all_shots_percentage": "66.67",
          "score": "8",
          "total_shots": "12",
          "player_img_hq": "https://cdn.example/p/7.jpg",
          "position": "Left back",
          "nickname": "ignored"
        },
        {
          "player_name": "Davi Rocha",
          "player_number": "1",
          "position": "Goalkeeper"
        }
      ]
    },
    "team_b": {
      "team_name": "Argentina",
      "rounded_flag": "https://cdn.example/ar-round.png",
      "background_flag": "https://cdn.example/ar-bg.png",
      "score": "29",
      "no_of_yellow_cards": "5",
      "no_of_2mins_elimimnations": "3",
      "no_of_red_cards": "0",
      "no_of_exclusions": "1",
      "no_of_7m_total_shots": "4",
      "no_of_total_shots": "47",
      "players_statistics": []
    },
    "team_winner": "Brasil"
  },
  "message": "Match details",
  "trace_id": "ignored"
})";

TEST(MatchStatsRoot, ReadsAFullDetailsResponse) {
    const auto root = MatchStatsRoot::CreateFromJSON(kDetails);
    // ASSERT stops the test here, because the lines below dereference the pointer; EXPECT would
    // carry on into a null access. The same split between ASSERT and EXPECT is used throughout for
    // pointers and for sizes that are indexed afterwards.
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->status, 200);
    EXPECT_EQ(root->message, "Match details");
    ASSERT_NE(root->result, nullptr);

    const MatchStats& m = *root->result;
    EXPECT_EQ(m.match_id, "4711");
    EXPECT_EQ(m.match_media_album_id, "album-88");
    EXPECT_EQ(m.live_streaming_url, "https://stream.example/4711");
    EXPECT_EQ(m.number, "M12");
    EXPECT_EQ(m.match_date, "05/03/2024 14:07:09");
    // Parsing copies only the text into match_date. cvtdate stays unset until ConvertMatchDate is
    // called on the record.
    EXPECT_FALSE(m.cvtdate) << "the date is parsed by the caller";
    EXPECT_EQ(m.local_time, "14:07");
    EXPECT_EQ(m.gmt_time, "17:07");
    EXPECT_EQ(m.match_status, "Finished");
    EXPECT_EQ(m.match_status_key, "finished");
    EXPECT_EQ(m.round_name, "Quarter-final");
    EXPECT_EQ(m.group_name, "Group B");
    EXPECT_EQ(m.match_period, "2nd half");
    EXPECT_EQ(m.venue_name, "Ginasio do Ibirapuera");
    EXPECT_EQ(m.city, "Sao Paulo");
    EXPECT_TRUE(m.is_players_voting_active);
    EXPECT_EQ(m.referees_names, (std::vector<std::string>{"Ana Souza", "Bruno Lima"}));
    EXPECT_EQ(m.team_winner, "Brasil");

    const TeamStats& a = m.team_a;
    EXPECT_EQ(a.team_name, "Brasil");
    EXPECT_EQ(a.rounded_flag, "https://cdn.example/br-round.png");
    EXPECT_EQ(a.background_flag, "https://cdn.example/br-bg.png");
    EXPECT_EQ(a.score, "31");
    EXPECT_EQ(a.no_of_yellow_cards, "3");
    EXPECT_EQ(a.no_of_2mins_elimimnations, "4");
    EXPECT_EQ(a.no_of_red_cards, "1");
    EXPECT_EQ(a.no_of_exclusions, "2");
    EXPECT_EQ(a.no_of_7m_total_shots, "6");
    EXPECT_EQ(a.no_of_total_shots, "52");
    // The texture pointers are not filled from JSON. After parsing only the flag URLs are known,
    // so code that uses a texture must expect null here.
    EXPECT_EQ(a.flagtex, nullptr);
    EXPECT_EQ(a.bgflagtex, nullptr);
    ASSERT_EQ(a.players_statistics.size(), 2u);

    // The list holds pointers to player records, in the order of the array in the text.
    const PlayerStats& p = *a.players_statistics[0];
    EXPECT_EQ(p.player_name, "Carlos Dias");
    EXPECT_EQ(p.player_number, "7");
    EXPECT_EQ(p.no_of_yellow_cards, "1");
    EXPECT_EQ(p.no_of_2mins_eliminations, "2");
    // A count of zero arrives as the text "0", which stays distinct from the empty string of an
    // absent key, as the goalkeeper's fields show below.
    EXPECT_EQ(p.no_of_red_cards, "0");
    EXPECT_EQ(p.no_of_exclusions, "5");
    EXPECT_EQ(p.all_shots_percentage, "66.67");
    EXPECT_EQ(p.score, "8");
    EXPECT_EQ(p.total_shots, "12");
    EXPECT_EQ(p.player_img_hq, "https://cdn.example/p/7.jpg");
    EXPECT_EQ(p.position, "Left back");
    EXPECT_EQ(p.player_texture, nullptr);

    // A player with only some keys: the others stay empty, no substitute value.
    const PlayerStats& keeper = *a.players_statistics[1];
    EXPECT_EQ(keeper.player_name, "Davi Rocha");
    EXPECT_EQ(keeper.position, "Goalkeeper");
    EXPECT_EQ(keeper.score, "");
    EXPECT_EQ(keeper.all_shots_percentage, "");

    const TeamStats& b = m.team_b;
    EXPECT_EQ(b.team_name, "Argentina");
    EXPECT_EQ(b.rounded_flag, "https://cdn.example/ar-round.png");
    EXPECT_EQ(b.background_flag, "https://cdn.example/ar-bg.png");
    EXPECT_EQ(b.score, "29");
    EXPECT_EQ(b.no_of_yellow_cards, "5");
    EXPECT_EQ(b.no_of_2mins_elimimnations, "3");
    EXPECT_EQ(b.no_of_red_cards, "0");
    EXPECT_EQ(b.no_of_exclusions, "1");
    EXPECT_EQ(b.no_of_7m_total_shots, "4");
    EXPECT_EQ(b.no_of_total_shots, "47");
    // An empty array gives an empty list. It also shows that team A's two players do not end up in
    // team B.
    EXPECT_TRUE(b.players_statistics.empty());
}

// The team key spells the word "elimimnations" and the player key "eliminations". Both spellings
// are part of the data format, so making them uniform in the reader would silently empty one of
// the two fields.
TEST(MatchStatsRoot, EachRecordReadsOnlyItsOwnTwoMinuteKey) {
    const auto root = MatchStatsRoot::CreateFromJSON(R"({"result": {
        "team_a": {
            "no_of_2mins_eliminations": "player key on a team",
            "no_of_2mins_elimimnations": "team",
            "players_statistics": [{
                "no_of_2mins_elimimnations": "team key on a player",
                "no_of_2mins_eliminations": "player"
            }]
        },
        "team_b": {
            "no_of_2mins_eliminations": "only the player key",
            "players_statistics": [{"no_of_2mins_elimimnations": "only the team key"}]
        }
    }})");
    ASSERT_NE(root, nullptr);
    ASSERT_NE(root->result, nullptr);
    const MatchStats& m = *root->result;
    EXPECT_EQ(m.team_a.no_of_2mins_elimimnations, "team");
    EXPECT_EQ(m.team_a.players_statistics.at(0)->no_of_2mins_eliminations, "player");
    // Team B carries only the spelling that players use, and its player only the one that teams
    // use. Both fields stay empty, so neither record falls back to the other's key.
    EXPECT_EQ(m.team_b.no_of_2mins_elimimnations, "");
    EXPECT_EQ(m.team_b.players_statistics.at(0)->no_of_2mins_eliminations, "");
}

TEST(MatchStatsRoot, AbsentOrMistypedValuesStayEmpty) {
    const auto root = MatchStatsRoot::CreateFromJSON(R"({
        "status": "200",
        "result": {
            "match_id": 4711,
            "is_players_voting_active": "true",
            "referees_names": ["Ana", 3, null, "Bia"],
            "team_a": {"team_name": "Brasil", "score": 31, "players_statistics": [null, 5,
                       {"player_name": "Caio"}]},
            "team_b": "Argentina"
        }
    })");
    ASSERT_NE(root, nullptr);
    // The status was sent as the text "200". It is not converted, and the field keeps 0, the same
    // value an absent status gives.
    EXPECT_EQ(root->status, 0);
    EXPECT_EQ(root->message, "");
    ASSERT_NE(root->result, nullptr);
    const MatchStats& m = *root->result;
    EXPECT_EQ(m.match_id, "") << "numbers are not turned into text";
    EXPECT_FALSE(m.is_players_voting_active);
    // Elements that are not strings are dropped rather than replaced by empty entries: four
    // elements, with 3 and null among them, leave two names.
    EXPECT_EQ(m.referees_names, (std::vector<std::string>{"Ana", "Bia"}));
    EXPECT_EQ(m.team_a.team_name, "Brasil");
    EXPECT_EQ(m.team_a.score, "");
    // The null and the 5 are skipped, so Caio, third in the JSON array, is at index 0. An index in
    // this list therefore need not match the position in the response, and the list has no null
    // entry for them.
    ASSERT_EQ(m.team_a.players_statistics.size(), 1u);
    EXPECT_EQ(m.team_a.players_statistics[0]->player_name, "Caio");
    // A string where the team object should be leaves a default team with empty fields, and the
    // rest of the match is still read.
    EXPECT_EQ(m.team_b.team_name, "");
    EXPECT_EQ(m.match_date, "");
}

TEST(MatchStatsRoot, ResponseWithoutAMatchHasNoResult) {
    // Four ways to have no match: the key absent, null, an array and a string. In each the root
    // survives with its status, so a caller can still tell a 404 from an unreadable document, but
    // it must check result before using it.
    for (const char* json :
         {R"({"status": 404, "message": "Not found"})", R"({"status": 404, "result": null})",
          R"({"status": 404, "result": []})", R"({"status": 404, "result": "none"})"}) {
        SCOPED_TRACE(json);
        const auto root = MatchStatsRoot::CreateFromJSON(json);
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->status, 404);
        EXPECT_EQ(root->result, nullptr);
    }
}

TEST(CreateFromJSON, InvalidTextGivesNoRecord) {
    // Well-formed JSON, nested 500 arrays deep. An array under result is otherwise accepted by
    // both readers, so what gets this text refused is its depth.
    const std::string deep = std::string(500, '[') + std::string(500, ']');
    // Besides the deep text, the inputs are empty, not JSON, cut off or missing a value, or valid
    // JSON whose root is an array or null. The last one is the full details response cut after 900
    // characters, which shows that a partial download gives no half-filled record.
    for (const std::string& json :
         {std::string(), std::string("not json"), std::string("{\"status\": 200,"),
          std::string("{\"status\": 200, \"result\": }"), std::string(R"([{"status": 200}])"),
          std::string("null"), "{\"result\": " + deep + "}",
          std::string(kDetails).substr(0, 900)}) {
        // Shortened because the nested text runs to over a thousand characters. substr(0, 60) is
        // valid for the empty string too, since position 0 equals its size.
        SCOPED_TRACE(json.substr(0, 60));
        EXPECT_EQ(MatchStatsRoot::CreateFromJSON(json), nullptr);
        EXPECT_EQ(MatchListingRoot::CreateFromJSON(json), nullptr);
    }
}

// A listing of a million empty matches is some 3 MB of text but would take over a gigabyte as
// records: it is refused, and the log says why, as it does for any document that cannot be read.
TEST(CreateFromJSON, TheReasonOfAnUnreadableDocumentIsLogged) {
    std::string million = R"({"status": 200, "result": [{"date": "2024-03-05", "matches": [)";
    for (int i = 0; i < 1'000'000; ++i) {
        // Only the first element goes without a leading comma, as JSON allows none at the start or
        // end of an array.
        million += i == 0 ? "{}" : ",{}";
    }
    million += "]}]}";
    struct Case {
        std::string json;
        std::string listingLine;
        // Left empty when the case is for the listing reader alone, as with the million matches;
        // the loop then skips the details reader.
        std::string detailsLine;
    };
    // The limit in the first message is 64 MiB, 64 * 1024 * 1024 = 67108864. Spread over a million
    // matches that is about 67 bytes each, far less than a record with so many strings needs. The
    // two "invalid JSON" lines end at the colon, leaving the parser's own wording out of the
    // expectation.
    const Case cases[] = {
        {million,
         "the listing document could not be read: JSON records would take more than 67108864 bytes",
         ""},
        {"not json", "the listing document could not be read: invalid JSON: ",
         "the details document could not be read: invalid JSON: "},
        {"[]", "the listing document could not be read: JSON root is not an object",
         "the details document could not be read: JSON root is not an object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.listingLine);
        // Without this, a line logged by an earlier case could satisfy the check. No second clear
        // is needed before the details reader, because its messages name a different document.
        Log::Clear();
        EXPECT_EQ(MatchListingRoot::CreateFromJSON(c.json), nullptr);
        EXPECT_TRUE(Log::Contains(c.listingLine));
        if (!c.detailsLine.empty()) {
            EXPECT_EQ(MatchStatsRoot::CreateFromJSON(c.json), nullptr);
            EXPECT_TRUE(Log::Contains(c.detailsLine));
        }
    }
}

// A statistic sent as a number beyond 64 bits does not cost the document: that field stays
// absent (statistics are texts) and everything else is read.
TEST(CreateFromJSON, AHugeNumberCostsOnlyItsField) {
    // The status is 2^64, one more than an unsigned 64-bit integer can hold, and the score is
    // 2^128. Both are valid JSON numbers.
    const auto root = MatchStatsRoot::CreateFromJSON(
        R"({"status": 18446744073709551616, "message": "ok", "result": {"match_id": "7",
            "team_a": {"team_name": "France", "score": 340282366920938463463374607431768211456,
                       "no_of_red_cards": "1"}}})");
    ASSERT_NE(root, nullptr);
    // The status does not fit and falls back to 0; it is neither wrapped nor clamped.
    EXPECT_EQ(root->status, 0);
    EXPECT_EQ(root->message, "ok");
    ASSERT_NE(root->result, nullptr);
    EXPECT_EQ(root->result->match_id, "7");
    EXPECT_EQ(root->result->team_a.team_name, "France");
    EXPECT_EQ(root->result->team_a.score, "");
    EXPECT_EQ(root->result->team_a.no_of_red_cards, "1");
}

TEST(MatchListingRoot, ReadsTheDaysMatchesInOrder) {
    const auto root = MatchListingRoot::CreateFromJSON(R"({
        "status": 200,
        "message": "Matches list",
        "result": [
            {"date": "2024-03-05", "matches": [
                {"match_id": "1", "match_status": "Finished", "match_date": "05/03/2024 10:00",
                 "team_a": {"team_name": "Brasil"}, "team_b": {"team_name": "Chile"}},
                {"match_id": "2", "match_status": "Running"},
                {"match_id": "3", "match_status": "Not started", "extra": [1, 2]}
            ]},
            {"date": "2024-03-06", "matches": []}
        ]
    })");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->status, 200);
    EXPECT_EQ(root->message, "Matches list");
    ASSERT_EQ(root->result.size(), 2u);
    EXPECT_EQ(root->result[0].date, "2024-03-05");
    EXPECT_EQ(root->result[1].date, "2024-03-06");
    EXPECT_TRUE(root->result[1].matches.empty());

    const auto& matches = root->result[0].matches;
    ASSERT_EQ(matches.size(), 3u);
    EXPECT_EQ(matches[0]->match_id, "1");
    EXPECT_EQ(matches[0]->match_status, "Finished");
    EXPECT_EQ(matches[0]->team_a.team_name, "Brasil");
    EXPECT_EQ(matches[0]->team_b.team_name, "Chile");
    EXPECT_EQ(matches[1]->match_id, "2");
    EXPECT_EQ(matches[1]->match_status, "Running");
    // The second match has no team keys. Teams are held by value, so they can be read without a
    // null check and simply have empty fields.
    EXPECT_EQ(matches[1]->team_a.team_name, "");
    EXPECT_EQ(matches[2]->match_status, "Not started");
}

TEST(MatchListingRoot, DayWithoutMatches) {
    // Unlike the details root, whose result is a pointer, the listing's result is a list: an empty
    // array and an absent key both give an empty one, and only status and message tell them apart.
    for (const char* json : {R"({"status": 200, "message": "No matches", "result": []})",
                             R"({"status": 500, "message": "Server error"})"}) {
        SCOPED_TRACE(json);
        const auto root = MatchListingRoot::CreateFromJSON(json);
        ASSERT_NE(root, nullptr);
        EXPECT_TRUE(root->result.empty());
    }
    // A day without a matches key is kept as an entry with an empty list, not dropped.
    const auto noList = MatchListingRoot::CreateFromJSON(R"({"result": [{"date": "2024-03-05"}]})");
    ASSERT_NE(noList, nullptr);
    ASSERT_EQ(noList->result.size(), 1u);
    EXPECT_TRUE(noList->result[0].matches.empty());
}

// Sets the local time zone before each test, so that ZonelessAs::Local gives the same result on
// any machine. If the zone cannot be set, the ASSERT in SetUp fails and the test body is not run.
class ConvertMatchDateTest : public ::testing::Test, public FreshRunContext {
protected:
    void SetUp() override { ASSERT_TRUE(SetTimeZone("America/Sao_Paulo")); }
};

TEST_F(ConvertMatchDateTest, ParsesDayFirstAndPlacesZonelessDatesAsAsked) {
    MatchStats match;
    match.match_date = "05/03/2024 14:07:09";
    // The day comes first: 05/03 is 5 March, not 3 May. The text names no zone, so the second
    // argument decides how its clock time is understood.
    ASSERT_TRUE(ConvertMatchDate(match, ZonelessAs::Utc));
    EXPECT_EQ(match.cvtdate, DateTime::FromUnixMillis(1709647629000));  // 2024-03-05T14:07:09Z
    ASSERT_TRUE(ConvertMatchDate(match, ZonelessAs::Local));
    // The second call replaces the first result. São Paulo is three hours behind UTC on that date,
    // so 14:07:09 there is 17:07:09Z, 10,800,000 ms more than the value above.
    EXPECT_EQ(match.cvtdate, DateTime::FromUnixMillis(1709658429000));  // 17:07:09Z
}

TEST_F(ConvertMatchDateTest, MissingDateStaysUnsetAndBadDateFails) {
    const auto root = MatchStatsRoot::CreateFromJSON(R"({"result": {"match_id": "9"}})");
    ASSERT_NE(root, nullptr);
    ASSERT_NE(root->result, nullptr);
    // A missing date counts as success, so true does not mean that cvtdate is set. Callers have to
    // test cvtdate itself before using it.
    EXPECT_TRUE(ConvertMatchDate(*root->result, ZonelessAs::Utc));
    EXPECT_FALSE(root->result->cvtdate);
    EXPECT_EQ(root->result->match_id, "9");

    // Day and month out of range, a valid date followed by extra characters, and no date at all.
    // The second shows that the whole text must match, not just its beginning.
    for (const char* text : {"32/13/2024", "05/03/2024 14:07:09xyz", "hello"}) {
        SCOPED_TRACE(text);
        // A new record for each text, so that an unset cvtdate is the outcome of this call alone.
        MatchStats match;
        match.match_date = text;
        EXPECT_FALSE(ConvertMatchDate(match, ZonelessAs::Utc));
        EXPECT_FALSE(match.cvtdate);
    }
}

}  // namespace
