// The demo's match documents: the day's listing and every match's details, with player
// statistics drawn from a seeded sequence per match, for the `demo` and `upcoming` competitions.
#pragma once

#include <string>
#include <vector>

#include "demo/DemoTeams.h"

namespace demo {

enum class Status { NotStarted, Running, Finished };

struct MatchPlan {
    std::string id;
    std::string home, away;  // team codes
    Status status;
    std::string time;    // local kick-off "HH:mm"
    std::string period;  // match_period
    int homeScore, awayScore;
    double played;  // share of the match played, scales the statistics
    std::string venue, city, group, number;
    int awayPlayers = 16;
};

// The match_status text: "Not started", "Running", "Finished".
std::string StatusText(Status s);

// The demo day: 13 matches, finished, running and not started, in listing order.
std::vector<MatchPlan> DemoDay();
// A day whose matches have not started.
std::vector<MatchPlan> UpcomingDay();

// Writes <comp>/listing.json and <comp>/matches/<match_id>.json for each match.
void WriteCompetition(const fs::path& out, const std::string& comp,
                      const std::vector<MatchPlan>& plans, const std::vector<Team>& teams);

}  // namespace demo
