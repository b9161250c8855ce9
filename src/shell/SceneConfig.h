// Sets the screen orientation of its scene when created.
#pragma once

#include "platform/engine/Engine.h"

class SceneConfig final : public Component {
public:
    bool PortraitMode = true;

protected:
    void OnCreate() override;
};
