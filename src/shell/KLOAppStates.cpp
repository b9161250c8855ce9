/*
 * Maps each state to its name as text.
 */
#include "shell/KLOAppStates.h"

namespace KLOAppStates {

const char* AppStateName(AppStates state) {
    switch (state) {
        case AppStates::LoadingScreen:
            return "LoadingScreen";
        case AppStates::MatchStats:
            return "MatchStats";
        case AppStates::MatchListing:
            return "MatchListing";
        case AppStates::None:
            return "None";
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return "None";
}

}  // namespace KLOAppStates
