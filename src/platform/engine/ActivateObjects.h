// Scene data's way to order start-up: objects kept inactive in the scene are switched on by
// this component, either in its own first-frame step (it runs early) or when ActivateAll is
// called (a control's click). Components switched on then are created at once and still get
// their first-frame step before anyone's first frame.
#pragma once

#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Event.h"

class ActivateObjects final : public Component {
public:
    RefList<SceneObject> Targets;
    bool OnStart = true;

    void ActivateAll();
    void DeactivateAll();
    int ExecutionOrder() const override { return -50; }

protected:
    void OnFirstFrame() override;
};

// Fires `Elapsed` once, `Seconds` of scaled time after its object became active.
class DelayedEvent final : public Component {
public:
    double Seconds = 1;
    Event<> Elapsed;

protected:
    void OnActivate() override;
};
