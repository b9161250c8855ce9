/*
 * Records each published state before raising either event, so that handlers can read it.
 */
#include "shell/AppStateSubscriber.h"

void AppStateSubscriber::OnAppStatePublished(KLOAppStates::AppStates newstate) {
    CurrentAppState = newstate;
    if (newstate == StateOfIntrest) {
        DoAction.Invoke();
    } else {
        UnDoAction.Invoke();
    }
}
