// The live demo day: the matches of a competition that are running or not started when the
// server starts play out on the server's clock, each after a timeline of handball events
// generated from a seed. The stored documents give the day, the kick-offs and the rosters;
// the statistics, statuses and scores come from the timelines.
//
//   MatchTimeline t = MatchTimeline::Generate(seed, {positionsOfA, positionsOfB});
//   auto lines = t.At(25 * 60.0);   // every player's values 25 minutes in
//
//   LiveDay day(folder);
//   auto doc = day.Rewrite({"demo", "1005"}, storedDetails, 120.0);  // 120 s after kick-off
//   // of the latest running match
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "SampleBackendFiles.h"

enum class LiveEventKind { Miss, Goal, SevenMetreMiss, SevenMetreGoal, Yellow, TwoMinutes, Red };

struct LiveEvent {
    int second = 0;  // of match time, from 0 up to (not including) kMatchSeconds
    int team = 0;    // 0: team_a, 1: team_b
    int player = 0;  // index in the team's players_statistics
    LiveEventKind kind = LiveEventKind::Miss;
};

// One player's values at some moment of a match.
struct LivePlayerLine {
    int goals = 0, shots = 0, sevenMetreGoals = 0, sevenMetreShots = 0;
    int yellow = 0, twoMinutes = 0, red = 0;
    bool operator==(const LivePlayerLine&) const = default;
};

class MatchTimeline {
public:
    static constexpr int kMatchSeconds = 60 * 60;

    // Positions of each team's players, in roster order; a "Goalkeeper" takes no shots.
    // The same seed and rosters always give the same timeline. Goals come at least every
    // 2 * kMatchSeconds / (goals of the match) seconds, so a running match always moves on.
    static MatchTimeline Generate(std::uint64_t seed,
                                  const std::array<std::vector<std::string>, 2>& positions);

    // In time order: a goal is also its shot, a third 2-minute suspension is followed by a
    // red card at the same second, and a red-carded player has no later event.
    const std::vector<LiveEvent>& Events() const { return events; }
    // Every player's values after `matchSecond` seconds of play (the events before it).
    std::array<std::vector<LivePlayerLine>, 2> At(double matchSecond) const;

private:
    std::array<std::size_t, 2> players{};
    std::vector<LiveEvent> events;
};

// A stable seed for a competition's match.
std::uint64_t LiveSeed(std::string_view competition, std::string_view matchId);

class LiveDay {
public:
    explicit LiveDay(const DataFolder& theFolder) : folder(theFolder) {}

    // `document` is the stored listing (an empty match id) or details of that match;
    // `daySeconds` is how far the day's clock has moved since the server started. The
    // rewritten document, or nullopt when it stays as stored (not a match document, a
    // competition without running or upcoming matches, a document that does not parse).
    std::optional<std::string> Rewrite(const MatchRoute& route, const std::string& document,
                                       double daySeconds);

private:
    struct Match {
        std::int64_t kickOff = 0;  // seconds of the day's calendar
        std::shared_ptr<const MatchTimeline> timeline;
    };
    struct Competition {
        bool live = false;
        std::int64_t start = 0;                // the day's clock at the server's start
        std::map<std::string, Match> matches;  // the live ones, by id
    };
    const Competition& CompetitionOf(const std::string& name);

    const DataFolder& folder;
    std::mutex mutex;
    std::map<std::string, Competition> competitions;
};
