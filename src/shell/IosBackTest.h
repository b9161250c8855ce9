// The iOS hand-back: clears the host's parameters and unloads the system.
#pragma once

#include "platform/engine/Engine.h"

class IosBackTest final : public Component {
public:
    void OnBackClicked();
};
