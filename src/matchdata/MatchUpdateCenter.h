// Keeps a running match fresh: while its detail is shown, asks the backend client for it again
// 30 seconds of real time after the previous record arrived.
#pragma once

#include <vector>

#include "matchdata/MatchEvents.h"
#include "platform/ui/Ui.h"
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
    // Shown on the detail while its last refresh could not reach the backend, together with the
    // status indicator turned red; both are put back by the next refreshed record or by leaving
    // the detail.
    Ref<SceneObject> NotUpdated;
    Ref<ImageElement> Indicator;
    // The day's list is kept fresh the same way while it is shown: 30 seconds after the list
    // last arrived (at once when the list shows again later than that) the listing is asked
    // for again. ListNotUpdated says when that could not reach the backend.
    Event<> UpdateMatchList;
    Ref<AppStateSubscriber> listSubscriber;
    RoutineHandle listTimer;
    Ref<SceneObject> ListNotUpdated;

    static constexpr double kRefreshSeconds = 30;

    void InitSubscriber();
    void OnSetMatchData(const KLOStatsData::MatchStatsPtr& match);
    // A refresh that could not reach the backend: the next one is tried after the same wait.
    void OnMatchUpdateFailed(const std::string& matchid);
    void OnDoAction();
    void OnUndoAction();
    void OnListShown();
    void OnListHidden();
    void OnMatchListArrived();
    void OnMatchListUpdateFailed(bool noConnection);

protected:
    void OnCreate() override;
    void OnFirstFrame() override;
    void OnDestroy() override;

private:
    Routine Timer(std::string id);
    Routine ListTimer(double seconds);
    void ShowNotUpdated(bool shown);
    void ShowListNotUpdated(bool shown);
    void ShowIndicator();
    void StartListTimer();
    class BackendModule* Backend();

    bool listShown = false;
    double listArrived = 0;  // real time at which the list last arrived or was asked for in vain
    bool notUpdatedShown = false;
    bool listNotUpdatedShown = false;
    bool indicatorRed = false;
    Colour indicatorColour;  // the indicator's colour before the failed refresh turned it red
};
