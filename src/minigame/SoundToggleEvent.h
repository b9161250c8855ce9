// An event with one boolean: whether sound is on.
#pragma once

#include "platform/engine/Event.h"

class SoundToggleEvent : public Event<bool> {};
