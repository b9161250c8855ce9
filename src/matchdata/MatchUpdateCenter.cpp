/*
 * Runs the live refresh as a loop of events. While canUpdate is set, a record that reaches
 * OnSetMatchData starts the timer, the timer raises UpdateLiveMatchData with the match id, and the
 * next record to arrive starts the next timer. While canUpdate is clear, an arriving record is
 * only kept in TobeUpdated. Entering MatchStats starts the loop if the kept match is "Running";
 * leaving the state ends it.
 */
#include "matchdata/MatchUpdateCenter.h"

#include "matchdata/BackendModule.h"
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
}

void MatchUpdateCenter::OnFirstFrame() {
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
        backend->MatchDataUpdated.Add(*this, &MatchUpdateCenter::OnSetMatchData);
    }
}

void MatchUpdateCenter::OnSetMatchData(const KLOStatsData::MatchStatsPtr& match) {
    if (!match) {
        return;
    }
    if (canUpdate) {
        timerRoutine = StartRoutine(Timer(match->match_id));
    } else {
        TobeUpdated = match;
    }
}

// The id is taken by value because the coroutine outlives the call that starts it.
Routine MatchUpdateCenter::Timer(std::string id) {
    co_await WaitRealSeconds{kRefreshSeconds};
    UpdateLiveMatchData.Invoke(id);
}

void MatchUpdateCenter::OnDoAction() {
    if (TobeUpdated && TobeUpdated->match_status == "Running") {
        // Set before the call: with the flag clear, OnSetMatchData would only store the match
        // again and start no timer.
        canUpdate = true;
        OnSetMatchData(TobeUpdated);
    }
}

void MatchUpdateCenter::OnUndoAction() {
    if (!canUpdate) {
        return;
    }
    canUpdate = false;
    StopRoutine(timerRoutine);
}

void MatchUpdateCenter::OnDestroy() {
    if (auto* backend = BackendModule::Instance()) {
        backend->MatchDetailsLoaded.Remove(*this, &MatchUpdateCenter::OnSetMatchData);
    }
}
