// A subscription to the app-state bus: the do action runs when the state of interest is
// published, the undo action when any other state is.
#pragma once

#include "platform/engine/Event.h"
#include "shell/KLOAppStates.h"

class AppStateSubscriber final : public Component {
public:
    KLOAppStates::AppStates StateOfIntrest = KLOAppStates::AppStates::LoadingScreen;
    KLOAppStates::AppStates CurrentAppState = KLOAppStates::AppStates::LoadingScreen;
    Event<> DoAction;
    Event<> UnDoAction;

    void OnAppStatePublished(KLOAppStates::AppStates newstate);
};
