/*
 * Publishes through an AppStateSetter that OnCreate adds to the same object and presets, so going
 * back needs only SetAppState. Without a setter, GoBack does nothing.
 */
#include "matchui/BackToMatchList.h"

#include "platform/engine/SceneObject.h"

void BackToMatchList::OnCreate() {
    auto& setter = Object().Add<AppStateSetter>();
    setter.StateToPublish = KLOAppStates::AppStates::MatchListing;
    stateSetter = setter;
}

void BackToMatchList::GoBack() {
    if (stateSetter) {
        stateSetter->SetAppState();
    }
}

bool BackToMatchList::OnTap(const PointerEvent&) {
    if (!IneditorTest) {
        return false;  // the control's own wiring calls GoBack
    }
    GoBack();
    return true;
}
