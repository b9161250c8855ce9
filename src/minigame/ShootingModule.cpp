/*
 * Runs the sequence of balls in a game. The first frame makes the inactive clones and subscribes
 * to the manager; a start loads a ball, and each shot schedules the next load. A load that finds
 * no ball left fires GameEnded, whose handler here winds currentBallIndex, the index of the next
 * ball to load, back to 0.
 */
#include "minigame/ShootingModule.h"

#include "minigame/MiniGameManager.h"
#include "minigame/ScoringModule.h"
#include "platform/engine/Log.h"
#include "platform/physics/Body.h"

void ShootingModule::OnFirstFrame() {
    BallShooted.Clear();
    BallShooted.Add(*this, &ShootingModule::OnBallshooted);
    gameManager = GetEngine().FindFirst<MiniGameManager>();
    if (gameManager) {
        gameManager->GameStarted.Add(*this, &ShootingModule::LoadNextBall);
        gameManager->GameEnded.Add(*this, &ShootingModule::InitilizeShooting);
    }
    scoringModule = GetEngine().FindFirst<ScoringModule>();
    if (NumberOfShots <= 0) {
        Log::Info("NumberOfShots cannot not be below or equal zero");
        return;
    }
    GenerateBalls();
}

void ShootingModule::GenerateBalls() {
    handBalls.clear();
    if (!BallTemplate) {
        Log::Warning("ShootingModule has no ball template; no balls were made");
        return;
    }
    for (std::int32_t i = 0; i < NumberOfShots; ++i) {
        SceneObject& ball = GetEngine().Clone(*BallTemplate);
        handBalls.emplace_back(ball);
        ball.SetActive(false);
    }
}

void ShootingModule::LoadNextBall() {
    // Without the balls the scene asked for (no template), the game ends as it would after them.
    if (currentBallIndex >= NumberOfShots ||
        currentBallIndex >= static_cast<std::int32_t>(handBalls.size())) {
        // With 5 balls, the load that follows the fifth shot finds the index at 5 and lands here.
        if (gameManager) {
            gameManager->GameEnded.Invoke();
        }
        return;
    }
    if (scoringModule) {
        scoringModule->UpdatePlayedShots.Invoke(currentBallIndex + 1);
    }
    const Ref<SceneObject> ball = handBalls[static_cast<std::size_t>(currentBallIndex)];
    if (ball) {
        ball->SetParent(BallPos.Get(), true);
        if (BallPos) {
            ball->SetWorldPosition(BallPos->WorldPosition());
        }
        // Made kinematic before it is activated, so physics does not move the ball while it waits.
        if (auto* body = ball->Get<Body>()) {
            body->isKinematic = true;
        }
        ball->SetActive(true);
    }
    currentBallIndex += 1;
}

void ShootingModule::OnBallshooted() {
    // The last shot gets this delay too, which leaves its ball time to score before the board
    // stops listening for goals.
    CallLater(kNextBallSeconds, [this] { LoadNextBall(); });
    if (scoringModule) {
        scoringModule->UpdateAvailableBalls.Invoke();
    }
}

void ShootingModule::InitilizeShooting() {
    currentBallIndex = 0;
}
