/*
 * Listens to its own two events, so currentState follows them whoever fires them, whether this
 * class or another component.
 */
#include "minigame/MiniGameManager.h"

void MiniGameManager::OnCreate() {
    GameStarted.Add(*this, &MiniGameManager::OnGameStarted);
    GameEnded.Add(*this, &MiniGameManager::OnGameEnded);
}

void MiniGameManager::editorStartGame() {
    GameStarted.Invoke();
}

void MiniGameManager::OnGameStarted() {
    currentState = GameStates::MiniGameStates::Started;
}

void MiniGameManager::OnGameEnded() {
    currentState = GameStates::MiniGameStates::Ended;
}
