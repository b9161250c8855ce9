// The shipped demo data: every document parses and has the backend's exact shape, the demo day
// has what the app's screens need, every picture a document names is served and decodes, and
// the colours that the data README promises are where it says.
#include <curl/curl.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <map>
#include <regex>
#include <set>

#include "SampleBackend.h"
#include "TestSupport.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Root of the demo data, set at compile time. The helpers below take paths relative to it.
const fs::path kData = KLO_FIXTURE_DIR;

// A document that does not parse throws here and so fails the calling test.
json Load(const fs::path& relative) {
    return json::parse(sbtest::ReadFile(kData / relative));
}

// Returns a sorted set, so comparing the keys ignores their order in the document but catches
// missing and additional ones alike.
std::set<std::string> Keys(const json& object) {
    std::set<std::string> keys;
    for (const auto& [key, value] : object.items()) {
        keys.insert(key);
    }
    return keys;
}

const std::set<std::string> kMatchKeys = {"match_id",
                                          "match_media_album_id",
                                          "live_streaming_url",
                                          "number",
                                          "match_date",
                                          "local_time",
                                          "gmt_time",
                                          "match_status",
                                          "match_status_key",
                                          "round_name",
                                          "group_name",
                                          "match_period",
                                          "venue_name",
                                          "city",
                                          "is_players_voting_active",
                                          "referees_names",
                                          "team_a",
                                          "team_b",
                                          "team_winner"};
// The team key no_of_2mins_elimimnations and the player key no_of_2mins_eliminations are spelled
// differently. Keys are compared exactly, so each spelling must stay the same as in the documents.
// In a listing, teams have these keys without players_statistics.
const std::set<std::string> kTeamKeys = {"team_name",
                                         "rounded_flag",
                                         "background_flag",
                                         "score",
                                         "no_of_yellow_cards",
                                         "no_of_2mins_elimimnations",
                                         "no_of_red_cards",
                                         "no_of_exclusions",
                                         "no_of_7m_total_shots",
                                         "no_of_total_shots",
                                         "players_statistics"};
const std::set<std::string> kPlayerKeys = {"player_name",
                                           "player_number",
                                           "no_of_yellow_cards",
                                           "no_of_2mins_eliminations",
                                           "no_of_red_cards",
                                           "no_of_exclusions",
                                           "all_shots_percentage",
                                           "score",
                                           "total_shots",
                                           "player_img_hq",
                                           "position"};

// The documents hold their numbers as strings. A value that is not a string, or does not start
// with a number, throws; text after the digits is ignored, so "12%" would give 12.
int Number(const json& text) {
    return std::stoi(text.get<std::string>());
}

// Checks one details match: exact keys, value types, and team totals that add up.
void ExpectWellFormedMatch(const json& match) {
    EXPECT_EQ(Keys(match), kMatchKeys);
    // A string is the default: a key added to kMatchKeys with another type needs its own branch
    // here. The two teams are objects and are checked further down.
    for (const auto& [key, value] : match.items()) {
        if (key == "is_players_voting_active") {
            EXPECT_TRUE(value.is_boolean());
        } else if (key == "referees_names") {
            ASSERT_TRUE(value.is_array());
            for (const json& name : value) {
                EXPECT_TRUE(name.is_string());
            }
        } else if (key != "team_a" && key != "team_b") {
            EXPECT_TRUE(value.is_string()) << key;
        }
    }
    // The pattern must match the whole string, as "23/12/2026 18:00:00" does. It checks the layout
    // only, so a month of 99 would pass.
    EXPECT_TRUE(std::regex_match(match["match_date"].get<std::string>(),
                                 std::regex(R"(\d\d/\d\d/\d{4} \d\d:\d\d:\d\d)")))
        << match["match_date"];
    for (const char* side : {"team_a", "team_b"}) {
        SCOPED_TRACE(side);
        const json& team = match[side];
        EXPECT_EQ(Keys(team), kTeamKeys);
        // Declared inside the loop so that each side starts from zero; the first += on a key
        // creates its entry as 0. A team without players must therefore have totals of 0.
        std::map<std::string, int> sums;
        for (const json& player : team["players_statistics"]) {
            EXPECT_EQ(Keys(player), kPlayerKeys);
            for (const auto& [key, value] : player.items()) {
                // Must come before the sums, because Number throws on a value that is not a
                // string. The assertion ends only this function, and the calling test goes on.
                ASSERT_TRUE(value.is_string()) << key;
            }
            EXPECT_LE(Number(player["score"]), Number(player["total_shots"]));
            EXPECT_TRUE(std::regex_match(player["all_shots_percentage"].get<std::string>(),
                                         std::regex(R"(\d{1,3}%)")));
            for (const char* key :
                 {"score", "total_shots", "no_of_yellow_cards", "no_of_2mins_eliminations",
                  "no_of_red_cards", "no_of_exclusions"}) {
                sums[key] += Number(player[key]);
            }
        }
        EXPECT_EQ(Number(team["score"]), sums["score"]);
        EXPECT_EQ(Number(team["no_of_total_shots"]), sums["total_shots"]);
        EXPECT_EQ(Number(team["no_of_yellow_cards"]), sums["no_of_yellow_cards"]);
        // The two spellings meet here: the team's total on the left, the sum over its players on
        // the right.
        EXPECT_EQ(Number(team["no_of_2mins_elimimnations"]), sums["no_of_2mins_eliminations"]);
        EXPECT_EQ(Number(team["no_of_red_cards"]), sums["no_of_red_cards"]);
        EXPECT_EQ(Number(team["no_of_exclusions"]), sums["no_of_exclusions"]);
        // Players have no count of 7 m shots, so there is no sum to compare with; the team's
        // number can only be held against all its shots.
        EXPECT_LE(Number(team["no_of_7m_total_shots"]), sums["total_shots"]);
    }
}

