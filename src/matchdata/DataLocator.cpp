/*
 * Receives the backend client's match data, keeps it in static storage and tells its own listeners
 * about it. The first list is adopted by pointer, so matchesList and the backend's MatchList are
 * one array. Refreshes write into that array instead of replacing it, after moving already
 * downloaded pictures to the new records.
 */
#include "matchdata/DataLocator.h"

#include "matchdata/BackendModule.h"

void DataLocator::OnFirstFrame() {
    auto* backend = GetEngine().FindFirst<BackendModule>();
    if (!backend) {
        return;
    }
    backend->MatchesListRecieved.Set(*this, &DataLocator::OnMatchListRecived);
    backend->MatchListRefreshed.Set(*this, &DataLocator::OnMatchListRefreshed);
    backend->MatchDataUpdated.Add(*this, &DataLocator::OnMatchDataUpdated);
}

void DataLocator::OnMatchListRecived(const KLOStatsData::MatchList& recived) {
    matchesList = recived;
    BroadcastMatchListData.Invoke();
}

namespace {
// A refreshed record comes without pictures: it keeps those of the record it replaces whose
// URL has not changed, so the list shows its flags and nothing is fetched twice.
void CarryPictures(const KLOStatsData::TeamStats& from, KLOStatsData::TeamStats& to) {
    if (!to.flagtex && to.rounded_flag == from.rounded_flag) {
        to.flagtex = from.flagtex;
    }
    if (!to.bgflagtex && to.background_flag == from.background_flag) {
        to.bgflagtex = from.bgflagtex;
    }
    // Players are paired by picture URL, not by name or position in the list, so a reordered team
    // keeps its pictures.
    for (auto& player : to.players_statistics) {
        if (!player || player->player_texture || player->player_img_hq.empty()) {
            continue;
        }
        for (const auto& old : from.players_statistics) {
            if (old && old->player_texture && old->player_img_hq == player->player_img_hq) {
                player->player_texture = old->player_texture;
                break;
            }
        }
    }
}

void ReplaceListed(KLOStatsData::MatchList& list, const KLOStatsData::MatchStatsPtr& match) {
    if (!list) {
        return;
    }
    for (auto& listed : *list) {
        // A record that is already in the list is skipped, as it has nothing to carry over from
        // itself.
        if (listed && listed != match && listed->match_id == match->match_id) {
            CarryPictures(listed->team_a, match->team_a);
            CarryPictures(listed->team_b, match->team_b);
            listed = match;
        }
    }
}
}  // namespace

void DataLocator::OnMatchListRefreshed(const KLOStatsData::MatchList& fresh) {
    if (!fresh) {
        return;
    }
    if (!matchesList) {
        matchesList = std::make_shared<std::vector<KLOStatsData::MatchStatsPtr>>();
    }
    for (const auto& match : *fresh) {
        if (!match) {
            continue;
        }
        for (const auto& listed : *matchesList) {
            if (listed && listed != match && listed->match_id == match->match_id) {
                CarryPictures(listed->team_a, match->team_a);
                CarryPictures(listed->team_b, match->team_b);
                break;
            }
        }
    }
    *matchesList = *fresh;
    // Fired after the copy, so listeners that read matchesList find the new records.
    BroadcastMatchListRefreshed.Invoke();
}

void DataLocator::OnMatchDataUpdated(const KLOStatsData::MatchStatsPtr& match) {
    if (match) {
        ReplaceListed(matchesList, match);
    }
    // SelectedMatch changes only after the broadcast: a listener that calls GetSelectedMatchData
    // during it still gets the previous match and should use the argument.
    BroadcastMatchData.Invoke(match);
    SelectedMatch = match;
}
