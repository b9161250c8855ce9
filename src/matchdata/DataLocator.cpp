#include "matchdata/DataLocator.h"

#include "matchdata/BackendModule.h"

void DataLocator::OnFirstFrame() {
    auto* backend = GetEngine().FindFirst<BackendModule>();
    if (!backend) {
        return;
    }
    backend->MatchesListRecieved.Set(*this, &DataLocator::OnMatchListRecived);
    backend->MatchDataUpdated.Add(*this, &DataLocator::OnMatchDataUpdated);
}

void DataLocator::OnMatchListRecived(const KLOStatsData::MatchList& recived) {
    matchesList = recived;
    BroadcastMatchListData.Invoke();
}

void DataLocator::OnMatchDataUpdated(const KLOStatsData::MatchStatsPtr& match) {
    BroadcastMatchData.Invoke(match);
    SelectedMatch = match;
}
