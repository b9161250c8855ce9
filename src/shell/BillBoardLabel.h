// Turns a label in the 3D scene to face the camera's heading, about the vertical axis only.
#pragma once

#include "platform/engine/Engine.h"

class BillBoardLabel final : public Component {
protected:
    void OnLateFrame() override;
};
