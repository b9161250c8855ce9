// The loading screen: shown exactly while the app state is LoadingScreen, with a progress
// number and a caption.
#pragma once

#include <cstdint>
#include <string>

#include "platform/engine/Event.h"
#include "platform/ui/Ui.h"
#include "shell/AppStateSubscriber.h"

class LoadingScreenManager final : public Component {
public:
    Ref<SceneObject> LoadingScreen;
    Ref<TextLabel> ProgressText;
    Ref<TextLabel> LoadingText;
    Ref<AppStateSubscriber> stateSubscriber;
    // Told every progress update, for observers such as the host's console.
    Event<std::int32_t, const std::string&> ProgressUpdated;

    void OnDoAction();
    void OnUnDoAction();
    void UpdateProgress(std::int32_t progress, const std::string& loadingtext);

protected:
    void OnCreate() override;
};