// Directory iteration has no fixed order, so the paths are sorted. That keeps test output stable
// and also settles which document PictureUrls names for a picture that several of them use.
std::vector<fs::path> JsonFiles() {
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(kData)) {
        if (entry.path().extension() == ".json") {
            files.push_back(fs::relative(entry.path(), kData));
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

TEST(DemoData, EveryDocumentParses) {
    const std::vector<fs::path> files = JsonFiles();
    // At least 21 files. Without this bound an empty or wrong data directory would let the loop
    // below pass with nothing checked.
    EXPECT_GE(files.size(), 3u + 13u + 2u + 3u);  // listings, details, filter documents
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.string());
        // accept reports bad syntax by its return value and does not throw, so the remaining files
        // are still checked after a failure.
        EXPECT_TRUE(json::accept(sbtest::ReadFile(kData / file)));
    }
}

TEST(DemoData, TheDemoDayHasWhatTheScreensNeed) {
    const json listing = Load("demo/listing.json");
    EXPECT_EQ(Keys(listing), (std::set<std::string>{"status", "message", "result"}));
    ASSERT_EQ(listing["result"].size(), 1u);
    const json& matches = listing["result"][0]["matches"];
    std::map<std::string, int> byStatus;
    // Counts the teams with 13 players instead of 16, over all matches of the day.
    int short13 = 0;
    for (const json& listed : matches) {
        const std::string id = listed["match_id"].get<std::string>();
        SCOPED_TRACE(id);
        const std::string status = listed["match_status"].get<std::string>();
        ++byStatus[status];
        EXPECT_EQ(Keys(listed), kMatchKeys);
        for (const char* side : {"team_a", "team_b"}) {
            // A team in the listing has the same keys as one in the details, except for the player
            // list.
            std::set<std::string> teamKeys = kTeamKeys;
            teamKeys.erase("players_statistics");
            EXPECT_EQ(Keys(listed[side]), teamKeys);
        }

        // The id in the listing is also the file name of the details. The checks below hold the
        // two copies of id, status and first team name together, so an edit to one document needs
        // the same edit in the other.
        const json details = Load("demo/matches/" + id + ".json");
        EXPECT_EQ(Keys(details), (std::set<std::string>{"status", "result", "message"}));
        const json& match = details["result"];
        EXPECT_EQ(match["match_id"], id);
        EXPECT_EQ(match["match_status"], status);
        EXPECT_EQ(match["team_a"]["team_name"], listed["team_a"]["team_name"]);
        ExpectWellFormedMatch(match);
        for (const char* side : {"team_a", "team_b"}) {
            const std::size_t players = match[side]["players_statistics"].size();
            // A short team is allowed only once a match has started. In a match that is "Not
            // started" 13 players fall through to the else branch and fail the check for 16. The
            // total at the end demands exactly one short team, so adding a second one fails too.
            if (players == 13 && status != "Not started") {
                ++short13;
            } else {
                EXPECT_EQ(players, 16u) << side;
            }
        }
        if (status == "Not started") {
            EXPECT_EQ(match["team_a"]["score"], "0");
        }
    }
    EXPECT_GE(byStatus["Running"], 7);  // two pages of five
    EXPECT_GE(byStatus["Finished"], 4);
    EXPECT_GE(byStatus["Not started"], 2);
    EXPECT_EQ(short13, 1);
}

