/*
 * Maps each session state to its enumerator's name as static text.
 */
#include "platform/devices/ArFramework.h"

std::string_view ArSessionStateName(ArSessionState state) {
    switch (state) {
        case ArSessionState::None:
            return "None";
        case ArSessionState::Unsupported:
            return "Unsupported";
        case ArSessionState::CheckingAvailability:
            return "CheckingAvailability";
        case ArSessionState::NeedsInstall:
            return "NeedsInstall";
        case ArSessionState::Installing:
            return "Installing";
        case ArSessionState::Ready:
            return "Ready";
        case ArSessionState::SessionInitializing:
            return "SessionInitializing";
        case ArSessionState::SessionTracking:
            return "SessionTracking";
    }
    // Reached only by a value outside the enumeration. Having no default case lets the compiler
    // warn when a new state is not handled above.
    return "None";
}
