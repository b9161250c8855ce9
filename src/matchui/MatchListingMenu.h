// The match list of one status, one page of fixed entry slots at a time; shown while the app
// state is MatchListing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "matchdata/MatchEvents.h"
#include "matchui/MatchMenuItem.h"
#include "shell/AppStateSubscriber.h"

class MatchListingMenu final : public Component {
public:
    std::string RetrievededMatchesStatus;
    std::vector<Ref<MatchMenuItem>> MenuItems;
    Event<> DisableHeaders;
    Event<> EnableHeaders;
    KLOStatsData::MatchList allMatches;
    std::int32_t step = 0;
    std::int32_t curntPage = 0;
    std::int32_t maxPage = 0;
    std::vector<KLOStatsData::MatchStatsPtr> filteredMatches;
    Ref<AppStateSubscriber> stateSubscriber;

    void NextPage();
    void PreviousPage();
    void AssignMatchesData(std::int32_t pagenum);
    void OnBroadcastMatchListData();
    void FilterMatchesInList();
    void OnDoAction();
    void OnUnDoAction();
    void RemapReferences(const CloneMap& map) override;

protected:
    void OnCreate() override;
};