TEST(DemoData, OtherCompetitionsCoverDaysWithoutMatchesToShow) {
    const json empty = Load("empty/listing.json");
    // The day itself is present and only its list of matches is empty, which differs from a result
    // with no entry at all.
    ASSERT_EQ(empty["result"].size(), 1u);
    EXPECT_TRUE(empty["result"][0]["matches"].empty());
    const json upcoming = Load("upcoming/listing.json");
    // Needed so that the loop below has something to check; with an empty list it would pass
    // without a single comparison.
    ASSERT_FALSE(upcoming["result"][0]["matches"].empty());
    for (const json& listed : upcoming["result"][0]["matches"]) {
        EXPECT_EQ(listed["match_status"], "Not started");
        const json details =
            Load("upcoming/matches/" + listed["match_id"].get<std::string>() + ".json");
        ExpectWellFormedMatch(details["result"]);
    }
}

TEST(DemoData, FilterCategoriesHaveTheCatalogueShape) {
    // Shared by the three categories and by both kinds of id, so an icon id may not return as an
    // overlay id or in another category.
    std::set<std::string> ids;
    for (const std::string category : {"trophy", "t_shirts", "super_star"}) {
        SCOPED_TRACE(category);
        const json doc = Load("filters/" + category + ".json");
        EXPECT_TRUE(doc["status"].is_number());
        EXPECT_TRUE(doc["message"].is_string());
        // The result has a single key, and it repeats the category's name.
        EXPECT_EQ(Keys(doc["result"]), std::set<std::string>{category});
        const json& filters = doc["result"][category];
        EXPECT_GE(filters.size(), 3u);
        EXPECT_LE(filters.size(), 5u);
        for (const json& filter : filters) {
            EXPECT_EQ(Keys(filter), (std::set<std::string>{"icon", "overlay_image", "icon_id",
                                                           "overlay_image_id"}));
            for (const char* key : {"icon_id", "overlay_image_id"}) {
                const std::string id = filter[key].get<std::string>();
                EXPECT_TRUE(std::regex_match(id, std::regex("[A-Za-z0-9_]+"))) << id;
                EXPECT_TRUE(ids.insert(id).second) << "duplicate id " << id;
            }
        }
    }
}

// Every URL under a picture key anywhere in the shipped documents, with where it came from.
std::map<std::string, std::string> PictureUrls() {
    // Keyed by URL, so a picture that many documents name is fetched once. emplace keeps the first
    // entry, which means the file stored is the first in sorted order that names the picture.
    std::map<std::string, std::string> urls;
    // The function calls itself through the captured reference, which needs a named type; a lambda
    // declared with auto could not refer to itself here.
    std::function<void(const json&, const std::string&)> walk = [&](const json& j,
                                                                    const std::string& file) {
        if (j.is_object()) {
            for (const auto& [key, value] : j.items()) {
                // Any other value is walked further. Plain numbers, booleans and other strings
                // match neither branch of walk and end the descent.
                if (value.is_string() &&
                    (key == "rounded_flag" || key == "background_flag" || key == "player_img_hq" ||
                     key == "icon" || key == "overlay_image")) {
                    urls.emplace(value.get<std::string>(), file);
                } else {
                    walk(value, file);
                }
            }
        } else if (j.is_array()) {
            for (const json& item : j) {
                walk(item, file);
            }
        }
    };
    for (const fs::path& file : JsonFiles()) {
        walk(Load(file), file.string());
    }
    return urls;
}

// What a URL of one shape must deliver. The path is matched without the "{{base}}" marker, and the
// type is both the expected content type and the choice of decoder.
struct PictureKind {
    std::regex path;
    std::string type;
    int width, height;
    int probeX, probeY, probeAlpha;  // flags and icons have clear corners, overlays a clear middle
};

