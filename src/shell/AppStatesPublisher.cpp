/*
 * A state passes through two events: a setter invokes SetCurrentAppState, whose handler stores the
 * state and then invokes publishCurrentAppState for the subscribers.
 */
#include "shell/AppStatesPublisher.h"

#include "platform/engine/Engine.h"

void AppStatesPublisher::initPublisher() {
    // Starting from fresh events keeps a second initPublisher call from registering the same
    // handlers twice.
    SetCurrentAppState = KLOAppStates::AppStatesEvent{};
    SetCurrentAppState.Add(*this, &AppStatesPublisher::OnSetCurrentAppState);
    publishCurrentAppState = KLOAppStates::AppStatesEvent{};
    Subscribers.clear();
    for (auto* subscriber : GetEngine().FindAll<AppStateSubscriber>(false)) {
        Subscribers.emplace_back(subscriber);
        publishCurrentAppState.Add(*subscriber, &AppStateSubscriber::OnAppStatePublished);
    }
    initialised = true;
}

void AppStatesPublisher::OnSetCurrentAppState(KLOAppStates::AppStates newstate) {
    currentState = newstate;
    publishCurrentAppState.Invoke(newstate);
}
