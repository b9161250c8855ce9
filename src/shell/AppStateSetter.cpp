/*
 * Looks the publisher up once, at creation; with none found, SetAppState does nothing.
 */
#include "shell/AppStateSetter.h"

#include "platform/engine/Engine.h"

void AppStateSetter::OnCreate() {
    statePublisher = GetEngine().FindFirst<AppStatesPublisher>();
}

void AppStateSetter::SetAppState() {
    if (statePublisher) {
        statePublisher->SetCurrentAppState.Invoke(StateToPublish);
    }
}
