// One team of the match detail: picks its team out of the selected match and fills its player
// cards when the detail is shown.
#pragma once

#include <cstdint>
#include <vector>

#include "matchdata/MatchEvents.h"
#include "matchui/PlayerCard.h"
#include "shell/AppStateSubscriber.h"

class MatchMenuItem;
class DataLocator;

class TeamDataDisplay final : public Component {
public:
    KLOStatsData::Teams ThisTeam = KLOStatsData::Teams::TA;
    RefList<PlayerCard> MainPlayers;
    KLOStatsData::TeamStatsPtr thisteamstats;
    RefList<MatchMenuItem> menuitems;
    Ref<AppStateSubscriber> stateSubscriber;
    Ref<DataLocator> dataLocator;
    // A team has more players than cards: the cards show them a page at a time, with next and
    // previous controls and a page indicator ("1 / 2") that are there only when there is more
    // than one page. A card follows its player by identity through live updates, whatever
    // order the backend lists them in.
    RefList<SceneObject> PagingControls;
    Ref<TextLabel> PageIndicator;
    std::int32_t curntPage = 0;
    std::vector<KLOStatsData::PlayerStatsPtr> shownPlayers;  // in the order the cards show them

    void OnSetMatchData(const KLOStatsData::MatchStatsPtr& match);
    void OnDoneLoadingPlayersData();
    void UpdateMatchData(const KLOStatsData::MatchStatsPtr& match);
    void SetPlayerStats(const std::vector<KLOStatsData::PlayerStatsPtr>& stats,
                        const TexturePtr& bgflagtex);
    void UpdatePlayerStats(const std::vector<KLOStatsData::PlayerStatsPtr>& newstats);
    void NextPage();
    void PreviousPage();
    std::int32_t PageCount() const;

protected:
    void OnActivate() override;
    void OnDestroy() override;

private:
    KLOStatsData::TeamStatsPtr TeamOf(const KLOStatsData::MatchStatsPtr& match) const;
    // Fills the cards of the current page; `refill` also those that already show their player.
    void ShowPage(bool refill);
    TexturePtr background;
};
