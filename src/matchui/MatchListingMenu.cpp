/*
 * Filters the loaded matches down to one status and deals them out to a fixed set of entry slots.
 * A list broadcast stores the matches in allMatches; FilterMatchesInList derives filteredMatches
 * and maxPage from them, and AssignMatchesData hands one page to the slots. Entering the state
 * filters again before drawing, while refreshes and page turns do nothing unless the list is
 * shown. ShowPaging reads shown, curntPage and maxPage, so it has to run after they are set.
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
    // One page is as long as the slot list. AssignMatchesData indexes MenuItems up to step, so the
    // slots must be in place before this runs and must not shrink afterwards.
    step = static_cast<std::int32_t>(MenuItems.size());
    filteredMatches.clear();
    if (auto* locator = GetEngine().FindFirst<DataLocator>()) {
        locator->BroadcastMatchListData.Add(*this, &MatchListingMenu::OnBroadcastMatchListData);
        locator->BroadcastMatchData.Add(*this, &MatchListingMenu::OnMatchRefreshed);
        locator->BroadcastMatchListRefreshed.Add(*this, &MatchListingMenu::OnMatchListRefreshed);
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
            if (m && m->match_status == RetrievededMatchesStatus) {
                filteredMatches.push_back(m);
            }
        }
    }
    const auto count = static_cast<std::int32_t>(filteredMatches.size());
    // Index of the last page, counted from 0: 7 matches on 3 slots give (7 - 1) / 3 = 2, and 6
    // give 1. No matches or no slots give 0, which also avoids dividing by zero.
    maxPage = (count == 0 || step == 0) ? 0 : (count - 1) / step;
}

void MatchListingMenu::AssignMatchesData(std::int32_t pagenum) {
    for (std::int32_t i = 0; i < step; ++i) {
        const auto& slot = MenuItems[static_cast<std::size_t>(i)];
        // Position in the filtered list: slot 1 of page 2 with 3 slots is 1 + 2 * 3 = 7. Slots
        // past the end are switched off below.
        const std::int64_t k =
            static_cast<std::int64_t>(i) + static_cast<std::int64_t>(pagenum) * step;
        if (!filteredMatches.empty() && k >= 0 &&
            k < static_cast<std::int64_t>(filteredMatches.size())) {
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
    // Cleared first, because ShowPaging hides the controls on the strength of it.
    shown = false;
    ShowPaging();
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
    ShowPaging();
}

void MatchListingMenu::OnMatchRefreshed(const KLOStatsData::MatchStatsPtr&) {
    OnMatchListRefreshed();
}

void MatchListingMenu::OnMatchListRefreshed() {
    // A hidden list can skip this: OnDoAction filters afresh when it is next shown.
    if (!shown) {
        return;
    }
    FilterMatchesInList();
    // The list may have lost its last page: on page 2 with 3 slots, going from 7 matches to 6
    // lowers maxPage to 1, and the page follows.
    curntPage = std::min(curntPage, maxPage);
    AssignMatchesData(curntPage);
    if (filteredMatches.empty() && !MenuItems.empty()) {
        // Its last match has gone to another list: so does the header.
        DisableHeaders.Invoke();
    }
    ShowPaging();
}

void MatchListingMenu::ShowPaging() {
    // A single page has nowhere to go: no controls, and nothing to count.
    const bool show = shown && maxPage > 0;
    for (auto& control : PagingControls) {
        if (control) {
            control->SetActive(show);
        }
    }
    if (PageIndicator) {
        PageIndicator->text = std::to_string(curntPage + 1) + " / " + std::to_string(maxPage + 1);
        PageIndicator->Object().SetActive(show);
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
    ShowPaging();
}

void MatchListingMenu::PreviousPage() {
    if (!shown) {
        return;
    }
    if (curntPage > 0) {
        --curntPage;
    }
    AssignMatchesData(curntPage);
    ShowPaging();
}
