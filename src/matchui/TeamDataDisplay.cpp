/*
 * Keeps one team's players on a page of cards, through selection, live updates and page turns.
 * Selecting a match or loading its details stores the team in thisteamstats; entering MatchStats
 * then copies its players into shownPlayers and draws page 0. A live record goes through
 * UpdateMatchData, which merges the new players into shownPlayers without changing the order of
 * those already there. ShowPage draws from shownPlayers, curntPage and background, so these are
 * set before it is called.
 */
#include "matchui/TeamDataDisplay.h"

#include <algorithm>

#include "matchdata/BackendModule.h"
#include "matchdata/DataLocator.h"
#include "matchui/BigCardsManager.h"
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
    menuitems.clear();
    for (auto* item : GetEngine().FindAll<MatchMenuItem>()) {
        menuitems.emplace_back(item);
        item->SetMatchData.Remove(*this, &TeamDataDisplay::OnSetMatchData);
        item->SetMatchData.Add(*this, &TeamDataDisplay::OnSetMatchData);
    }
    // Added once: activation can repeat, and a second subscriber would run the fill twice.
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
    if (!match) {
        return nullptr;
    }
    // The team is part of its match record: share the match's ownership.
    return ThisTeam == KLOStatsData::Teams::TB ? KLOStatsData::TeamStatsPtr(match, &match->team_b)
                                               : KLOStatsData::TeamStatsPtr(match, &match->team_a);
}

// Stores the team without touching the cards, so the match has to arrive before the MatchStats
// state is entered. A null match keeps the earlier team.
void TeamDataDisplay::OnSetMatchData(const KLOStatsData::MatchStatsPtr& match) {
    if (match) {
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
    // The cards go first: this step copies known photos into the new records, and the manager is
    // then handed those same records.
    UpdatePlayerStats(thisteamstats->players_statistics);
    if (auto* manager = GetEngine().FindFirst<BigCardsManager>()) {
        manager->OnPlayersUpdated(ThisTeam, thisteamstats->players_statistics);
    }
}

void TeamDataDisplay::SetPlayerStats(const std::vector<KLOStatsData::PlayerStatsPtr>& stats,
                                     const TexturePtr& bgflagtex) {
    shownPlayers.clear();
    for (const auto& player : stats) {
        // Nulls are dropped here and in UpdatePlayerStats, which is why shownPlayers can be
        // dereferenced without a check.
        if (player) {
            shownPlayers.push_back(player);
        }
    }
    background = bgflagtex;
    curntPage = 0;
    ShowPage(true);
}

void TeamDataDisplay::UpdatePlayerStats(const std::vector<KLOStatsData::PlayerStatsPtr>& newstats) {
    // Each player shown keeps its place, in its new record; players new to the team come after
    // them, and a player the backend no longer lists goes.
    std::vector<KLOStatsData::PlayerStatsPtr> fresh;
    // Marks new records already taken, so that none is used twice. With A, B, C shown and C, D, A
    // arriving, the first loop yields A, C and the second appends D; B is gone.
    std::vector<bool> placed(newstats.size(), false);
    for (const auto& shown : shownPlayers) {
        for (std::size_t n = 0; n < newstats.size(); ++n) {
            if (!placed[n] && newstats[n] && KLOStatsData::SamePlayer(*newstats[n], *shown)) {
                placed[n] = true;
                // A photo the new record brings itself wins over the old one.
                if (!newstats[n]->player_texture) {
                    newstats[n]->player_texture = shown->player_texture;
                }
                fresh.push_back(newstats[n]);
                break;
            }
        }
    }
    for (std::size_t n = 0; n < newstats.size(); ++n) {
        if (!placed[n] && newstats[n]) {
            fresh.push_back(newstats[n]);
        }
    }
    shownPlayers = std::move(fresh);
    // Fewer players can mean fewer pages. PageCount is at least 1, so the page never drops below
    // 0.
    curntPage = std::min(curntPage, PageCount() - 1);
    const std::size_t first = static_cast<std::size_t>(curntPage) * MainPlayers.size();
    for (std::size_t i = 0; i < MainPlayers.size(); ++i) {
        auto& card = MainPlayers[i];
        if (!card || first + i >= shownPlayers.size()) {
            continue;
        }
        const auto& player = shownPlayers[first + i];
        // A card still on its player takes the new record here, which makes its pointer equal to
        // the one in shownPlayers; ShowPage(false) then leaves it undrawn.
        if (card->thisplayer && KLOStatsData::SamePlayer(*card->thisplayer, *player)) {
            card->UpdatePlayerData(player);
        }
    }
    // Cards whose player went or moved show who is there now.
    ShowPage(false);
}

std::int32_t TeamDataDisplay::PageCount() const {
    // An empty team still counts as one page, and no cards would otherwise divide by zero.
    if (MainPlayers.empty() || shownPlayers.empty()) {
        return 1;
    }
    // Rounds up: 11 players on 5 cards give (11 + 4) / 5 = 3 pages, 10 give 14 / 5 = 2.
    return static_cast<std::int32_t>((shownPlayers.size() + MainPlayers.size() - 1) /
                                     MainPlayers.size());
}

void TeamDataDisplay::ShowPage(bool refill) {
    const std::size_t first = static_cast<std::size_t>(curntPage) * MainPlayers.size();
    for (std::size_t i = 0; i < MainPlayers.size(); ++i) {
        auto& card = MainPlayers[i];
        if (!card) {
            continue;
        }
        if (first + i < shownPlayers.size()) {
            const auto& player = shownPlayers[first + i];
            // Compares records, not identities: another record object counts as a change even for
            // the same player.
            if (refill || card->thisplayer != player) {
                card->SetPlayerData(player, background);
            }
            card->Object().SetActive(true);
        } else {
            // No player for this card on this page: nobody's leftovers either.
            card->Object().SetActive(false);
        }
    }
    const bool paged = PageCount() > 1;
    for (auto& control : PagingControls) {
        if (control) {
            control->SetActive(paged);
        }
    }
    if (PageIndicator) {
        PageIndicator->text = std::to_string(curntPage + 1) + " / " + std::to_string(PageCount());
        PageIndicator->Object().SetActive(paged);
    }
}

void TeamDataDisplay::NextPage() {
    if (curntPage + 1 < PageCount()) {
        ++curntPage;
    }
    // Every card gets a full redraw; on the last page this shows the same players again.
    ShowPage(true);
}

void TeamDataDisplay::PreviousPage() {
    if (curntPage > 0) {
        --curntPage;
    }
    ShowPage(true);
}
