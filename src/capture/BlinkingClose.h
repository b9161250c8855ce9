// On the flash overlay of a capture: hides the flash when its time is up (scene data decides
// when, by calling Disablethis).
#pragma once

#include "platform/engine/Engine.h"

class BlinkingClose final : public Component {
public:
    void Disablethis();
};
