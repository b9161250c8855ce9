// A publish handle on the app-state bus: SetAppState publishes StateToPublish through the
// publisher found when the setter was created.
#pragma once

#include "shell/AppStatesPublisher.h"

class AppStateSetter final : public Component {
public:
    KLOAppStates::AppStates StateToPublish = KLOAppStates::AppStates::LoadingScreen;
    Ref<AppStatesPublisher> statePublisher;

    void SetAppState();

protected:
    void OnCreate() override;
};
