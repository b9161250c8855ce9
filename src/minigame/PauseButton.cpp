/*
 * Ties game time to the button: a click sets the time scale to 0, and a later activation sets it
 * back to defaultScale.
 */
#include "minigame/PauseButton.h"

void PauseButton::OnFirstFrame() {
    if (pauseButton) {
        return;
    }
    pauseButton = Object().Get<Button>();
    if (pauseButton) {
        pauseButton->onClick.Add(*this, &PauseButton::OnClickPauseGame);
    }
    defaultScale = static_cast<float>(GetEngine().TimeScale());
}

void PauseButton::OnActivate() {
    // An activation before the button is found leaves the time scale alone, since defaultScale has
    // not been read yet.
    if (pauseButton) {
        GetEngine().SetTimeScale(defaultScale);
    }
}

void PauseButton::OnClickPauseGame() {
    GetEngine().SetTimeScale(0);
}
