// Owns the two game events: a control wired in scene data starts a game (GameStarted); the
// shooting module ends it after the last ball (GameEnded).
#pragma once

#include "minigame/GameStates.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Event.h"

class MiniGameManager final : public Component {
public:
    Event<> GameStarted;
    Event<> GameEnded;
    GameStates::MiniGameStates currentState = GameStates::MiniGameStates::Started;

    void editorStartGame();

protected:
    void OnCreate() override;

private:
    void OnGameStarted();
    void OnGameEnded();
};