TEST(DemoData, EveryPictureUrlAnswersWithADecodableImage) {
    SampleBackend backend;
    std::string error;
    ASSERT_TRUE(backend.Start(&error)) << error;
    const PictureKind kinds[] = {
        {std::regex(R"(flags/[a-z]{3}_round\.png)"), "image/png", 128, 128, 0, 0, 0},
        {std::regex(R"(flags/[a-z]{3}_bg\.jpg)"), "image/jpeg", 512, 256, 0, 0, 255},
        {std::regex(R"(photos/[a-z]{3}_1\.png\?player=\d+)"), "image/png", 128, 160, 0, 0, 255},
        {std::regex(R"(photos/[a-z]{3}_2\.jpg\?player=\d+)"), "image/jpeg", 128, 160, 0, 0, 255},
        {std::regex(R"(filters/icons/\w+\.png)"), "image/png", 128, 128, 0, 0, 0},
        {std::regex(R"(filters/overlays/\w+\.png)"), "image/png", 540, 960, 270, 400, 0},
    };
    const auto urls = PictureUrls();
    // 26 teams with two flags and 16 player photos each make 52 + 416 = 468 URLs; the comparison
    // is strict, so the filter pictures have to add to that. Photo URLs differ by their player
    // number even where they share a file.
    EXPECT_GT(urls.size(), 26u * 2 + 26u * 16);
    for (const auto& [templated, file] : urls) {
        SCOPED_TRACE(file + ": " + templated);
        // rfind with position 0 looks only at the start of the string, so this is a test for a
        // prefix.
        ASSERT_EQ(templated.rfind("{{base}}", 0), 0u);
        // The marker "{{base}}" is 8 characters long. What remains, such as "flags/abc_round.png",
        // has no leading slash, so the base URL has to end with one.
        const std::string path = templated.substr(8);
        const PictureKind* kind = nullptr;
        // No two patterns match the same path, so the loop needs no break and the order of the
        // kinds does not matter. A new kind of picture needs its own entry, or the assertion below
        // fails.
        for (const PictureKind& k : kinds) {
            if (std::regex_match(path, k.path)) {
                kind = &k;
            }
        }
        ASSERT_NE(kind, nullptr) << "no known kind of picture";
        const sbtest::CurlResult r = sbtest::CurlGet(backend.BaseUrl() + path);
        ASSERT_EQ(r.code, CURLE_OK) << r.error;
        ASSERT_EQ(r.status, 200);
        ASSERT_EQ(r.contentType, kind->type);
        const auto image =
            kind->type == "image/png" ? sbtest::DecodePng(r.body) : sbtest::DecodeJpeg(r.body);
        ASSERT_TRUE(image) << "does not decode as " << kind->type;
        EXPECT_EQ(image->width, kind->width);
        EXPECT_EQ(image->height, kind->height);
        EXPECT_EQ(image->A(kind->probeX, kind->probeY), kind->probeAlpha);
    }
}

// README table rows "| a | b | ... |" under the heading line that starts with `header`.
std::vector<std::vector<std::string>> ReadmeTable(const std::string& header) {
    // A README that cannot be opened gives no rows, the same as a heading that is not found.
    std::ifstream in(kData / "README.md");
    std::vector<std::vector<std::string>> rows;
    bool inTable = false;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(header, 0) == 0) {
            inTable = true;
            continue;
        }
        // Skips everything before the heading as well as the separator row below it.
        if (!inTable || line.rfind("|---", 0) == 0) {
            continue;
        }
        if (line.empty() || line[0] != '|') {
            // The first line outside the table ends it, but only once a row has been read.
            if (!rows.empty()) {
                break;
            }
            continue;
        }
        std::vector<std::string> cells;
        // Each cell ends at the next " |". In "| abc | 7 |" the search from 1 finds 5, the cut
        // gives " abc", the leading space goes, and the next search starts at 7, just after the
        // bar.
        for (std::size_t start = 1, end; (end = line.find(" |", start)) != std::string::npos;
             start = end + 2) {
            std::string cell = line.substr(start, end - start);
            cells.push_back(cell.substr(cell.find_first_not_of(' ')));
        }
        rows.push_back(cells);
    }
    return rows;
}

struct Colour {
    int r, g, b;
};

// sscanf returns how many numbers it read, so "(12, 34, 56)" gives 3. On a mismatch the test is
// marked as failed but goes on, with 0 for each part that was not read.
Colour ParseColour(const std::string& text) {
    Colour c{};
    EXPECT_EQ(std::sscanf(text.c_str(), "(%d, %d, %d)", &c.r, &c.g, &c.b), 3) << text;
    return c;
}

// PNG keeps colours exactly and is compared with a tolerance of 0; JPEG is lossy and gets 6 per
// channel. The pixel must also be fully opaque.
void ExpectColour(const sbtest::Image& image, int x, int y, Colour want, int tolerance) {
    SCOPED_TRACE("at (" + std::to_string(x) + ", " + std::to_string(y) + ")");
    EXPECT_NEAR(image.R(x, y), want.r, tolerance);
    EXPECT_NEAR(image.G(x, y), want.g, tolerance);
    EXPECT_NEAR(image.B(x, y), want.b, tolerance);
    EXPECT_EQ(image.A(x, y), 255);
}

