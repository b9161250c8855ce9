// The match list of one status, one page of fixed entry slots at a time; shown while the app
// state is MatchListing. Each showing starts at page 0 with the newest record of every match.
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
    RefList<MatchMenuItem> MenuItems;
    Event<> DisableHeaders;
    Event<> EnableHeaders;
    KLOStatsData::MatchList allMatches;
    std::int32_t step = 0;
    std::int32_t curntPage = 0;
    std::int32_t maxPage = 0;
    std::vector<KLOStatsData::MatchStatsPtr> filteredMatches;
    Ref<AppStateSubscriber> stateSubscriber;
    // The next and previous controls: on screen only while the list shows a match.
    RefList<SceneObject> PagingControls;

    void NextPage();
    void PreviousPage();
    void AssignMatchesData(std::int32_t pagenum);
    void OnBroadcastMatchListData();
    void FilterMatchesInList();
    void OnDoAction();
    void OnUnDoAction();
    // A live record replaced a listed one: a list on screen shows it at once.
    void OnMatchRefreshed(const KLOStatsData::MatchStatsPtr& match);
    bool Shown() const { return shown; }

protected:
    void OnCreate() override;

private:
    void ShowPagingControls(bool show);
    bool shown = false;
};
