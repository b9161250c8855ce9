// The match records: the backend's listing of a day's matches and the details of one match, read
// from JSON whose keys are the field names, plus the images and the date added at run time.
//
//   auto details = KLOStatsData::MatchStatsRoot::CreateFromJSON(body);
//   if (!details || !details->result) return;  // not JSON, or no match in it
//   const KLOStatsData::MatchStatsPtr& match = details->result;
//
// Records are shared, never copied: a match on display is the same object as the one in the
// list. Every statistic stays the text the backend sent; the downloaded textures belong to the
// record that holds them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/data/Dates.h"
#include "platform/render/Texture.h"

namespace KLOStatsData {

enum class Teams : std::int32_t { TA = 0, TB = 1 };

struct PlayerStats {
    std::string player_name;
    std::string player_number;
    std::string no_of_yellow_cards;
    std::string no_of_2mins_eliminations;
    std::string no_of_red_cards;
    std::string no_of_exclusions;
    std::string all_shots_percentage;
    std::string score;
    std::string total_shots;
    std::string player_img_hq;
    std::string position;
    TexturePtr player_texture;  // run time: the downloaded player_img_hq

    template <class V>
    void Fields(V& v) {
        v("player_name", player_name);
        v("player_number", player_number);
        v("no_of_yellow_cards", no_of_yellow_cards);
        v("no_of_2mins_eliminations", no_of_2mins_eliminations);
        v("no_of_red_cards", no_of_red_cards);
        v("no_of_exclusions", no_of_exclusions);
        v("all_shots_percentage", all_shots_percentage);
        v("score", score);
        v("total_shots", total_shots);
        v("player_img_hq", player_img_hq);
        v("position", position);
    }
};

using PlayerStatsPtr = std::shared_ptr<PlayerStats>;

// A player is known by shirt number and name, wherever the backend lists them.
inline bool SamePlayer(const PlayerStats& a, const PlayerStats& b) {
    return a.player_number == b.player_number && a.player_name == b.player_name;
}

struct TeamStats {
    std::string team_name;
    std::string rounded_flag;
    std::string background_flag;
    TexturePtr flagtex;    // run time: the downloaded rounded_flag
    TexturePtr bgflagtex;  // run time: the downloaded background_flag
    std::string score;
    std::string no_of_yellow_cards;
    std::string no_of_2mins_elimimnations;  // the backend's spelling for teams
    std::string no_of_red_cards;
    std::string no_of_exclusions;
    std::string no_of_7m_total_shots;
    std::string no_of_total_shots;
    std::vector<PlayerStatsPtr> players_statistics;

    template <class V>
    void Fields(V& v) {
        v("team_name", team_name);
        v("rounded_flag", rounded_flag);
        v("background_flag", background_flag);
        v("score", score);
        v("no_of_yellow_cards", no_of_yellow_cards);
        v("no_of_2mins_elimimnations", no_of_2mins_elimimnations);
        v("no_of_red_cards", no_of_red_cards);
        v("no_of_exclusions", no_of_exclusions);
        v("no_of_7m_total_shots", no_of_7m_total_shots);
        v("no_of_total_shots", no_of_total_shots);
        v("players_statistics", players_statistics);
    }
};

struct MatchStats {
    std::string match_id;
    std::string match_media_album_id;
    std::string live_streaming_url;
    std::string number;
    std::string match_date;
    DateTime cvtdate;  // run time: match_date parsed; "no date" until then
    std::string local_time;
    std::string gmt_time;
    std::string match_status;  // "Not started", "Running" or "Finished"
    std::string match_status_key;
    std::string round_name;
    std::string group_name;
    std::string match_period;
    std::string venue_name;
    std::string city;
    bool is_players_voting_active = false;
    std::vector<std::string> referees_names;
    // Plain members: a match always has both teams to show, empty when the backend left one out.
    // To hand a team out by reference, alias the match: TeamStatsPtr(match, &match->team_a).
    TeamStats team_a;
    TeamStats team_b;
    std::string team_winner;

    template <class V>
    void Fields(V& v) {
        v("match_id", match_id);
        v("match_media_album_id", match_media_album_id);
        v("live_streaming_url", live_streaming_url);
        v("number", number);
        v("match_date", match_date);
        v("local_time", local_time);
        v("gmt_time", gmt_time);
        v("match_status", match_status);
        v("match_status_key", match_status_key);
        v("round_name", round_name);
        v("group_name", group_name);
        v("match_period", match_period);
        v("venue_name", venue_name);
        v("city", city);
        v("is_players_voting_active", is_players_voting_active);
        v("referees_names", referees_names);
        v("team_a", team_a);
        v("team_b", team_b);
        v("team_winner", team_winner);
    }
};

using MatchStatsPtr = std::shared_ptr<MatchStats>;
using TeamStatsPtr = std::shared_ptr<TeamStats>;

// One day of the listing.
struct Result {
    std::string date;
    std::vector<MatchStatsPtr> matches;

    template <class V>
    void Fields(V& v) {
        v("date", date);
        v("matches", matches);
    }
};

// The listing response: only the first day of result is used.
struct MatchListingRoot {
    std::int32_t status = 0;
    std::string message;
    std::vector<Result> result;

    // Null, with the reason in the log, when the text is not a JSON object or its records would
    // take more than kMaxJsonRecordBytes.
    static std::shared_ptr<MatchListingRoot> CreateFromJSON(std::string_view jsonString);

    template <class V>
    void Fields(V& v) {
        v("status", status);
        v("message", message);
        v("result", result);
    }
};

// The details response of one match; result is null when the response holds no match object.
struct MatchStatsRoot {
    std::int32_t status = 0;
    MatchStatsPtr result;
    std::string message;

    // Null, with the reason in the log, when the text is not a JSON object or its records would
    // take more than kMaxJsonRecordBytes. match_date is left unparsed: the backend client
    // parses it, because a date it rejects drops the whole response.
    static std::shared_ptr<MatchStatsRoot> CreateFromJSON(std::string_view jsonString);

    template <class V>
    void Fields(V& v) {
        v("status", status);
        v("result", result);
        v("message", message);
    }
};

// Parses match_date into cvtdate. An empty match_date leaves cvtdate as "no date" and counts as
// success; a date the parser rejects returns false and leaves cvtdate unchanged. zoneless places
// a date written without a zone: the match list treats such dates as UTC and shows them in local
// time, which is ZonelessAs::Utc.
bool ConvertMatchDate(MatchStats& match, ZonelessAs zoneless);

// MatchStatsEvent and MatchIdEvent are in MatchEvents.h: they need the engine's event type.

}  // namespace KLOStatsData