// Reads the file straight from the data directory, without a backend, and picks the decoder by the
// extension.
sbtest::Image Picture(const std::string& relative) {
    const std::string bytes = sbtest::ReadFile(kData / relative);
    auto image = relative.ends_with(".png") ? sbtest::DecodePng(bytes) : sbtest::DecodeJpeg(bytes);
    EXPECT_TRUE(image) << relative;
    return image ? *image : sbtest::Image{};
}

// Screenshot tests rely on these colours, so the README must tell the truth about them.
TEST(DemoData, FlagsAndPhotosHaveTheColoursTheReadmeLists) {
    const auto rows = ReadmeTable("| code | team | flag | centre | jersey | trim |");
    ASSERT_EQ(rows.size(), 26u);
    std::map<std::string, Colour> centres;
    for (const auto& row : rows) {
        ASSERT_EQ(row.size(), 6u);
        const std::string& code = row[0];
        SCOPED_TRACE(code);
        const Colour centre = ParseColour(row[3]);
        // Keyed by team name, not by code, because the table of matches below names its teams that
        // way.
        centres[row[1]] = centre;
        // (64, 64) is the middle of the 128 x 128 round flag, and (256, 128) the middle of the 512
        // x 256 background.
        ExpectColour(Picture("flags/" + code + "_round.png"), 64, 64, centre, 0);
        ExpectColour(Picture("flags/" + code + "_bg.jpg"), 256, 128, centre, 6);
        EXPECT_EQ(Picture("flags/" + code + "_round.png").A(64, 1), 0);
        for (const char* photo : {"_1.png", "_2.jpg"}) {
            const int tolerance = std::string(photo).ends_with(".jpg") ? 6 : 0;
            const sbtest::Image image = Picture("photos/" + code + photo);
            ExpectColour(image, 64, 150, ParseColour(row[4]), tolerance);
            ExpectColour(image, 64, 133, ParseColour(row[5]), tolerance);
        }
    }
    // Within each match the two flags can be told apart by their centres.
    for (const auto& row : ReadmeTable("| match_id | status |")) {
        SCOPED_TRACE(row[0]);
        // Drops a note in brackets after the name: "Name (note)" becomes "Name". Without " (" find
        // returns npos and the whole cell is kept.
        const std::string away = row[3].substr(0, row[3].find(" ("));
        // Checked first because operator[] would add an unknown name as black, and the comparison
        // would then run on a made-up colour.
        ASSERT_TRUE(centres.count(row[2]) && centres.count(away));
        const Colour a = centres[row[2]], b = centres[away];
        // The differences of the three channels are added up and must exceed 60: 30 + 20 + 10 is
        // just too little.
        EXPECT_GT(std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b), 60);
    }
}

TEST(DemoData, FilterPicturesHaveTheColoursTheReadmeLists) {
    const auto rows = ReadmeTable("| category | id | emblem | frame | mark |");
    // Three categories with at least three filters each make nine rows.
    ASSERT_GE(rows.size(), 9u);
    for (const auto& row : rows) {
        ASSERT_EQ(row.size(), 5u);
        SCOPED_TRACE(row[1]);
        const Colour frame = ParseColour(row[3]), mark = ParseColour(row[4]);
        const sbtest::Image icon = Picture("filters/icons/" + row[1] + ".png");
        EXPECT_EQ(icon.A(1, 1), 0);
        ExpectColour(icon, 64, 10, frame, 0);
        ExpectColour(icon, 64, 64, mark, 0);
        const sbtest::Image overlay = Picture("filters/overlays/" + row[1] + ".png");
        EXPECT_EQ(overlay.A(270, 400), 0);
        // The overlay is 540 x 960. The frame colour is probed near the left and top edges, the
        // mark colour further in from the left and low in the middle, while the centre area probed
        // above must stay clear.
        ExpectColour(overlay, 18, 480, frame, 0);
        ExpectColour(overlay, 270, 18, frame, 0);
        ExpectColour(overlay, 40, 480, mark, 0);
        ExpectColour(overlay, 270, 800, mark, 0);
    }
}

TEST(DemoData, StaysSmall) {
    std::uintmax_t total = 0;
    for (const auto& entry : fs::recursive_directory_iterator(kData)) {
        // Directories are passed over, since file_size is meant for regular files. Everything else
        // counts, the README included.
        if (entry.is_regular_file()) {
            total += entry.file_size();
        }
    }
    // The limit is 1536 * 1024 = 1,572,864 bytes, or 1.5 MiB, for the whole directory; new
    // pictures have to fit into what is left of it.
    EXPECT_LT(total, 1536u * 1024u);
}

}  // namespace
