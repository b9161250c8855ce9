/*
 * Runs two refresh loops, one for the match on show and one for the day's list, driven by app
 * state changes and by events from BackendModule and DataLocator. While its screen is shown, an
 * answer or a failure starts a wait of up to 30 seconds, and the end of that wait raises the event
 * that asks for the next one. Leaving a screen stops its wait and clears its notice. Both loops
 * share one indicator, which is red while either notice is on.
 */
#include "matchdata/MatchUpdateCenter.h"

#include <algorithm>

#include "matchdata/BackendModule.h"
#include "matchdata/DataLocator.h"
#include "matchui/MatchMenuItem.h"

using KLOAppStates::AppStates;

void MatchUpdateCenter::OnCreate() {
    InitSubscriber();
}

void MatchUpdateCenter::InitSubscriber() {
    auto& subscriber = Object().Add<AppStateSubscriber>();
    subscriber.StateOfIntrest = AppStates::MatchStats;
    subscriber.DoAction.Add(*this, &MatchUpdateCenter::OnDoAction);
    subscriber.UnDoAction.Add(*this, &MatchUpdateCenter::OnUndoAction);
    stateSubscriber = subscriber;
    auto& list = Object().Add<AppStateSubscriber>();
    list.StateOfIntrest = AppStates::MatchListing;
    list.DoAction.Add(*this, &MatchUpdateCenter::OnListShown);
    list.UnDoAction.Add(*this, &MatchUpdateCenter::OnListHidden);
    listSubscriber = list;
}

void MatchUpdateCenter::OnFirstFrame() {
    if (NotUpdated) {
        NotUpdated->SetActive(false);
    }
    if (ListNotUpdated) {
        ListNotUpdated->SetActive(false);
    }
    UpdateLiveMatchData = KLOStatsData::MatchIdEvent{};
    menuitems.clear();
    for (auto* item : GetEngine().FindAll<MatchMenuItem>()) {
        menuitems.emplace_back(item);
        item->SetMatchData.Add(*this, &MatchUpdateCenter::OnSetMatchData);
    }
    if (auto* backend = BackendModule::Instance()) {
        backend->MatchDetailsLoaded.Add(*this, &MatchUpdateCenter::OnSetMatchData);
    }
    if (auto* backend = GetEngine().FindFirst<BackendModule>()) {
        // Refreshed records take the same handler as a newly selected match; canUpdate decides
        // there whether a record restarts the wait or is put aside.
        backend->MatchDataUpdated.Add(*this, &MatchUpdateCenter::OnSetMatchData);
        backend->MatchUpdateFailed.Add(*this, &MatchUpdateCenter::OnMatchUpdateFailed);
        backend->MatchListUpdateFailed.Add(*this, &MatchUpdateCenter::OnMatchListUpdateFailed);
        UpdateMatchList.Add(*backend, &BackendModule::OnUpdateMatchList);
    }
    if (auto* locator = GetEngine().FindFirst<DataLocator>()) {
        locator->BroadcastMatchListData.Add(*this, &MatchUpdateCenter::OnMatchListArrived);
        locator->BroadcastMatchListRefreshed.Add(*this, &MatchUpdateCenter::OnMatchListArrived);
    }
}

void MatchUpdateCenter::OnSetMatchData(const KLOStatsData::MatchStatsPtr& match) {
    if (!match) {
        return;
    }
    // canUpdate is set while a running match's detail is shown. A record arriving then shows that
    // the backend was reached, so the notice goes and the next wait starts. Otherwise the record
    // is kept in TobeUpdated until OnDoAction picks it up.
    if (canUpdate) {
        ShowNotUpdated(false);
        timerRoutine = StartRoutine(Timer(match->match_id));
    } else {
        TobeUpdated = match;
    }
}

void MatchUpdateCenter::OnMatchUpdateFailed(const std::string& matchid) {
    if (!canUpdate) {
        return;  // the detail is no longer shown: nothing to say, nothing to try again
    }
    ShowNotUpdated(true);
    timerRoutine = StartRoutine(Timer(matchid));
}

