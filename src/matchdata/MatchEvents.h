// The events that carry a match, or a match id, between the statistics scene's components.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "matchdata/KLOStatsData.h"
#include "platform/engine/Event.h"

namespace KLOStatsData {

using MatchStatsEvent = Event<const MatchStatsPtr&>;
using MatchIdEvent = Event<const std::string&>;
// The day's matches, one array shared by everyone who holds it.
using MatchList = std::shared_ptr<std::vector<MatchStatsPtr>>;

}  // namespace KLOStatsData
