// The statistics scene's meeting point for match data: keeps the day's list and the last
// refreshed match for the whole process and re-broadcasts them.
#pragma once

#include "matchdata/MatchEvents.h"
#include "platform/engine/Event.h"

class DataLocator final : public Component {
public:
    KLOStatsData::MatchStatsEvent BroadcastMatchData;
    Event<> BroadcastMatchListData;

    void OnMatchListRecived(const KLOStatsData::MatchList& recived);
    // Broadcasts a refreshed match after it has taken its listed record's place in matchesList.
    void OnMatchDataUpdated(const KLOStatsData::MatchStatsPtr& match);
    static KLOStatsData::MatchList GetMatchListData() { return matchesList; }
    static KLOStatsData::MatchStatsPtr GetSelectedMatchData() { return SelectedMatch; }

    // Process-wide: they outlive the scene and a relaunch of the system.
    static inline KLOStatsData::MatchList matchesList;
    static inline KLOStatsData::MatchStatsPtr SelectedMatch;

protected:
    void OnFirstFrame() override;
};
