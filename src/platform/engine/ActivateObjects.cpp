/*
 * Switches listed objects on or off together, and starts a timed event when its component becomes
 * active.
 */
#include "platform/engine/ActivateObjects.h"

void ActivateObjects::ActivateAll() {
    for (auto& target : Targets) {
        // Empty references are skipped, so gaps are allowed.
        if (target) {
            target->SetActive(true);
        }
    }
}

void ActivateObjects::DeactivateAll() {
    for (auto& target : Targets) {
        if (target) {
            target->SetActive(false);
        }
    }
}

void ActivateObjects::OnFirstFrame() {
    if (OnStart) {
        ActivateAll();
    }
}

void DelayedEvent::OnActivate() {
    CallLater(Seconds, [this] { Elapsed.Invoke(); });
}
