/*
 * Filters the loaded matches down to one status and shows them a page at a time in a fixed set of
 * slots. Loaded lists and live records both go through FilterMatchesInList, which rebuilds the
 * filtered list and the last page number; AssignMatchesData then puts one page of it into the
 * slots. Paging and live redraws act only between OnDoAction and OnUnDoAction, which set and clear
 * the shown flag.
 */
#include "matchui/MatchListingMenu.h"

#include <algorithm>

#include "matchdata/DataLocator.h"

using KLOAppStates::AppStates;

void MatchListingMenu::OnCreate() {
    auto& subscriber = Object().Add<AppStateSubscriber>();
    subscriber.StateOfIntrest = AppStates::MatchListing;
    subscriber.DoAction.Add(*this, &MatchListingMenu::OnDoAction);
    subscriber.UnDoAction.Add(*this, &MatchListingMenu::OnUnDoAction);
    stateSubscriber = subscriber;
    // The page size is the slot count at creation; MenuItems must not shrink later, because
    // AssignMatchesData indexes it up to step.
    step = static_cast<std::int32_t>(MenuItems.size());
    filteredMatches.clear();
    if (auto* locator = GetEngine().FindFirst<DataLocator>()) {
        locator->BroadcastMatchListData.Add(*this, &MatchListingMenu::OnBroadcastMatchListData);
        locator->BroadcastMatchData.Add(*this, &MatchListingMenu::OnMatchRefreshed);
    }
    OnUnDoAction();
}

void MatchListingMenu::OnBroadcastMatchListData() {
    allMatches = DataLocator::GetMatchListData();
    FilterMatchesInList();
}

void MatchListingMenu::FilterMatchesInList() {
    // Each list replaces the last: a second load must not show its matches twice.
    filteredMatches.clear();
    if (allMatches) {
        for (auto& m : *allMatches) {
            // Null records are dropped here, so the code that fills the slots need not test for
            // them.
            if (m && m->match_status == RetrievededMatchesStatus) {
                filteredMatches.push_back(m);
            }
        }
    }
    const auto count = static_cast<std::int32_t>(filteredMatches.size());
    // The last page, counted from 0: with 5 slots, 10 matches give 9 / 5 = 1 and 11 give 10 / 5 =
    // 2. No matches or no slots give 0, which also avoids dividing by zero.
    maxPage = (count == 0 || step == 0) ? 0 : (count - 1) / step;
}

void MatchListingMenu::AssignMatchesData(std::int32_t pagenum) {
    for (std::int32_t i = 0; i < step; ++i) {
        const auto& slot = MenuItems[static_cast<std::size_t>(i)];
        // Slot 3 of page 2 with 5 slots shows match 3 + 2 * 5 = 13; 64 bits keep a large page
        // number from overflowing.
        const std::int64_t k =
            static_cast<std::int64_t>(i) + static_cast<std::int64_t>(pagenum) * step;
        if (!filteredMatches.empty() && k >= 0 &&
            k < static_cast<std::int64_t>(filteredMatches.size())) {
            // Matches fill a page from slot 0 without gaps, so this fires once for a page with
            // matches and not for an empty one.
            if (i == 0) {
                EnableHeaders.Invoke();
            }
            if (slot) {
                slot->match = filteredMatches[static_cast<std::size_t>(k)];
                slot->DisplayData();
                slot->Object().SetActive(true);
            }
        } else if (slot) {
            slot->Object().SetActive(false);
        }
    }
}

void MatchListingMenu::OnUnDoAction() {
    shown = false;
    ShowPagingControls(false);
    for (auto& slot : MenuItems) {
        if (slot) {
            slot->Object().SetActive(false);
        }
    }
    if (!MenuItems.empty()) {
        DisableHeaders.Invoke();
    }
}

void MatchListingMenu::OnDoAction() {
    // Live refreshes may have replaced records or moved a match to another status since the
    // list was filtered.
    FilterMatchesInList();
    shown = true;
    curntPage = 0;
    AssignMatchesData(0);
    ShowPagingControls(!filteredMatches.empty());
}

void MatchListingMenu::OnMatchRefreshed(const KLOStatsData::MatchStatsPtr&) {
    if (!shown) {
        return;
    }
    FilterMatchesInList();
    // If 11 matches in 5 slots drop to 10 while page 2 is open, page 1 is shown instead.
    curntPage = std::min(curntPage, maxPage);
    AssignMatchesData(curntPage);
    ShowPagingControls(!filteredMatches.empty());
}

void MatchListingMenu::ShowPagingControls(bool show) {
    for (auto& control : PagingControls) {
        if (control) {
            control->SetActive(show);
        }
    }
}

void MatchListingMenu::NextPage() {
    if (!shown) {
        return;
    }
    if (curntPage < maxPage) {
        ++curntPage;
    }
    AssignMatchesData(curntPage);
}

void MatchListingMenu::PreviousPage() {
    if (!shown) {
        return;
    }
    if (curntPage > 0) {
        --curntPage;
    }
    AssignMatchesData(curntPage);
}
