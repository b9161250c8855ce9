// An event with one 32-bit float: the strength of the held ball.
#pragma once

#include "platform/engine/Event.h"

class StrengthBarEvent : public Event<float> {};
