// The device back key (Escape) in the mini-game: during a game it pauses (time stops, the pause
// panel shows, the pause button hides) or resumes (the panel hides and the button shows again,
// which restores time); with no game on screen it leaves the mini-game (the app quits on Android;
// elsewhere the engine unloads and control returns to the host).
#pragma once

#include "platform/engine/Engine.h"

class MinigameBack final : public Component {
public:
    Ref<SceneObject> IngameUI;
    Ref<SceneObject> PausePanel;
    Ref<SceneObject> PauseButton;

    void MinigameQuit();

protected:
    void OnFrame() override;
};
