// One team of the match detail: picks its team out of the selected match and fills its player
// cards when the detail is shown.
#pragma once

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

    void OnSetMatchData(const KLOStatsData::MatchStatsPtr& match);
    void OnDoneLoadingPlayersData();
    void UpdateMatchData(const KLOStatsData::MatchStatsPtr& match);
    void SetPlayerStats(const std::vector<KLOStatsData::PlayerStatsPtr>& stats,
                        const TexturePtr& bgflagtex);
    void UpdatePlayerStats(const std::vector<KLOStatsData::PlayerStatsPtr>& newstats);

protected:
    void OnActivate() override;
    void OnDestroy() override;

private:
    KLOStatsData::TeamStatsPtr TeamOf(const KLOStatsData::MatchStatsPtr& match) const;
};
