// The capture controller of the camera screen: a tap on the selected filter (or a volume key)
// asks it for a photo.
#pragma once

#include "platform/engine/Engine.h"

class Cptureimage final : public Component {
public:
    void CaptureOnclick();
};
