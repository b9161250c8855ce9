// The AR session: while it is enabled the framework tracks the device (once its availability
// check has said Ready). Scene data usually starts it switched off, so that a support check
// decides when to switch it on.
//
//   co_await session->CheckAvailability();
//   if (session->State() == ArSessionState::Ready) session->SetEnabled(true);
#pragma once

#include <memory>

#include "platform/devices/ArFramework.h"
#include "platform/engine/Engine.h"

class ArSession final : public Component {
public:
    // Finishes when the framework knows whether the device can run AR; without an AR framework
    // in the run it finishes at once and the state reads Unsupported.
    std::shared_ptr<ArAvailabilityCheck> CheckAvailability();
    ArSessionState State() const;

protected:
    void OnActivate() override;
    void OnDeactivate() override;
};
