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
    // The next and previous controls and the page indicator ("1 / 3"): on screen only while
    // the list has more than one page.
    RefList<SceneObject> PagingControls;
    Ref<TextLabel> PageIndicator;

    void NextPage();
    void PreviousPage();
    void AssignMatchesData(std::int32_t pagenum);
    void OnBroadcastMatchListData();
    void FilterMatchesInList();
    void OnDoAction();
    void OnUnDoAction();
    // A live record replaced a listed one: a list on screen shows it at once.
    void OnMatchRefreshed(const KLOStatsData::MatchStatsPtr& match);
    // The day's list was refreshed: a list on screen shows the new records in place, on the
    // page it showed unless that page has emptied.
    void OnMatchListRefreshed();
    bool Shown() const { return shown; }

protected:
    void OnCreate() override;

private:
    void ShowPaging();
    bool shown = false;
};
