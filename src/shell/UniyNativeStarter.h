// Starts the system without a host, with sample parameters.
#pragma once

#include "platform/engine/Engine.h"

class UniyNativeStarter final : public Component {
protected:
    void OnFirstFrame() override;
};
