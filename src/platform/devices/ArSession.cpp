/*
 * Passes a component's activation and deactivation on to the run's ArFramework, which is looked up
 * afresh on each call so that a run without one still works.
 */
#include "platform/devices/ArSession.h"

#include "platform/engine/Log.h"

std::shared_ptr<ArAvailabilityCheck> ArSession::CheckAvailability() {
    if (auto* ar = GetEngine().Get<ArFramework>()) {
        return ar->CheckAvailability();
    }
    Log::Warning("no AR framework in this run");
    return ArAvailabilityCheck::Finished();
}

ArSessionState ArSession::State() const {
    // A component with no object reads Unsupported without touching the engine.
    auto* ar = HasObject() ? GetEngine().Get<ArFramework>() : nullptr;
    return ar ? ar->State() : ArSessionState::Unsupported;
}

void ArSession::OnActivate() {
    if (auto* ar = GetEngine().Get<ArFramework>()) {
        ar->SessionEnabled(true);
    }
}

void ArSession::OnDeactivate() {
    if (auto* ar = GetEngine().Get<ArFramework>()) {
        ar->SessionEnabled(false);
    }
}
