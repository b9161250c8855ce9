/*
 * Checks for Escape each frame and chooses by what is on screen: with no game interface it quits,
 * with the pause panel open it closes the panel, and otherwise it pauses.
 */
#include "minigame/MinigameBack.h"

#include "minigame/PauseButton.h"
#include "platform/input/Input.h"

void MinigameBack::OnFrame() {
    auto* input = GetEngine().Get<Input>();
    if (!input || !input->KeyPressed(Key::Escape)) {
        return;
    }
    // A missing IngameUI counts as no game on screen.
    if (!IngameUI || !IngameUI->ActiveInHierarchy()) {
        MinigameQuit();
    } else if (PausePanel && PausePanel->ActiveInHierarchy()) {
        PausePanel->SetActive(false);
        if (PauseButton) {
            // Time restarts through PauseButton::OnActivate, not here.
            PauseButton->SetActive(true);
        }
    } else {
        // A panel that says "Paused" pauses: time stops as when the pause control is pressed.
        if (auto* pause = PauseButton ? PauseButton->Get<::PauseButton>() : nullptr) {
            // The same handler as a click, so both ways of pausing stay alike.
            pause->OnClickPauseGame();
        }
        if (PausePanel) {
            PausePanel->SetActive(true);
        }
        if (PauseButton) {
            PauseButton->SetActive(false);
        }
    }
}

void MinigameBack::MinigameQuit() {
    if (GetEngine().Platform() == RunPlatform::Android) {
        GetEngine().Quit();
    } else {
        GetEngine().Unload();
    }
}