void MatchUpdateCenter::ShowNotUpdated(bool shown) {
    notUpdatedShown = shown;
    if (NotUpdated) {
        NotUpdated->SetActive(shown);
    }
    ShowIndicator();
}

void MatchUpdateCenter::ShowListNotUpdated(bool shown) {
    listNotUpdatedShown = shown;
    if (ListNotUpdated) {
        ListNotUpdated->SetActive(shown);
    }
    ShowIndicator();
}

void MatchUpdateCenter::ShowIndicator() {
    // Red while either screen says it is not up to date, as it was before otherwise.
    const bool shown = notUpdatedShown || listNotUpdatedShown;
    // Acting on a change alone protects the saved colour: if the second notice came on while the
    // first was showing and the colour were saved again, red would be saved and later "restored".
    if (shown == indicatorRed) {
        return;
    }
    indicatorRed = shown;
    if (Indicator) {
        if (shown) {
            indicatorColour = Indicator->colour;
            Indicator->colour = Colour{1, 0, 0, 1};
        } else {
            Indicator->colour = indicatorColour;
        }
    }
}

// The id is taken by value because the coroutine outlives the call that starts it; a reference
// could dangle during the wait.
Routine MatchUpdateCenter::Timer(std::string id) {
    co_await WaitRealSeconds{kRefreshSeconds};
    UpdateLiveMatchData.Invoke(id);
}

void MatchUpdateCenter::OnDoAction() {
    // A match that is not running gets no refresh. canUpdate has to be set before the call, or
    // OnSetMatchData would just store the record again and start no timer.
    if (TobeUpdated && TobeUpdated->match_status == "Running") {
        canUpdate = true;
        OnSetMatchData(TobeUpdated);
    }
}

void MatchUpdateCenter::OnUndoAction() {
    ShowNotUpdated(false);
    if (!canUpdate) {
        return;
    }
    canUpdate = false;
    StopRoutine(timerRoutine);
}

BackendModule* MatchUpdateCenter::Backend() {
    return GetEngine().FindFirst<BackendModule>();
}

void MatchUpdateCenter::OnListShown() {
    listShown = true;
    StartListTimer();
}

void MatchUpdateCenter::OnListHidden() {
    // With the list not shown there is no timer to stop and no notice to clear.
    if (!listShown) {
        return;
    }
    listShown = false;
    StopRoutine(listTimer);
    // Nothing is asked for while another screen is shown.
    if (auto* backend = Backend()) {
        backend->CancelMatchListUpdate();
    }
    ShowListNotUpdated(false);
}

void MatchUpdateCenter::OnMatchListArrived() {
    // Noted even while the list is hidden, so that StartListTimer can count the time already
    // passed when the list shows again.
    listArrived = GetEngine().Time().realTime;
    ShowListNotUpdated(false);
    if (listShown) {
        StartListTimer();
    }
}

void MatchUpdateCenter::OnMatchListUpdateFailed(bool noConnection) {
    // A failure counts as an arrival here: the time since it is 0, so the next try comes after the
    // full 30 seconds and not at once.
    listArrived = GetEngine().Time().realTime;
    if (!listShown) {
        return;
    }
    // An answer that was of no use still came: "no connection" would not be so.
    ShowListNotUpdated(noConnection);
    StartListTimer();
}

// Stopping the old timer first keeps a single list wait running. The wait is what is left of 30
// seconds: a list in at 100 s and shown at 112 s waits 18 more, while one shown at 140 s gives 30
// - 40 = -10, clamped to 0, and is asked for at once.
void MatchUpdateCenter::StartListTimer() {
    StopRoutine(listTimer);
    const double since = GetEngine().Time().realTime - listArrived;
    listTimer = StartRoutine(ListTimer(std::clamp(kRefreshSeconds - since, 0.0, kRefreshSeconds)));
}

Routine MatchUpdateCenter::ListTimer(double seconds) {
    if (seconds > 0) {
        co_await WaitRealSeconds{seconds};
    }
    UpdateMatchList.Invoke();
}

void MatchUpdateCenter::OnDestroy() {
    if (auto* backend = BackendModule::Instance()) {
        backend->MatchDetailsLoaded.Remove(*this, &MatchUpdateCenter::OnSetMatchData);
    }
}
