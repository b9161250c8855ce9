/*
 * Drives both back controls from one subscriber whose StateOfIntrest moves as states arrive. The
 * first MatchListing only sets hasbackbutton and starts the wait for MatchStats. After that,
 * MatchStats shows the in-app back and MatchListing hides it, on iOS with the other control shown
 * the opposite way.
 */
#include "shell/BackButtonManager.h"

#include "platform/input/Input.h"

using KLOAppStates::AppStates;

void BackButtonManager::OnCreate() {
    // Added at creation because the publisher collects its subscribers only once, in its own first
    // frame.
    auto& subscriber = Object().Add<AppStateSubscriber>();
    subscriber.StateOfIntrest = AppStates::MatchListing;
    subscriber.DoAction.Add(*this, &BackButtonManager::onDoAction);
    subscriber.UnDoAction.Add(*this, &BackButtonManager::OnUndoAction);
    stateSubscriber = subscriber;
}

void BackButtonManager::OnFirstFrame() {
    Show(Backbutton, false);
    Show(IOSBAck, false);
    if (OnIos()) {
        Show(IOSBAck, true);
    }
}

void BackButtonManager::OnFrame() {
    if (GetEngine().Platform() != RunPlatform::Android) {
        return;
    }
    if (auto* input = GetEngine().Get<Input>(); input && input->KeyHeld(Key::Escape)) {
        GetEngine().Quit();
    }
}

void BackButtonManager::onDoAction() {
    if (!stateSubscriber) {
        return;
    }
    if (stateSubscriber->StateOfIntrest == AppStates::MatchStats) {
        MatchStatsHandle();
    } else if (stateSubscriber->StateOfIntrest == AppStates::MatchListing) {
        MatchListingHandle();
    }
}

void BackButtonManager::MatchStatsHandle() {
    if (hasbackbutton) {
        Show(Backbutton, true);
        if (OnIos()) {
            Show(IOSBAck, false);
        }
    } else if (OnIos()) {
        Show(IOSBAck, true);
    }
}

void BackButtonManager::MatchListingHandle() {
    // From here MatchStats arrives through onDoAction, and a return to MatchListing through
    // OnUndoAction.
    stateSubscriber->StateOfIntrest = AppStates::MatchStats;
    if (hasbackbutton) {
        Show(Backbutton, false);
        if (OnIos()) {
            Show(IOSBAck, true);
        }
    } else {
        hasbackbutton = true;
    }
}

void BackButtonManager::OnUndoAction() {
    if (!hasbackbutton || !stateSubscriber) {
        return;
    }
    // The subscriber stores the state before it raises UnDoAction, so this is the state just
    // published.
    const AppStates published = stateSubscriber->CurrentAppState;
    // None counts as the detail view only while MatchStats is awaited; otherwise it hides the
    // in-app back like any other state.
    if (published == AppStates::MatchStats ||
        (published == AppStates::None &&
         stateSubscriber->StateOfIntrest == AppStates::MatchStats)) {
        Show(Backbutton, true);
        if (OnIos()) {
            Show(IOSBAck, false);
        }
        // Waiting for MatchListing again sends the next listing to MatchListingHandle, which hides
        // the in-app back.
        stateSubscriber->StateOfIntrest = AppStates::MatchListing;
    } else {
        Show(Backbutton, false);
        if (OnIos()) {
            Show(IOSBAck, true);
        }
    }
}

bool BackButtonManager::OnIos() const {
    return GetEngine().Platform() == RunPlatform::IOS;
}

void BackButtonManager::Show(const Ref<SceneObject>& object, bool visible) {
    if (object) {
        object->SetActive(visible);
    }
}
