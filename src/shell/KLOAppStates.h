// The application states of the statistics scene; exactly one is shown at a time.
#pragma once

#include <cstdint>

#include "platform/engine/Event.h"

namespace KLOAppStates {

enum class AppStates : std::int32_t {
    LoadingScreen = 0,
    MatchStats = 1,
    MatchListing = 2,
    None = 3
};

using AppStatesEvent = Event<AppStates>;

const char* AppStateName(AppStates state);

}  // namespace KLOAppStates
