// The one publisher of a scene's app state. It collects the active subscribers once, before its
// first frame, and relays every published state to them in that order. It runs before other
// components' first-frame steps so that their start-up publishes reach the subscribers.
#pragma once

#include <vector>

#include "shell/AppStateSubscriber.h"
#include "shell/KLOAppStates.h"

class AppStatesPublisher final : public Component {
public:
    KLOAppStates::AppStates currentState = KLOAppStates::AppStates::LoadingScreen;
    KLOAppStates::AppStatesEvent SetCurrentAppState;
    KLOAppStates::AppStatesEvent publishCurrentAppState;
    RefList<AppStateSubscriber> Subscribers;

    void initPublisher();
    void OnSetCurrentAppState(KLOAppStates::AppStates newstate);
    bool Initialised() const { return initialised; }

    int ExecutionOrder() const override { return -100; }

protected:
    void OnFirstFrame() override { initPublisher(); }

private:
    bool initialised = false;
};
