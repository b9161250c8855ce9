/*
 * Keeps one side of the selected match and hands its players to the cards by index. Choosing a
 * match, from a list entry or from the backend's loaded details, only stores the team; the cards
 * are filled when the app enters MatchStats. Live records arrive through UpdateMatchData, which
 * replaces the stored team and the players behind the cards without redrawing them.
 */
#include "matchui/TeamDataDisplay.h"

#include "matchdata/BackendModule.h"
#include "matchdata/DataLocator.h"
#include "matchui/MatchMenuItem.h"

using KLOAppStates::AppStates;

void TeamDataDisplay::OnActivate() {
    // A repeated activation registers again; every listener is keyed by this component and its
    // method, so the earlier registration is replaced rather than doubled.
    if (auto* locator = GetEngine().FindFirst<DataLocator>()) {
        dataLocator = locator;
        locator->BroadcastMatchData.Remove(*this, &TeamDataDisplay::UpdateMatchData);
        locator->BroadcastMatchData.Add(*this, &TeamDataDisplay::UpdateMatchData);
    }
    // Collected afresh on each activation, or the entries would be listed twice.
    menuitems.clear();
    for (auto* item : GetEngine().FindAll<MatchMenuItem>()) {
        menuitems.emplace_back(item);
        item->SetMatchData.Remove(*this, &TeamDataDisplay::OnSetMatchData);
        item->SetMatchData.Add(*this, &TeamDataDisplay::OnSetMatchData);
    }
    // One subscriber serves every activation; its state and listener are set only when it is first
    // added.
    if (!stateSubscriber) {
        auto& subscriber = Object().Add<AppStateSubscriber>();
        subscriber.StateOfIntrest = AppStates::MatchStats;
        subscriber.DoAction.Add(*this, &TeamDataDisplay::OnDoneLoadingPlayersData);
        stateSubscriber = subscriber;
    }
    if (auto* backend = BackendModule::Instance()) {
        backend->MatchDetailsLoaded.Remove(*this, &TeamDataDisplay::OnSetMatchData);
        backend->MatchDetailsLoaded.Add(*this, &TeamDataDisplay::OnSetMatchData);
    }
}

void TeamDataDisplay::OnDestroy() {
    if (auto* backend = BackendModule::Instance()) {
        backend->MatchDetailsLoaded.Remove(*this, &TeamDataDisplay::OnSetMatchData);
    }
}

KLOStatsData::TeamStatsPtr TeamDataDisplay::TeamOf(const KLOStatsData::MatchStatsPtr& match) const {
    // Checked before the address of a team inside the match is taken; a match that exists
    // therefore always yields a team.
    if (!match) {
        return nullptr;
    }
    // The team is part of its match record: share the match's ownership.
    return ThisTeam == KLOStatsData::Teams::TB ? KLOStatsData::TeamStatsPtr(match, &match->team_b)
                                               : KLOStatsData::TeamStatsPtr(match, &match->team_a);
}

void TeamDataDisplay::OnSetMatchData(const KLOStatsData::MatchStatsPtr& match) {
    if (match) {
        // The pointer shares ownership of the match, so the whole record stays alive while the
        // team is kept here.
        thisteamstats = TeamOf(match);
    }
}

void TeamDataDisplay::OnDoneLoadingPlayersData() {
    if (thisteamstats) {
        SetPlayerStats(thisteamstats->players_statistics, thisteamstats->bgflagtex);
    }
}

void TeamDataDisplay::UpdateMatchData(const KLOStatsData::MatchStatsPtr& match) {
    if (!match) {
        return;
    }
    thisteamstats = TeamOf(match);
    UpdatePlayerStats(thisteamstats->players_statistics);
}

void TeamDataDisplay::SetPlayerStats(const std::vector<KLOStatsData::PlayerStatsPtr>& stats,
                                     const TexturePtr& bgflagtex) {
    // With 7 cards and 5 players, cards 0 to 4 are filled and 5 and 6 are left alone; players
    // beyond the last card are not shown.
    for (std::size_t i = 0; i < MainPlayers.size(); ++i) {
        // A card with no player of that index keeps what it showed.
        if (MainPlayers[i] && i < stats.size()) {
            MainPlayers[i]->SetPlayerData(stats[i], bgflagtex);
        }
    }
}

void TeamDataDisplay::UpdatePlayerStats(const std::vector<KLOStatsData::PlayerStatsPtr>& newstats) {
    for (std::size_t i = 0; i < MainPlayers.size(); ++i) {
        if (MainPlayers[i] && i < newstats.size()) {
            MainPlayers[i]->UpdatePlayerData(newstats[i]);
        }
    }
}
