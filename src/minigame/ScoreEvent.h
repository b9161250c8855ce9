// An event with one 32-bit signed integer: the number of the shot being loaded.
#pragma once

#include <cstdint>

#include "platform/engine/Event.h"

class ScoreEvent : public Event<std::int32_t> {};
