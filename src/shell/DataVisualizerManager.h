// Swaps the data screens for the no-connection message.
#pragma once

#include "platform/engine/Engine.h"

class DataVisualizerManager final : public Component {
public:
    Ref<SceneObject> DataMenues;
    Ref<SceneObject> NoIntrnetMaessage;

    void OnNoInternetConnection();
};
