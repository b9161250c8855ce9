/*
 * Plays the mini-game from its first board to the game over panel and reads the outcome from
 * labels, panels, log and time scale. Each test calls Load first, since the fixture's pointers are
 * null until the scene is built, and goals count only between editorStartGame and GameEnded. The
 * scoring tests raise the events of the net and the manager directly, with no ball in flight. The
 * pause tests hold or shoot a real ball and check that it stands still while the time scale is 0
 * and goes on when the scale returns.
 */
#include "support/Touching.h"
// The game's start and end, the score board, the pause control and the back key.
#include <gmock/gmock.h>

#include "MiniGameTestSupport.h"

namespace {

using States = GameStates::MiniGameStates;

// The fixture switches off only the pause panel, so both panels checked here are hidden by the
// game itself. "05" comes from the fixture's numberOfShots.
TEST_F(MiniGameTest, AFreshBoardReadsNoGoalsFirstShotFiveBallsWithBothPanelsHidden) {
    Load();
    EXPECT_EQ(Text(scoreText), "00");
    EXPECT_EQ(Text(shotsText), "01");
    EXPECT_EQ(Text(ballsText), "05");
    EXPECT_FALSE(gamePanel->ActiveSelf());
    EXPECT_FALSE(gameOverPanel->ActiveSelf());
    EXPECT_EQ(manager->currentState, States::Started);
    manager->editorStartGame();
    EXPECT_TRUE(gamePanel->ActiveSelf());
    EXPECT_FALSE(gameOverPanel->ActiveSelf());
}

TEST_F(MiniGameTest, EfficiencyIsGoalsOverTheBoardsShotsRoundedHalfToEven) {
    Load();
    struct Case {
        int shots, goals, percent;
    };
    // The cases of 8 shots land on a half: 12.5 gives 12, 37.5 gives 38 and 62.5 gives 62, so
    // rounding half up would fail on the first and third. Ten goals of five give 200, as nothing
    // caps the value at 100, and 0 shots give 0 instead of a division by zero.
    for (Case c : {Case{5, 0, 0}, Case{5, 1, 20}, Case{5, 2, 40}, Case{5, 3, 60}, Case{5, 4, 80},
                   Case{5, 5, 100}, Case{8, 1, 12}, Case{8, 3, 38}, Case{8, 5, 62}, Case{3, 1, 33},
                   Case{3, 2, 67}, Case{5, 10, 200}, Case{0, 1, 0}}) {
        SCOPED_TRACE(std::to_string(c.goals) + " of " + std::to_string(c.shots));
        scoring->shots = c.shots;
        EXPECT_EQ(scoring->CalculateEffecincy(c.goals), c.percent);
    }
    scoring->shots = 5;
    // The largest count over 5 shots would be about 43 billion percent, more than 32 bits hold, so
    // the result stays at the largest value instead of wrapping round.
    EXPECT_EQ(scoring->CalculateEffecincy(std::numeric_limits<std::int32_t>::max()),
              std::numeric_limits<std::int32_t>::max());
}

TEST_F(MiniGameTest, GoalsCountOnlyDuringAGameAndTheGameOverPanelShowsGoalsAndEfficiency) {
    Load();
    net->GoalScored.Invoke();  // before the first start
    EXPECT_EQ(Text(scoreText), "00");
    manager->editorStartGame();
    for (int i = 0; i < 3; ++i) {
        net->GoalScored.Invoke();
    }
    EXPECT_EQ(Text(scoreText), "03");
    EXPECT_TRUE(Log::Contains("Current score :1"));
    EXPECT_TRUE(Log::Contains("Current score :3"));
    manager->GameEnded.Invoke();
    EXPECT_EQ(manager->currentState, States::Ended);
    EXPECT_FALSE(gamePanel->ActiveSelf());
    EXPECT_TRUE(gameOverPanel->ActiveSelf());
    EXPECT_EQ(Text(overGoals), "03");
    EXPECT_EQ(Text(overEfficiency), "60");
    // The counter is back at 0 as soon as the game ends, while the labels keep the "03" that was
    // reached.
    EXPECT_EQ(scoring->score, 0);
    net->GoalScored.Invoke();  // after the end
    EXPECT_EQ(Text(scoreText), "03");
    // One line for each counted goal: the goals before the start and after the end wrote none.
    EXPECT_EQ(Log::Count("Current score :"), 3u);

    // A new game starts from a fresh board; a start pressed twice still counts a goal once.
    manager->editorStartGame();
    manager->editorStartGame();
    EXPECT_EQ(Text(scoreText), "00");
    EXPECT_FALSE(gameOverPanel->ActiveSelf());
    net->GoalScored.Invoke();
    EXPECT_EQ(Text(scoreText), "01");
    manager->GameEnded.Invoke();
    EXPECT_EQ(Text(overGoals), "01");
    EXPECT_EQ(Text(overEfficiency), "20");

    manager->editorStartGame();
    manager->GameEnded.Invoke();  // no goals: the efficiency of the board's start
    EXPECT_EQ(Text(overGoals), "00");
    // The efficiency is written without a leading zero, unlike the goals, which read "00".
    EXPECT_EQ(Text(overEfficiency), "0");
}

TEST_F(MiniGameTest, CountsReadZeroThenTheNumberWhateverItsDigits) {
    Load();
    manager->editorStartGame();
    // Ten goals are needed to tell a fixed "0" in front of the number from padding to two digits:
    // padding would give "10", the label reads "010".
    for (int i = 0; i < 10; ++i) {
        net->GoalScored.Invoke();
    }
    EXPECT_EQ(Text(scoreText), "010");
    scoring->UpdatePlayedShots.Invoke(12);
    EXPECT_EQ(Text(shotsText), "012");
}

TEST_F(MiniGameTest, ThePauseButtonStopsTimeAndShowingItAgainRestoresTheRecordedScale) {
    // A scale other than 1 shows that the button gives back the recorded value and not a fixed
    // normal speed. It is set while the scene is being built, in time for the button to record it.
    Load([](SceneBuilder& scene) { scene.GetEngine().SetTimeScale(0.75); });
    EXPECT_FLOAT_EQ(pauseObject->Get<PauseButton>()->defaultScale, 0.75f);
    manager->editorStartGame();
    HandBall* ball = LoadedBall();
    ASSERT_NE(ball, nullptr);
    // The ball is pressed and never released in this test, so its strength would go on growing if
    // time did.
    input.Press(ball->Object());
    Step(6);
    ASSERT_TRUE(TapOn(input, pauseButton->Object()));
    Step();
    EXPECT_EQ(engine.TimeScale(), 0);
    const float held = ball->shootingStrength;
    const float knobAt = KnobY();
    Step(120);
    EXPECT_FLOAT_EQ(ball->shootingStrength, held);  // no strength while time stands
    EXPECT_FLOAT_EQ(KnobY(), knobAt);
    // Showing the button again is what restores the scale, so it has to be hidden first; making an
    // active object active would change nothing.
    pauseObject->SetActive(false);
    pauseObject->SetActive(true);
    EXPECT_DOUBLE_EQ(engine.TimeScale(), 0.75);
    Step(4);
    EXPECT_GT(ball->shootingStrength, held);
}

TEST_F(MiniGameTest, TheBackKeyPausesAndResumesAGameAsThePauseControlsDo) {
    Load([](SceneBuilder& scene) { scene.GetEngine().SetTimeScale(0.75); });
    manager->editorStartGame();
    HandBall* ball = Shoot(1.0);
    ASSERT_NE(ball, nullptr);
    input.KeyDown(Key::Escape);
    Step();
    EXPECT_TRUE(pausePanel->ActiveSelf());
    EXPECT_FALSE(pauseObject->ActiveSelf());
    EXPECT_EQ(engine.TimeScale(), 0);
    // Taken in mid-flight: the ball must stay exactly here during the pause and move on towards +z
    // after it.
    const glm::vec3 flying = ball->Object().WorldPosition();
    Step(5);  // held down: once per press
    EXPECT_TRUE(pausePanel->ActiveSelf());
    EXPECT_EQ(ball->Object().WorldPosition(), flying);
    input.KeyUp(Key::Escape);
    Step(300);  // longer than the unloading and the next ball's delay
    EXPECT_TRUE(ball->Object().ActiveSelf());
    EXPECT_EQ(Text(shotsText), "01");

    input.KeyDown(Key::Escape);
    Step();
    input.KeyUp(Key::Escape);
    EXPECT_FALSE(pausePanel->ActiveSelf());
    EXPECT_TRUE(pauseObject->ActiveSelf());
    EXPECT_DOUBLE_EQ(engine.TimeScale(), 0.75);  // the scale the pause button recorded
    Step(3);
    EXPECT_GT(ball->Object().WorldPosition().z, flying.z);

    // Paused with the button, the back key resumes.
    ASSERT_TRUE(TapOn(input, pauseButton->Object()));
    Step();
    // The test swaps the panel and the button by hand after the tap, so that the key finds the
    // game paused with its panel showing.
    pausePanel->SetActive(true);
    pauseObject->SetActive(false);
    EXPECT_EQ(engine.TimeScale(), 0);
    input.KeyDown(Key::Escape);
    Step();
    input.KeyUp(Key::Escape);
    EXPECT_FALSE(pausePanel->ActiveSelf());
    EXPECT_TRUE(pauseObject->ActiveSelf());
    EXPECT_DOUBLE_EQ(engine.TimeScale(), 0.75);
    // With a game on screen the key only pauses and resumes; it neither quits the application nor
    // unloads the scene.
    EXPECT_FALSE(engine.QuitRequested());
    EXPECT_FALSE(engine.Unloaded());
}

TEST_F(MiniGameTest, TheBackKeyWithNoGameOnScreenLeavesTheMiniGame) {
    struct Case {
        RunPlatform platform;
        bool quits;
    };
    Load();
    for (Case c : {Case{RunPlatform::Android, true}, Case{RunPlatform::IOS, false},
                   Case{RunPlatform::Editor, false}}) {
        SCOPED_TRACE(std::string(RunPlatformName(c.platform)));
        engine.Launch("game");  // a fresh run of the scene
        engine.SetPlatform(c.platform);
        Step();
        // An inactive in-game UI is what makes the key leave instead of pause.
        ingame->SetActive(false);
        input.KeyDown(Key::Escape);
        Step();
        input.KeyUp(Key::Escape);
        EXPECT_EQ(engine.QuitRequested(), c.quits);
        // Exactly one of the two ways out is taken: Android quits the application, the other
        // platforms unload the scene.
        EXPECT_EQ(engine.Unloaded(), !c.quits);
    }
}

}  // namespace
