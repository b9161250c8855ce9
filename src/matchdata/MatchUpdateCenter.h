// Keeps a running match fresh: while its detail is shown, asks the backend client for it again
// 30 seconds of real time after the previous record arrived.
#pragma once

#include <vector>

#include "matchdata/MatchEvents.h"
#include "shell/AppStateSubscriber.h"

class MatchMenuItem;

class MatchUpdateCenter final : public Component {
public:
    KLOStatsData::MatchIdEvent UpdateLiveMatchData;
    KLOStatsData::MatchStatsPtr TobeUpdated;
    RoutineHandle timerRoutine;
    RefList<MatchMenuItem> menuitems;
    Ref<AppStateSubscriber> stateSubscriber;
    bool canUpdate = false;

    static constexpr double kRefreshSeconds = 30;

    void InitSubscriber();
    void OnSetMatchData(const KLOStatsData::MatchStatsPtr& match);
    void OnDoAction();
    void OnUndoAction();

protected:
    void OnCreate() override;
    void OnFirstFrame() override;
    void OnDestroy() override;

private:
    Routine Timer(std::string id);
};
