// The statistics scene's meeting point for match data: keeps the day's list and the last
// refreshed match for the whole process and re-broadcasts them.
#pragma once

#include "matchdata/MatchEvents.h"
#include "platform/engine/Event.h"

class DataLocator final : public Component {
public:
    KLOStatsData::MatchStatsEvent BroadcastMatchData;
    Event<> BroadcastMatchListData;
    // Fired when a refresh of the day's list has replaced matchesList's records.
    Event<> BroadcastMatchListRefreshed;

    void OnMatchListRecived(const KLOStatsData::MatchList& recived);
    // A refresh of the day's list: the records in matchesList's own array are replaced, so
    // that everyone who holds the array sees the new ones; pictures carry over.
    void OnMatchListRefreshed(const KLOStatsData::MatchList& fresh);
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
