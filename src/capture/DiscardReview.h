// On the review panel: while a photo is reviewed the exit control is hidden, and on Android the
// back key closes the review (and shows the exit control again).
#pragma once

#include "platform/engine/Engine.h"

class DiscardReview final : public Component {
public:
    Ref<SceneObject> ExitButton;
    Ref<SceneObject> SavingPopUp;

protected:
    void OnActivate() override;
    void OnFrame() override;
    void OnDeactivate() override;
};
