/*
 * Turns stored match documents into ones that change with the clock. Rewrite parses a document,
 * has CompetitionOf load its competition on the first request, and lets Apply overwrite each match
 * that has a timeline. Generate draws a match's whole course in advance from a seed made of
 * competition and match id, and At totals the part before a given second. Listing and single match
 * read the same timeline, so their scores agree at the same moment. The loaded competitions are
 * shared by requests and guarded by the mutex that Rewrite holds throughout.
 */
#include "SampleBackendLive.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "SeededPicks.h"

using Json = nlohmann::ordered_json;

namespace {

// 16 MiB. A listing above this leaves its competition without live play; a match document above it
// leaves just that match as stored.
constexpr std::size_t kMaxDocumentBytes = 16u << 20;

bool IsShot(LiveEventKind kind) {
    return kind == LiveEventKind::Miss || kind == LiveEventKind::Goal ||
           kind == LiveEventKind::SevenMetreMiss || kind == LiveEventKind::SevenMetreGoal;
}

// What Generate knows of a player at the current point of the match. Once `out` is set, by a red
// card or a third suspension, no later event picks the player.
struct PlayerState {
    double weight = 0;
    bool out = false;
    int yellow = 0, twoMinutes = 0;
};

// Picks a player by weight (or evenly) among those `eligible` allows; -1 when there is none.
template <typename Eligible>
int Pick(SeededRandom& random, const std::vector<PlayerState>& team, Eligible eligible,
         bool weighted) {
    // Ineligible players get weight 0 instead of being filtered out, so the result is still an
    // index into `team`.
    return PickByWeight(random, team.size(), [&](std::size_t i) {
        return eligible(team[i]) ? (weighted ? team[i].weight : 1.0) : 0.0;
    });
}

// "dd/MM/yyyy HH:mm:ss" (the time may lack its seconds) as seconds of the proleptic calendar.
std::optional<std::int64_t> KickOff(const std::string& text) {
    // Seconds stay 0 when the text has none.
    int d = 0, mo = 0, y = 0, h = 0, mi = 0, s = 0;
    char tail = 0;
    // The count tells the forms apart: "23/12/2026 18:30" gives 5, with ":00" it gives 6, and a
    // further character fills `tail` and gives 7, which is rejected. %2d also accepts a sign,
    // hence the checks for negative times.
    const int n =
        std::sscanf(text.c_str(), "%2d/%2d/%4d %2d:%2d:%2d%c", &d, &mo, &y, &h, &mi, &s, &tail);
    if ((n != 5 && n != 6) || mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 59 ||
        h < 0 || mi < 0 || s < 0) {
        return std::nullopt;
    }
    // Days from the civil date (Howard Hinnant's algorithm).
    const int yy = y - (mo <= 2);
    // Years start in March here, so a leap day is the last day of its year. The 399 makes the
    // division round down for negative years.
    const int era = (yy >= 0 ? yy : yy - 399) / 400;
    const int yoe = yy - era * 400;
    const int doy = (153 * (mo + (mo > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 23/12/2026: era 5, yoe 26, doy 297, doe 9793, so days = 730485 + 9793 - 719468 = 20810,
    // counted from 1 January 1970. No time zone is applied; the results are only compared with and
    // subtracted from each other.
    const std::int64_t days = static_cast<std::int64_t>(era) * 146097 + doe - 719468;
    return days * 86400 + h * 3600 + mi * 60 + s;
}

// A value of another type counts as empty, so a match_id stored as a number is treated like a
// missing one.
std::string Text(const Json& value) {
    return value.is_string() ? value.get<std::string>() : std::string();
}

// Rounds halves up: 5 goals from 8 shots are 62.5 and give "63%". No shots give "0%" instead of a
// division by zero.
std::string Percentage(int goals, int shots) {
    return std::to_string(shots == 0 ? 0 : static_cast<int>(std::lround(100.0 * goals / shots))) +
           "%";
}

// Keeps one entry per array element, even for a malformed player, because timeline player numbers
// are indexes into players_statistics and Apply writes back by the same index.
std::vector<std::string> Positions(const Json& team) {
    std::vector<std::string> positions;
    if (team.is_object() && team.contains("players_statistics") &&
        team["players_statistics"].is_array()) {
        for (const Json& player : team["players_statistics"]) {
            positions.push_back(player.is_object() && player.contains("position")
                                    ? Text(player["position"])
                                    : std::string());
        }
    }
    return positions;
}

// The values index kStatus and kKey in Apply, so the order must match theirs.
enum class Phase { NotStarted, Running, Finished };

// Writes one match object as it stands `matchSecond` seconds after its kick-off.
void Apply(Json& match, const MatchTimeline& timeline, double matchSecond) {
    // Second 0 is already Running and kMatchSeconds is already Finished. The second half follows
    // the first without a break in the clock.
    const Phase phase = matchSecond < 0                              ? Phase::NotStarted
                        : matchSecond < MatchTimeline::kMatchSeconds ? Phase::Running
                                                                     : Phase::Finished;
    static constexpr const char* kStatus[] = {"Not started", "Running", "Finished"};
    static constexpr const char* kKey[] = {"not_started", "running", "finished"};
    const auto index = static_cast<std::size_t>(phase);
    match["match_status"] = kStatus[index];
    match["match_status_key"] = kKey[index];
    match["match_period"] = phase == Phase::NotStarted                       ? ""
                            : phase == Phase::Finished                       ? "Full Time"
                            : matchSecond < MatchTimeline::kMatchSeconds / 2 ? "1st Half"
                                                                             : "2nd Half";
    match["is_players_voting_active"] = phase == Phase::Finished;
    if (phase == Phase::Finished) {
        match["match_media_album_id"] = "ALB" + Text(match["match_id"]);
    }
    const auto lines = timeline.At(matchSecond);
    static constexpr const char* kTeams[] = {"team_a", "team_b"};
    int scores[2] = {0, 0};
    for (std::size_t t = 0; t < 2; ++t) {
        if (!match.contains(kTeams[t]) || !match[kTeams[t]].is_object()) {
            continue;
        }
        Json& team = match[kTeams[t]];
        // Team totals are summed from the timeline, not from the document's players, so a listing
        // without players_statistics still gets the right score.
        LivePlayerLine total;
        for (const LivePlayerLine& p : lines[t]) {
            total.goals += p.goals;
            total.shots += p.shots;
            total.sevenMetreShots += p.sevenMetreShots;
            total.yellow += p.yellow;
            total.twoMinutes += p.twoMinutes;
            total.red += p.red;
        }
        scores[t] = total.goals;
        team["score"] = std::to_string(total.goals);
        team["no_of_yellow_cards"] = std::to_string(total.yellow);
        team["no_of_2mins_elimimnations"] = std::to_string(total.twoMinutes);
        team["no_of_red_cards"] = std::to_string(total.red);
        team["no_of_exclusions"] = "0";
        team["no_of_7m_total_shots"] = std::to_string(total.sevenMetreShots);
        team["no_of_total_shots"] = std::to_string(total.shots);
        if (team.contains("players_statistics") && team["players_statistics"].is_array()) {
            Json& players = team["players_statistics"];
            // Bounded by both sizes: the timeline's player count dates from when the competition
            // was loaded, and the document being served may have a different number.
            for (std::size_t i = 0; i < players.size() && i < lines[t].size(); ++i) {
                if (!players[i].is_object()) {
                    continue;
                }
                const LivePlayerLine& p = lines[t][i];
                Json& player = players[i];
                player["no_of_yellow_cards"] = std::to_string(p.yellow);
                player["no_of_2mins_eliminations"] = std::to_string(p.twoMinutes);
                player["no_of_red_cards"] = std::to_string(p.red);
                player["no_of_exclusions"] = "0";
                player["all_shots_percentage"] = Percentage(p.goals, p.shots);
                player["score"] = std::to_string(p.goals);
                player["total_shots"] = std::to_string(p.shots);
            }
        }
    }
    // Written in every phase, so a stored winner is cleared until the match is over. A draw leaves
    // it empty too.
    std::string winner;
    if (phase == Phase::Finished && scores[0] != scores[1]) {
        const char* team = scores[0] > scores[1] ? "team_a" : "team_b";
        if (match.contains(team) && match[team].is_object() && match[team].contains("team_name")) {
            winner = Text(match[team]["team_name"]);
        }
    }
    match["team_winner"] = winner;
}

}  // namespace

// Plans the events first, sorts them by time, then assigns players. Everything comes from one
// random sequence, so adding, removing or reordering a draw changes the matches that existing
// seeds produce.
MatchTimeline MatchTimeline::Generate(std::uint64_t seed,
                                      const std::array<std::vector<std::string>, 2>& positions) {
    SeededRandom random(seed);
    MatchTimeline timeline;
    std::array<std::vector<PlayerState>, 2> teams;
    for (std::size_t t = 0; t < 2; ++t) {
        timeline.players[t] = positions[t].size();
        for (const std::string& position : positions[t]) {
            teams[t].push_back(PlayerState{ShotWeight(position)});
        }
    }

    // What happens, when and to which team; who it happens to is decided in time order below,
    // so that suspensions and red cards can take players out of the rest of the match.
    struct Planned {
        int second, team;
        LiveEventKind kind;
    };
    std::vector<Planned> plan;
    // Goals planned per team, an upper limit for the score. The braces fix the evaluation order,
    // so team 0 always draws first.
    const int goals[2] = {random.Between(20, 32), random.Between(20, 32)};
    std::vector<int> goalTeams;
    for (int t = 0; t < 2; ++t) {
        goalTeams.insert(goalTeams.end(), static_cast<std::size_t>(goals[t]), t);
    }
    // Fisher-Yates shuffle: mixes the order in which the teams score while keeping each team's
    // number of goals.
    for (std::size_t i = goalTeams.size(); i > 1; --i) {
        std::swap(goalTeams[i - 1],
                  goalTeams[static_cast<std::size_t>(random.Below(static_cast<int>(i)))]);
    }
    // One goal in each equal slot of the match: never a long wait for the next one.
    const int slots = static_cast<int>(goalTeams.size());
    int sevenMetreGoalsLeft[2] = {random.Between(2, 6), random.Between(2, 6)};
    for (int i = 0; i < slots; ++i) {
        // Each slot ends where the next begins, and the last ends at exactly kMatchSeconds, so
        // rounding leaves neither gaps nor overlaps.
        const int from = i * kMatchSeconds / slots, to = (i + 1) * kMatchSeconds / slots;
        const int team = goalTeams[static_cast<std::size_t>(i)];
        // With 25 planned goals each has a 5 in 25 chance of being a seven-metre goal until the
        // team's quota is used up; after that no number is drawn.
        const bool seven = sevenMetreGoalsLeft[team] > 0 && random.Below(goals[team]) < 5;
        sevenMetreGoalsLeft[team] -= seven;
        plan.push_back({from + random.Below(to - from), team,
                        seven ? LiveEventKind::SevenMetreGoal : LiveEventKind::Goal});
    }
    for (int t = 0; t < 2; ++t) {
        // Spreads `count` events of one kind over the seconds from `from` up to but not including
        // `to`.
        const auto add = [&](int count, int from, int to, LiveEventKind kind) {
            for (int i = 0; i < count; ++i) {
                plan.push_back({from + random.Below(to - from), t, kind});
            }
        };
        add(random.Between(12, 24), 0, kMatchSeconds, LiveEventKind::Miss);
        add(random.Between(0, 3), 0, kMatchSeconds, LiveEventKind::SevenMetreMiss);
        add(random.Between(1, 3), 0, 40 * 60, LiveEventKind::Yellow);
        add(random.Between(1, 6), 5 * 60, kMatchSeconds, LiveEventKind::TwoMinutes);
        // One match in four, per team, plans a direct red card, from the 20th minute on.
        add(random.Below(4) == 0 ? 1 : 0, 20 * 60, kMatchSeconds, LiveEventKind::Red);
    }
    // At stops at the first event that is too late, so it needs this order. Being stable, the sort
    // keeps events of the same second in planned order.
    std::stable_sort(plan.begin(), plan.end(),
                     [](const Planned& a, const Planned& b) { return a.second < b.second; });

    for (const Planned& p : plan) {
        auto& team = teams[static_cast<std::size_t>(p.team)];
        int who = -1;
        if (IsShot(p.kind)) {
            who = Pick(
                random, team, [](const PlayerState& s) { return !s.out && s.weight > 0; }, true);
        } else if (p.kind == LiveEventKind::Yellow) {
            // A warning comes before any suspension, once per player.
            who = Pick(
                random, team,
                [](const PlayerState& s) { return !s.out && s.yellow == 0 && s.twoMinutes == 0; },
                false);
        } else {
            who = Pick(
                random, team, [](const PlayerState& s) { return !s.out; }, false);
        }
        // With nobody eligible the event is dropped, even a goal. A team without players therefore
        // stays at 0.
        if (who < 0) {
            continue;
        }
        PlayerState& s = team[static_cast<std::size_t>(who)];
        timeline.events.push_back({p.second, p.team, who, p.kind});
        if (p.kind == LiveEventKind::Yellow) {
            // The third suspension also adds a red card in the same second, so the player ends
            // with three suspensions and one red. The && keeps the counter untouched for other
            // kinds.
            ++s.yellow;
        } else if (p.kind == LiveEventKind::TwoMinutes && ++s.twoMinutes == 3) {
            timeline.events.push_back({p.second, p.team, who, LiveEventKind::Red});
            s.out = true;
        } else if (p.kind == LiveEventKind::Red) {
            s.out = true;
        }
    }
    return timeline;
}

// Counts from the start on each call, so times may be asked for in any order. An event at second
// 100 is missing at 100.0 and present at 100.5; a negative time gives all zeros.
std::array<std::vector<LivePlayerLine>, 2> MatchTimeline::At(double matchSecond) const {
    std::array<std::vector<LivePlayerLine>, 2> lines;
    lines[0].resize(players[0]);
    lines[1].resize(players[1]);
    for (const LiveEvent& e : events) {
        if (e.second >= matchSecond) {
            break;
        }
        LivePlayerLine& p =
            lines[static_cast<std::size_t>(e.team)][static_cast<std::size_t>(e.player)];
        switch (e.kind) {
            // Falls through because a seven-metre goal is also an ordinary goal and shot; the
            // seven-metre miss below likewise counts as a shot.
            case LiveEventKind::SevenMetreGoal:
                ++p.sevenMetreGoals;
                ++p.sevenMetreShots;
                [[fallthrough]];
            case LiveEventKind::Goal:
                ++p.goals;
                ++p.shots;
                break;
            case LiveEventKind::SevenMetreMiss:
                ++p.sevenMetreShots;
                [[fallthrough]];
            case LiveEventKind::Miss:
                ++p.shots;
                break;
            case LiveEventKind::Yellow:
                ++p.yellow;
                break;
            case LiveEventKind::TwoMinutes:
                ++p.twoMinutes;
                break;
            case LiveEventKind::Red:
                ++p.red;
                break;
        }
    }
    return lines;
}

// The same names give the same seed on every run, so a match replays identically while its
// positions stay the same. The "/" keeps "ab" with "c" apart from "a" with "bc". The
// multiplication wraps modulo 2^64, as the hash requires.
std::uint64_t LiveSeed(std::string_view competition, std::string_view matchId) {
    std::uint64_t hash = 0xcbf29ce484222325ull;  // FNV-1a
    const auto mix = [&](std::string_view text) {
        for (unsigned char c : text) {
            hash = (hash ^ c) * 0x100000001b3ull;
        }
    };
    mix(competition);
    mix("/");
    mix(matchId);
    return hash;
}

// Call with the mutex held. Files are read on the first request for a competition only; later
// changes to them do not alter its timelines or starting time.
const LiveDay::Competition& LiveDay::CompetitionOf(const std::string& name) {
    if (auto it = competitions.find(name); it != competitions.end()) {
        return it->second;
    }
    // The entry is created before anything is read, so an unusable listing is remembered as well
    // and not read again.
    Competition& comp = competitions[name];
    const auto listingFile = folder.Resolve(name + "/listing.json");
    const auto listingText =
        listingFile ? ReadFileText(*listingFile, kMaxDocumentBytes) : std::nullopt;
    // With exceptions off, malformed text gives a discarded value and a missing file gives null;
    // neither is an object, so the check below catches both.
    const Json listing = listingText ? Json::parse(*listingText, nullptr, false) : Json();
    if (!listing.is_object() || !listing.contains("result") || !listing["result"].is_array() ||
        listing["result"].empty() || !listing["result"][0].is_object() ||
        !listing["result"][0].contains("matches") || !listing["result"][0]["matches"].is_array()) {
        return comp;
    }
    // The day's clock starts at the latest kick-off of the matches that are running, so every
    // one of them is; a day with none running starts at its first kick-off.
    std::optional<std::int64_t> latestRunning, firstUpcoming;
    for (const Json& m : listing["result"][0]["matches"]) {
        if (!m.is_object() || !m.contains("match_id") || !m.contains("match_date") ||
            !m.contains("match_status")) {
            continue;
        }
        const std::string id = Text(m["match_id"]), status = Text(m["match_status"]);
        const auto kickOff = KickOff(Text(m["match_date"]));
        // Matches with any other status, such as finished ones, get no timeline and keep their
        // stored values.
        if (!kickOff || id.empty() || (status != "Running" && status != "Not started")) {
            continue;
        }
        // The player positions are taken from the match's own document. Without a usable one the
        // match is skipped before it can affect the day's start.
        const auto detailsFile = folder.Resolve(name + "/matches/" + id + ".json");
        const auto detailsText =
            detailsFile ? ReadFileText(*detailsFile, kMaxDocumentBytes) : std::nullopt;
        const Json details = detailsText ? Json::parse(*detailsText, nullptr, false) : Json();
        if (!details.is_object() || !details.contains("result") || !details["result"].is_object()) {
            continue;
        }
        const Json& match = details["result"];
        std::array<std::vector<std::string>, 2> positions{
            Positions(match.contains("team_a") ? match["team_a"] : Json()),
            Positions(match.contains("team_b") ? match["team_b"] : Json())};
        comp.matches[id] =
            Match{*kickOff, std::make_shared<const MatchTimeline>(
                                MatchTimeline::Generate(LiveSeed(name, id), positions))};
        // With matches running since 18:00 and 18:30 and one due at 20:00, the day starts at
        // 18:30: the first is 30 minutes in, the second just begins, and the third follows after
        // 90 minutes of the day's clock.
        if (status == "Running") {
            latestRunning = std::max(latestRunning.value_or(*kickOff), *kickOff);
        } else {
            firstUpcoming = std::min(firstUpcoming.value_or(*kickOff), *kickOff);
        }
    }
    comp.live = !comp.matches.empty();
    // The 0 is never used as a time: without matches `live` is false and Rewrite returns before
    // reading `start`.
    comp.start = latestRunning ? *latestRunning : firstUpcoming.value_or(0);
    return comp;
}

// Returns nullopt when there is nothing to play live or the document lacks the expected shape. The
// lock also covers the first load, so simultaneous requests cannot load a competition twice.
std::optional<std::string> LiveDay::Rewrite(const MatchRoute& route, const std::string& document,
                                            double daySeconds) {
    std::lock_guard lock(mutex);
    const Competition& comp = CompetitionOf(route.competition);
    if (!comp.live) {
        return std::nullopt;
    }
    Json doc = Json::parse(document, nullptr, false);
    if (!doc.is_object() || !doc.contains("result")) {
        return std::nullopt;
    }
    // For a day starting at 18:30, 600 seconds in is 18:40, which puts an 18:00 match at second
    // 2400.
    const double now = static_cast<double>(comp.start) + daySeconds;
    const auto update = [&](Json& match) {
        if (!match.is_object() || !match.contains("match_id")) {
            return;
        }
        // A match without a timeline is left as it is, while the rest of the document is still
        // updated.
        const auto it = comp.matches.find(Text(match["match_id"]));
        if (it != comp.matches.end()) {
            Apply(match, *it->second.timeline, now - static_cast<double>(it->second.kickOff));
        }
    };
    Json& result = doc["result"];
    // An empty matchId means the listing, whose result is an array of days; otherwise result is
    // the match object itself.
    if (route.matchId.empty()) {
        if (!result.is_array()) {
            return std::nullopt;
        }
        for (Json& day : result) {
            if (day.is_object() && day.contains("matches") && day["matches"].is_array()) {
                for (Json& match : day["matches"]) {
                    update(match);
                }
            }
        }
    } else {
        update(result);
    }
    // The replace handler writes a replacement character for invalid UTF-8 where dump would
    // otherwise throw. ordered_json keeps the keys in their stored order.
    return doc.dump(2, ' ', false, Json::error_handler_t::replace);
}
