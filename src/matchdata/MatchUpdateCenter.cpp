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
    if (NotUpdated) {
        NotUpdated->SetActive(false);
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
        backend->MatchDataUpdated.Add(*this, &MatchUpdateCenter::OnSetMatchData);
        backend->MatchUpdateFailed.Add(*this, &MatchUpdateCenter::OnMatchUpdateFailed);
    }
}

void MatchUpdateCenter::OnSetMatchData(const KLOStatsData::MatchStatsPtr& match) {
    if (!match) {
        return;
    }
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
    if (shown == notUpdatedShown) {
        return;
    }
    notUpdatedShown = shown;
    if (NotUpdated) {
        NotUpdated->SetActive(shown);
    }
    if (Indicator) {
        if (shown) {
            indicatorColour = Indicator->colour;
            Indicator->colour = Colour{1, 0, 0, 1};
        } else {
            Indicator->colour = indicatorColour;
        }
    }
}

Routine MatchUpdateCenter::Timer(std::string id) {
    co_await WaitRealSeconds{kRefreshSeconds};
    UpdateLiveMatchData.Invoke(id);
}

void MatchUpdateCenter::OnDoAction() {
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

void MatchUpdateCenter::OnDestroy() {
    if (auto* backend = BackendModule::Instance()) {
        backend->MatchDetailsLoaded.Remove(*this, &MatchUpdateCenter::OnSetMatchData);
    }
}
