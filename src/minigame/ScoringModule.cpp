/*
 * Keeps the numbers of a game and writes them to the labels of two panels. The first frame hides
 * both panels and subscribes to the board's own two events and to the manager's start and end.
 * Each start looks up the net, listens for its goals and resets the counts; each goal raises score
 * and recomputes effcinecy from it. The end stops listening, swaps the panels and prints those two
 * values.
 */
#include "minigame/ScoringModule.h"

#include <cmath>
#include <limits>

#include "minigame/GoalNet.h"
#include "minigame/MiniGameManager.h"
#include "platform/engine/Log.h"

void ScoringModule::OnFirstFrame() {
    if (GamePanel) {
        GamePanel->SetActive(false);
    }
    if (GameOverPanel) {
        GameOverPanel->SetActive(false);
    }
    UpdatePlayedShots.Clear();
    UpdatePlayedShots.Add(*this, &ScoringModule::OnUpdatePlayedShots);
    UpdateAvailableBalls.Add(*this, &ScoringModule::OnUpdateAvailableBalls);
    InitiliazeGameBoard();
    gameManager = GetEngine().FindFirst<MiniGameManager>();
    if (gameManager) {
        gameManager->GameStarted.Add(*this, &ScoringModule::OnGameStarted);
        gameManager->GameEnded.Add(*this, &ScoringModule::OnGameEnded);
    }
}

void ScoringModule::InitiliazeGameBoard() {
    score = 0;
    effcinecy = 0;
    availableBalls = shots;
    if (ScoreText) {
        ScoreText->text = "00";
    }
    if (ShotsText) {
        // A start also makes the shooting module load its first ball, which writes the same "01",
        // so it does not matter which of the two hears the start first.
        ShotsText->text = "01";
    }
    if (NumberOfBallsText) {
        NumberOfBallsText->text = Count(shots);
    }
}

void ScoringModule::OnGameStarted() {
    if (goalNet) {
        // A start while a game runs must not make the board hear each goal twice.
        goalNet->GoalScored.Remove(*this, &ScoringModule::OnGoalScored);
    }
    goalNet = GetEngine().FindFirst<GoalNet>();
    if (goalNet) {
        goalNet->GoalScored.Add(*this, &ScoringModule::OnGoalScored);
    }
    InitiliazeGameBoard();
    if (GamePanel) {
        GamePanel->SetActive(true);
    }
    if (GameOverPanel) {
        GameOverPanel->SetActive(false);
    }
}

void ScoringModule::OnGoalScored() {
    score += 1;
    Log::Info("Current score :" + std::to_string(score));
    if (ScoreText) {
        ScoreText->text = Count(score);
    }
    effcinecy = CalculateEffecincy(score);
}

std::int32_t ScoringModule::CalculateEffecincy(std::int32_t newscore) const {
    if (shots <= 0) {
        return 0;
    }
    // With 5 shots, 3 goals give 60.
    const float percent = static_cast<float>(newscore) / static_cast<float>(shots) * 100.0f;
    const double rounded = std::nearbyint(static_cast<double>(percent));  // ties to even
    constexpr double kMax = std::numeric_limits<std::int32_t>::max();
    constexpr double kMin = std::numeric_limits<std::int32_t>::min();
    // Converting a double outside the 32-bit range is undefined in C++, so the result is held at
    // the nearer limit: 2000000000 goals over 5 shots would be 40000000000 percent and give
    // 2147483647.
    if (!(rounded >= kMin && rounded <= kMax)) {
        return rounded > 0 ? std::numeric_limits<std::int32_t>::max()
                           : std::numeric_limits<std::int32_t>::min();
    }
    return static_cast<std::int32_t>(rounded);
}

void ScoringModule::OnUpdatePlayedShots(std::int32_t n) {
    if (ShotsText) {
        ShotsText->text = Count(n);
    }
}

void ScoringModule::OnUpdateAvailableBalls() {
    availableBalls -= 1;
    if (NumberOfBallsText) {
        NumberOfBallsText->text = Count(availableBalls);
    }
}

void ScoringModule::OnGameEnded() {
    if (goalNet) {
        goalNet->GoalScored.Remove(*this, &ScoringModule::OnGoalScored);
    }
    if (GamePanel) {
        GamePanel->SetActive(false);
    }
    if (GameOverPanel) {
        GameOverPanel->SetActive(true);
    }
    if (GameOverGoalsText) {
        GameOverGoalsText->text = Count(score);
    }
    if (GameOverEffeciencyText) {
        GameOverEffeciencyText->text = std::to_string(effcinecy);
    }
    // Cleared only now that the label has it; effcinecy keeps its value until the next reset.
    score = 0;
}
