// The pause control: pressing it stops game time (time scale 0); showing it again (its object
// activated, by the resume control or the back key) restores the time scale it found.
#pragma once

#include "platform/engine/Engine.h"
#include "platform/ui/Ui.h"

class PauseButton final : public Component {
public:
    Ref<Button> pauseButton;
    float defaultScale = 1;

    void OnClickPauseGame();

protected:
    void OnActivate() override;
    void OnFirstFrame() override;
};
