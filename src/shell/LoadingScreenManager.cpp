/*
 * Shows, resets and hides the loading screen as the app state changes, and passes progress to the
 * labels and to observers.
 */
#include "shell/LoadingScreenManager.h"

#include "platform/engine/Log.h"

using KLOAppStates::AppStates;

void LoadingScreenManager::OnCreate() {
    // Added on creation because the publisher collects its subscribers only once, before its first
    // frame.
    auto& subscriber = Object().Add<AppStateSubscriber>();
    subscriber.StateOfIntrest = AppStates::LoadingScreen;
    subscriber.DoAction.Add(*this, &LoadingScreenManager::OnDoAction);
    subscriber.UnDoAction.Add(*this, &LoadingScreenManager::OnUnDoAction);
    stateSubscriber = subscriber;
}

void LoadingScreenManager::OnDoAction() {
    // The number restarts at 0 on each showing; the caption keeps its last text.
    if (ProgressText) {
        // A string, not the literal: GCC 12 takes assigning "0" for an overlapping copy.
        ProgressText->text = std::string("0");
    }
    if (LoadingScreen) {
        LoadingScreen->SetActive(true);
    }
}

void LoadingScreenManager::OnUnDoAction() {
    if (LoadingScreen) {
        LoadingScreen->SetActive(false);
    }
}

void LoadingScreenManager::UpdateProgress(std::int32_t progress, const std::string& loadingtext) {
    if (LoadingText) {
        LoadingText->text = loadingtext;
    }
    if (ProgressText) {
        ProgressText->text = std::to_string(progress);
    }
    // Raised even when both labels are unset.
    ProgressUpdated.Invoke(progress, loadingtext);
}
