// The score board: goals, played shots and balls left on the in-game panel during a game; goals
// and efficiency on the game-over panel after it. Every count reads "0" and then the number.
// The board counts with 5 shots, whatever the shooting module is given.
#pragma once

#include <cstdint>
#include <string>

#include "minigame/ScoreEvent.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Event.h"
#include "platform/ui/Ui.h"

class GoalNet;
class MiniGameManager;

class ScoringModule final : public Component {
public:
    Ref<SceneObject> GamePanel;
    Ref<SceneObject> GameOverPanel;
    Ref<TextLabel> ScoreText;
    Ref<TextLabel> ShotsText;
    Ref<TextLabel> NumberOfBallsText;
    Ref<TextLabel> GameOverGoalsText;
    Ref<TextLabel> GameOverEffeciencyText;
    ScoreEvent UpdatePlayedShots;  // fired with the number (from 1) of the ball being loaded
    Event<> UpdateAvailableBalls;  // fired after each shot
    Ref<MiniGameManager> gameManager;
    std::int32_t score = 0;
    std::int32_t effcinecy = 0;
    std::int32_t shots = 5;
    std::int32_t availableBalls = 0;

    void InitiliazeGameBoard();
    void OnGameStarted();
    void OnGameEnded();
    void OnGoalScored();
    void OnUpdatePlayedShots(std::int32_t n);
    void OnUpdateAvailableBalls();
    // Percent of `newscore` goals over the board's shots, rounded half to even.
    std::int32_t CalculateEffecincy(std::int32_t newscore) const;

protected:
    void OnFirstFrame() override;

private:
    static std::string Count(std::int32_t n) { return "0" + std::to_string(n); }
    Ref<GoalNet> goalNet;  // the net whose goals the board hears during a game
};
