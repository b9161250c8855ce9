// The balls of a game: NumberOfShots clones of the ball template, made once, loaded one at a
// time at the shooting position. Four seconds after each shot the next ball is loaded; after the
// last one the game ends.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Event.h"

class MiniGameManager;
class ScoringModule;

class ShootingModule final : public Component {
public:
    Ref<SceneObject> BallPos;       // its forward direction is the shooting direction
    Ref<SceneObject> BallTemplate;  // carries a HandBall, a Body and a collider on layer "Ball"
    std::int32_t NumberOfShots = 5;
    Event<> BallShooted;
    RefList<SceneObject> handBalls;
    std::int32_t currentBallIndex = 0;
    Ref<MiniGameManager> gameManager;
    Ref<ScoringModule> scoringModule;

    static constexpr double kNextBallSeconds = 4;

    void LoadNextBall();
    void InitilizeShooting();
    void OnBallshooted();

protected:
    void OnFirstFrame() override;

private:
    void GenerateBalls();
};
