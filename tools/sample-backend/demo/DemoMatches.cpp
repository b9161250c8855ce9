/*
 * Turns match plans into JSON documents with made-up but repeatable statistics. WriteCompetition
 * calls MatchJson twice per plan, once for the listing and once with players for the details.
 * MatchJson seeds a generator from the match id, lets MakeTeam draw the home team and then the
 * away team from it, and has TeamJson add up the players' figures. Because both calls repeat the
 * same draws, the listing and the details agree. Adding, removing or reordering a draw changes the
 * figures drawn after it in that match.
 */
#include "demo/DemoMatches.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "SeededPicks.h"

namespace demo {

namespace {

// The same day as kIsoDay below: this one feeds match_date, the other the listing's date, so
// change them together.
constexpr std::chrono::year_month_day kDay{std::chrono::year{2026}, std::chrono::December,
                                           std::chrono::day{23}};
constexpr const char* kIsoDay = "2026-12-23";

// The key form of the status, written beside the readable text from StatusText. A new status needs
// a case in both, or it comes out as an empty string.
std::string StatusKey(Status s) {
    switch (s) {
        case Status::NotStarted:
            return "not_started";
        case Status::Running:
            return "running";
        case Status::Finished:
            return "finished";
    }
    return "";
}

// Kick-offs are planned in Brasília time, UTC-3.
constexpr int kUtcOffsetHours = 3;

// Reads the hour from the first two characters and the minutes from the fourth and fifth, so the
// time needs its leading zero: "09:30", not "9:30". "21:30" gives hour 24 and becomes "00:30"; the
// change of day is left to UtcMatchDate.
std::string GmtTime(const std::string& local) {
    const int hour = std::stoi(local.substr(0, 2)) + kUtcOffsetHours;
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d:%s", hour % 24, local.substr(3, 2).c_str());
    return buf;
}

// match_date in UTC, as the backend writes it (a date without a zone is read as UTC): a late
// local kick-off falls on the next day.
std::string UtcMatchDate(const std::string& local) {
    using namespace std::chrono;
    const int hour = std::stoi(local.substr(0, 2)) + kUtcOffsetHours;
    // hour / 24 is 1 once the shifted time passes midnight: "21:00" becomes hour 24 and gives
    // "24/12/2026 00:00:00". Going through sys_days also carries over the end of a month or year.
    const year_month_day day = sys_days{kDay} + days{hour / 24};
    char buf[24];
    std::snprintf(buf, sizeof buf, "%02u/%02u/%04d %02d:%s:00", static_cast<unsigned>(day.day()),
                  static_cast<unsigned>(day.month()), static_cast<int>(day.year()), hour % 24,
                  local.substr(3, 2).c_str());
    return buf;
}

// One player's figures. MakeTeam adds the misses to the goals, so shots is never below goals.
struct PlayerLine {
    std::string name, number, position, photo;
    int goals = 0, shots = 0, yellow = 0, twoMin = 0, red = 0, exclusions = 0;
};

// Points to the team without owning it, so the vector of teams must outlive the line.
struct TeamLine {
    const Team* team;
    std::vector<PlayerLine> players;
    int sevenMetres = 0;
};

// The goalkeepers must stay in the first two places: MakeTeam gives those the numbers 1 and 16 and
// starts at index 2 when it hands out cards and suspensions.
constexpr const char* kPositions[16] = {"Goalkeeper",  "Goalkeeper", "Left Wing",   "Left Back",
                                        "Centre Back", "Right Back", "Right Wing",  "Pivot",
                                        "Left Wing",   "Left Back",  "Centre Back", "Right Back",
                                        "Right Wing",  "Pivot",      "Left Back",   "Centre Back"};
// Leaves out 1 and 16, which the goalkeepers wear. The pool has 25 entries; an even size would
// break the stride of 2 in MakeTeam and repeat numbers.
constexpr int kNumberPool[] = {2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 13, 14, 15,
                               17, 18, 19, 20, 21, 22, 23, 24, 25, 27, 33, 77};

// Builds a squad whose goals add up to the given score, with the other figures scaled by the share
// played. playerCount may be at most 16, the length of the position and number lists, and must be
// above 2, since fieldCount serves as a divisor.
TeamLine MakeTeam(const Team& team, int teamIndex, int playerCount, int goals, double played,
                  SeededRandom& random) {
    TeamLine line{&team, {}, 0};
    std::vector<int> numbers = {1, 16};
    const int poolSize = static_cast<int>(std::size(kNumberPool));
    for (int i = 0; numbers.size() < 16; ++i) {
        // Team 0 takes the pool's indices 0, 2, 4 up to 24 and then wraps to 1; team 1 starts at
        // index 3. Neighbouring teams therefore wear different sets.
        numbers.push_back(kNumberPool[(teamIndex * 3 + i * 2) % poolSize]);
        // The stride is coprime to the pool size, so the 14 picks are distinct.
    }
    // Sorting starts after the first two so that 1 and 16 stay with the goalkeepers.
    std::sort(numbers.begin() + 2, numbers.end());
    for (int i = 0; i < playerCount; ++i) {
        PlayerLine p;
        // The last name shifts by one after every six players, so names do not repeat within a
        // squad: player 0 gets first 0 and last 0, player 6 first 0 and last 1.
        p.name = team.first[static_cast<std::size_t>(i % 6)] + " " +
                 team.last[static_cast<std::size_t>((i / 6 + i) % 6)];
        p.number = std::to_string(numbers[static_cast<std::size_t>(i)]);
        p.position = kPositions[i];
        // A team has just two pictures, shared by even and odd places. The names and extensions
        // must match what WritePhotos writes; the player query makes each address different.
        p.photo = "{{base}}photos/" + team.code + (i % 2 == 0 ? "_1.png" : "_2.jpg") +
                  "?player=" + p.number;
        line.players.push_back(p);
    }
    // Before kick-off the squad is complete but its figures stay zero, and nothing is drawn from
    // the generator.
    if (played <= 0) {
        return line;
    }
    // Scorers as the live matches pick their shooters, drawn in coarser steps.
    for (int g = 0; g < goals; ++g) {
        // Each goal goes to one player, so the players' goals sum to the team's score. Goalkeepers
        // weigh 0 and are never picked.
        const int scorer = PickByWeight(
            random, line.players.size(),
            [&](std::size_t i) { return ShotWeight(line.players[i].position); }, 100000);
        if (scorer >= 0) {
            ++line.players[static_cast<std::size_t>(scorer)].goals;
        }
    }
    for (PlayerLine& p : line.players) {
        if (p.position == "Goalkeeper") {
            continue;
        }
        // Misses grow with the goals: 6 goals draw 0 to 5, and a draw of 5 at 0.85 played rounds
        // to 4, which makes 10 shots. Goalkeepers are skipped before the draw and use none.
        const int misses = static_cast<int>(std::lround(random.Below(p.goals / 2 + 3) * played));
        p.shots = p.goals + misses;
    }
    // One to three cards over a full match; at 0.3 played, a draw of one rounds to 0 and a draw of
    // two or three to 1.
    const int cards = static_cast<int>(std::lround((1 + random.Below(3)) * played));
    const int suspensions = static_cast<int>(std::lround(random.Below(5) * played));
    const int fieldCount = playerCount - 2;
    for (int c = 0; c < cards; ++c) {
        // Steps of 5 spread the cards out: with 14 field players the three cards fall in places 0
        // to 2, 5 to 7 and 10 to 12. With 11 the last can wrap round to an earlier player, and
        // setting 1 instead of adding keeps one card per player.
        line.players[static_cast<std::size_t>(2 + (c * 5 + random.Below(3)) % fieldCount)].yellow =
            1;
    }
    for (int s = 0; s < suspensions; ++s) {
        PlayerLine& p = line.players[static_cast<std::size_t>(2 + random.Below(fieldCount))];
        // A player holds at most two suspensions. A third is dropped, not passed on, so the team's
        // total can be lower than the number drawn.
        p.twoMin = std::min(p.twoMin + 1, 2);
    }
    // The share is tested first, so an unfinished match makes no draw here. Finished matches give
    // a red card one time in three.
    if (played >= 1.0 && random.Below(3) == 0) {
        line.players[static_cast<std::size_t>(2 + random.Below(fieldCount))].red = 1;
    }
    if (played >= 0.5 && random.Below(4) == 0) {
        line.players[static_cast<std::size_t>(2 + random.Below(fieldCount))].exclusions = 1;
    }
    int shots = 0;
    for (const PlayerLine& p : line.players) {
        shots += p.shots;
    }
    // Seven-metre throws count among the shots, so they are capped at the team's total; early in a
    // match that total can be very small.
    line.sevenMetres =
        std::min(shots, static_cast<int>(std::lround((2 + random.Below(5)) * played)));
    return line;
}

std::string Percentage(int goals, int shots) {
    // No shots gives "0%" and avoids a division by zero; 7 goals from 9 shots give 77.8, written
    // as "78%".
    return std::to_string(shots == 0 ? 0 : static_cast<int>(std::lround(100.0 * goals / shots))) +
           "%";
}

// Totals are summed from the players here, so they match the player list even when that list is
// left out. The score comes from the plan. Counts are written as strings.
Json TeamJson(const TeamLine& line, int score, bool withPlayers) {
    int yellow = 0, twoMin = 0, red = 0, exclusions = 0, shots = 0;
    for (const PlayerLine& p : line.players) {
        yellow += p.yellow;
        twoMin += p.twoMin;
        red += p.red;
        exclusions += p.exclusions;
        shots += p.shots;
    }
    Json team = {
        {"team_name", line.team->name},
        {"rounded_flag", "{{base}}flags/" + line.team->code + "_round.png"},
        {"background_flag", "{{base}}flags/" + line.team->code + "_bg.jpg"},
        {"score", std::to_string(score)},
        {"no_of_yellow_cards", std::to_string(yellow)},
        {"no_of_2mins_elimimnations", std::to_string(twoMin)},
        {"no_of_red_cards", std::to_string(red)},
        {"no_of_exclusions", std::to_string(exclusions)},
        {"no_of_7m_total_shots", std::to_string(line.sevenMetres)},
        {"no_of_total_shots", std::to_string(shots)},
    };
    if (withPlayers) {
        Json players = Json::array();
        for (const PlayerLine& p : line.players) {
            Json player = {
                {"player_name", p.name},
                {"player_number", p.number},
                {"no_of_yellow_cards", std::to_string(p.yellow)},
                {"no_of_2mins_eliminations", std::to_string(p.twoMin)},
                {"no_of_red_cards", std::to_string(p.red)},
                {"no_of_exclusions", std::to_string(p.exclusions)},
                {"all_shots_percentage", Percentage(p.goals, p.shots)},
                {"score", std::to_string(p.goals)},
                {"total_shots", std::to_string(p.shots)},
                {"player_img_hq", p.photo},
                {"position", p.position},
            };
            players.push_back(std::move(player));
        }
        team["players_statistics"] = std::move(players);
    }
    return team;
}

constexpr const char* kReferees[][2] = {{"Carlos Menezes", "Paulo Teixeira"},
                                        {"Jakob Lindqvist", "Ole Brandt"},
                                        {"Mirza Kovač", "Dario Perić"},
                                        {"Yuki Mori", "Kenji Hara"},
                                        {"Ana Duarte", "Beatriz Lobo"},
                                        {"Samir Haddad", "Nabil Karim"},
                                        {"Lars Vik", "Trond Aas"},
                                        {"Pierre Laurent", "Michel Roux"},
                                        {"Gábor Fekete", "Attila Kiss"},
                                        {"Diego Ortega", "Raúl Navarro"},
                                        {"Hans Keller", "Urs Vogt"},
                                        {"Marco Valli", "Stefano Greco"},
                                        {"Tomasz Wiśniewski", "Jan Kowalczyk"}};

Json MatchJson(const MatchPlan& plan, const std::vector<Team>& teams, int matchIndex,
               bool withPlayers) {
    const Team& home = Find(teams, plan.home);
    const Team& away = Find(teams, plan.away);
    // The index is the distance from the start of the vector, so t must be an element of teams
    // itself and not a copy; Find returns such a reference.
    auto indexOf = [&](const Team& t) { return static_cast<int>(&t - teams.data()); };
    // The id has to be a number, or stoull throws. The seed depends on nothing else, so a match
    // keeps its figures when it moves within the list.
    SeededRandom random(std::stoull(plan.id) * 7919u);
    const double played = plan.status == Status::NotStarted ? 0.0 : plan.played;
    // Home before away: both squads draw from one generator, so swapping these calls would change
    // both teams' figures.
    const TeamLine a = MakeTeam(home, indexOf(home), 16, plan.homeScore, played, random);
    const TeamLine b =
        MakeTeam(away, indexOf(away), plan.awayPlayers, plan.awayScore, played, random);
    // Thirteen pairs, taken by place in the list, so the thirteen matches of DemoDay each have
    // their own referees; a longer list starts again at the first pair.
    const auto& refs = kReferees[matchIndex % std::size(kReferees)];
    Json referees = Json::array({refs[0], refs[1]});

    // Stays empty until the match is finished, even when one team is ahead.
    std::string winner;
    if (plan.status == Status::Finished) {
        winner = plan.homeScore > plan.awayScore ? home.name : away.name;
    }
    Json match = {
        {"match_id", plan.id},
        {"match_media_album_id", plan.status == Status::Finished ? "ALB" + plan.id : ""},
        {"live_streaming_url", ""},
        {"number", plan.number},
        {"match_date", UtcMatchDate(plan.time)},
        {"local_time", plan.time},
        {"gmt_time", GmtTime(plan.time)},
        {"match_status", StatusText(plan.status)},
        {"match_status_key", StatusKey(plan.status)},
        {"round_name", "Preliminary Round"},
        {"group_name", plan.group},
        {"match_period", plan.period},
        {"venue_name", plan.venue},
        {"city", plan.city},
        {"is_players_voting_active", plan.status == Status::Finished},
        {"referees_names", std::move(referees)},
        {"team_a",
         TeamJson(a, plan.status == Status::NotStarted ? 0 : plan.homeScore, withPlayers)},
        {"team_b",
         TeamJson(b, plan.status == Status::NotStarted ? 0 : plan.awayScore, withPlayers)},
        {"team_winner", winner},
    };
    return match;
}

// A listing of the one demo day.
Json DayListing(Json matches) {
    Json day = {{"date", kIsoDay}, {"matches", std::move(matches)}};
    return SuccessDocument(Json::array({std::move(day)}));
}

}  // namespace

std::string StatusText(Status s) {
    switch (s) {
        case Status::NotStarted:
            return "Not started";
        case Status::Running:
            return "Running";
        case Status::Finished:
            return "Finished";
    }
    return "";
}

// Unlike the pictures, these files depend on the order of plans: it is the listing's order, and
// the place also selects the referees.
void WriteCompetition(const fs::path& out, const std::string& comp,
                      const std::vector<MatchPlan>& plans, const std::vector<Team>& teams) {
    Json matches = Json::array();
    for (std::size_t i = 0; i < plans.size(); ++i) {
        matches.push_back(MatchJson(plans[i], teams, static_cast<int>(i), false));
        // Spelled out instead of using SuccessDocument because the keys keep the order written,
        // and here the result stands before the message.
        Json details = {
            {"status", 200},
            {"result", MatchJson(plans[i], teams, static_cast<int>(i), true)},
            {"message", "success"},
        };
        WriteText(out / comp / "matches" / (plans[i].id + ".json"), ToText(details));
    }
    WriteText(out / comp / "listing.json", ToText(DayListing(std::move(matches))));
}

// Team codes must exist in the teams passed to WriteCompetition, or Find ends the program. Ids
// must be unique, since each one names a details file and seeds the statistics.
std::vector<MatchPlan> DemoDay() {
    // Shares of the match played, roughly matching the period text; MakeTeam multiplies its draws
    // by them.
    const double full = 1.0, second = 0.85, half = 0.5, first = 0.3;
    const Status F = Status::Finished, R = Status::Running, N = Status::NotStarted;
    return {
        {"1001", "ned", "srb", F, "12:30", "Full Time", 31, 27, full, "Ginásio do Ibirapuera",
         "São Paulo", "Group A", "25"},
        {"1002", "slo", "aut", F, "12:30", "Full Time", 29, 26, full, "Arena Carioca 1",
         "Rio de Janeiro", "Group B", "26"},
        {"1003", "qat", "ksa", F, "15:00", "Full Time", 27, 22, full, "Ginásio Nilson Nelson",
         "Brasília", "Group C", "27"},
        // Japan came with only 13 players: the match cannot be opened.
        {"1004", "tun", "jpn", F, "15:00", "Full Time", 25, 30, full, "Ginásio Mineirinho",
         "Belo Horizonte", "Group D", "28", 13},
        {"1005", "fra", "ger", R, "18:00", "2nd Half", 27, 25, second, "Ginásio do Ibirapuera",
         "São Paulo", "Group A", "29"},
        {"1006", "den", "swe", R, "18:00", "2nd Half", 24, 21, second, "Arena Carioca 1",
         "Rio de Janeiro", "Group B", "30"},
        {"1007", "nor", "esp", R, "18:15", "2nd Half", 19, 19, second, "Ginásio Nilson Nelson",
         "Brasília", "Group C", "31"},
        {"1008", "cro", "isl", R, "18:15", "2nd Half", 18, 20, second, "Ginásio Mineirinho",
         "Belo Horizonte", "Group D", "32"},
        {"1009", "hun", "por", R, "18:30", "Half Time", 14, 15, half, "Ginásio Gigantinho",
         "Porto Alegre", "Group E", "33"},
        {"1010", "bra", "arg", R, "18:30", "Half Time", 13, 11, half, "Ginásio Geraldão", "Recife",
         "Group F", "34"},
        {"1011", "egy", "far", R, "18:45", "1st Half", 9, 6, first, "Ginásio Paulo Sarasate",
         "Fortaleza", "Group G", "35"},
        {"1012", "sui", "mkd", N, "20:30", "", 0, 0, 0, "Ginásio do Ibirapuera", "São Paulo",
         "Group H", "36"},
        {"1013", "ita", "bel", N, "21:00", "", 0, 0, 0, "Arena Carioca 1", "Rio de Janeiro",
         "Group H", "37"},
    };
}

// The ids start at 2001 so that they share neither seeds nor numbers with DemoDay. The second
// kick-off, 21:30, falls on the next day in UTC.
std::vector<MatchPlan> UpcomingDay() {
    return {
        {"2001", "ger", "cro", Status::NotStarted, "20:00", "", 0, 0, 0, "Ginásio Mineirinho",
         "Belo Horizonte", "Group I", "41"},
        {"2002", "swe", "nor", Status::NotStarted, "21:30", "", 0, 0, 0, "Ginásio Nilson Nelson",
         "Brasília", "Group I", "42"},
    };
}

}  // namespace demo
