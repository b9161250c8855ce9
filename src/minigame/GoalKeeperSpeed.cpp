/*
 * Connects the goalkeeper to the game's events: a game start sets the animator's speed and a goal
 * raises a counter.
 */
#include "minigame/GoalKeeperSpeed.h"

#include "minigame/GoalNet.h"
#include "minigame/MiniGameManager.h"

void GoalKeeperSpeed::OnFirstFrame() {
    // The animator must be on this same object; without one a game start changes nothing.
    goalKeeperAnim = Object().Get<Animator>();
    gameManager = GetEngine().FindFirst<MiniGameManager>();
    if (gameManager) {
        gameManager->GameStarted.Add(*this, &GoalKeeperSpeed::OnGameStarted);
    }
    if (auto* net = GetEngine().FindFirst<GoalNet>()) {
        net->GoalScored.Add(*this, &GoalKeeperSpeed::OnGoalScored);
    }
}

void GoalKeeperSpeed::OnGameStarted() {
    if (goalKeeperAnim) {
        goalKeeperAnim->speed = 1;
    }
}

void GoalKeeperSpeed::OnGoalScored() {
    animationSpeed += 1;
}
