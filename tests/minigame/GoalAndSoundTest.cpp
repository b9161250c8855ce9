// The goal net, the goalkeeper's speed, the sound effects and the sound switch.
#include <gmock/gmock.h>

#include "MiniGameTestSupport.h"

namespace {

// A ball-like body on `layer` flying from the shooting position into the net.
SceneObject& Throw(Engine& engine, const char* layer) {
    SceneObject& thrown = engine.CreateObject("Thrown");
    // Starts level with the net's centre and 1.5 m before its front face at z = 3.5. At 10 m/s
    // without gravity it flies straight in after about 0.15 seconds.
    thrown.localPosition = {0, 1, 2};
    // The layer is what decides whether the net counts the body; it carries no HandBall.
    thrown.SetLayer(Layers::Index(layer));
    thrown.Add<SphereCollider>().radius = 0.06f;
    auto& body = thrown.Add<Body>();
    body.useGravity = false;
    body.SetVelocity({0, 0, 10});
    return thrown;
}

TEST_F(MiniGameTest, ABallInTheNetScoresOnceStopsThereAndTheNetHearsAgainFourSecondsLater) {
    Load();
    int goals = 0;
    // Added beside the game's own listeners, so the test counts goals independently of the score
    // label.
    net->GoalScored.Add([&] { ++goals; });
    manager->editorStartGame();
    HandBall* ball = Shoot(1.0);
    ASSERT_TRUE(StepUntil([&] { return goals > 0; }));
    EXPECT_EQ(Text(scoreText), "01");
    EXPECT_NEAR(glm::length(ball->Object().Get<Body>()->Velocity()), 0, 1e-5f);
    // The net goes deaf by switching off its collider, so no further contact can reach it until
    // the wait is over.
    EXPECT_FALSE(net->goalCollider->Enabled());
    const float z = ball->Object().WorldPosition().z;
    Step(30);
    EXPECT_EQ(goals, 1);
    EXPECT_NEAR(ball->Object().WorldPosition().z, z, 1e-4f);  // stays in the goal
    EXPECT_EQ(sound->GoalCheering->PlayCount(), 1u);
    EXPECT_FLOAT_EQ(keeper->animationSpeed, 1);

    // Deaf for four seconds: a ball-like body thrown in now is not counted.
    Throw(engine, "Ball");
    // At 10 m/s the thrown body is through the net within about 0.3 seconds, long before the
    // collider comes back on, so it can't be counted late.
    Step(200);  // 230 frames after the goal
    EXPECT_EQ(goals, 1);
    EXPECT_FALSE(net->goalCollider->Enabled());
    engine.SetTimeScale(0);  // and the pause holds the wait
    // With the time scale at 0 these 600 frames add nothing to the wait; a wait in real time would
    // have ended here.
    Step(600);
    EXPECT_FALSE(net->goalCollider->Enabled());
    engine.SetTimeScale(1);
    // Makes 30 + 200 + 12 = 242 running frames since the goal, just past four seconds at 60 frames
    // a second.
    Step(12);
    EXPECT_TRUE(net->goalCollider->Enabled());
}

TEST_F(MiniGameTest, OnlyBallsScoreAndAStartSwitchesTheNetOn) {
    Load();
    manager->editorStartGame();
    int goals = 0;
    net->GoalScored.Add([&] { ++goals; });
    SceneObject& other = Throw(engine, "Default");
    StepSeconds(1.0);
    EXPECT_EQ(goals, 0);
    // After one second the body is near z = 12, well behind the net, which shows that it was
    // neither stopped nor slowed like a ball.
    EXPECT_GT(other.WorldPosition().z, 5);  // passed through the net untouched
    EXPECT_TRUE(net->goalCollider->Enabled());

    // Switched off by hand, as after a goal, to show that a start doesn't have to wait for the
    // four seconds.
    net->goalCollider->SetEnabled(false);
    manager->editorStartGame();
    EXPECT_TRUE(net->goalCollider->Enabled());
    Throw(engine, "Ball");
    StepSeconds(1.0);
    EXPECT_EQ(goals, 1);
}

TEST_F(MiniGameTest, AGameStartPutsTheGoalkeeperAtNormalSpeedWhileItsGoalCountGoesOn) {
    Load();
    EXPECT_FLOAT_EQ(keeperAnimation->speed, 0);
    manager->editorStartGame();
    EXPECT_FLOAT_EQ(keeperAnimation->speed, 1);
    // An odd value, so that the 1 after the next start must have been written by that start.
    keeperAnimation->speed = 0.3f;
    net->GoalScored.Invoke();
    net->GoalScored.Invoke();
    EXPECT_FLOAT_EQ(keeper->animationSpeed, 2);
    manager->GameEnded.Invoke();
    manager->editorStartGame();
    EXPECT_FLOAT_EQ(keeperAnimation->speed, 1);
    // Two separate values: the start resets the speed of the Animator, while the keeper's own
    // animationSpeed keeps the 2 it reached with the two goals.
    EXPECT_FLOAT_EQ(keeper->animationSpeed, 2);
}

TEST_F(MiniGameTest, TheSoundSwitchMutesEffectsButtonsAndWhooshButNotTheCrowd) {
    Load();
    SceneObject& toggleObject = toggle->Object();
    EXPECT_EQ(roll->Object().Get<UiRect>()->anchoredPosition, glm::vec2(40, 3));  // as it starts
    EXPECT_FALSE(sound->muteAll);

    // Each switch logs the sound system's muteAll, then the toggle's status, as whole lines.
    std::size_t seen = Log::Lines().size();
    // Returns the lines logged since the previous call and moves the mark on, so each line is
    // reported once. It counts on the log only growing.
    auto newLines = [&seen] {
        std::vector<std::string> lines;
        for (std::size_t i = seen; i < Log::Lines().size(); ++i) {
            lines.push_back(Log::Lines()[i].text);
        }
        seen = Log::Lines().size();
        return lines;
    };
    input.Tap(toggleObject);
    Step();
    EXPECT_FALSE(toggle->IsOn());
    // The two lines are opposites: switching the toggle off turns muteAll on. ElementsAre also
    // fails on an additional line or another order.
    EXPECT_THAT(newLines(), ::testing::ElementsAre("True", "toggle status False"));
    // Only x changes with the switch, to 18 for off and 57 for on; y keeps the 3 of the scene.
    EXPECT_EQ(roll->Object().Get<UiRect>()->anchoredPosition, glm::vec2(18, 3));
    EXPECT_TRUE(sound->muteAll);
    EXPECT_TRUE(sound->ButtonsAudio->mute);
    EXPECT_TRUE(sound->FieldScaleWhoosh->mute);
    EXPECT_FALSE(sound->CrowdAmbience->mute);

    manager->editorStartGame();
    net->GoalScored.Invoke();
    sound->PlayBallTickSound.Invoke();
    sound->BallHitsField.Invoke();
    sound->BallHitsGoalKeeper.Invoke();
    manager->GameEnded.Invoke();
    // While muted the effects are not started at all, which is stricter than playing them
    // silently, so the counters stay at 0.
    for (SoundSource* source :
         {sound->GoalCheering.Get(), sound->BallTick.Get(), sound->BallCollidesWithField.Get(),
          sound->BallCollideswithGoalKeeper.Get(), sound->GameOverTribute.Get()}) {
        SCOPED_TRACE(source->clip);
        EXPECT_EQ(source->PlayCount(), 0u);
    }

    // Called only to move the mark past the lines logged during the game, so the next check sees
    // those of the second tap alone.
    newLines();
    input.Tap(toggleObject);
    Step();
    EXPECT_THAT(newLines(), ::testing::ElementsAre("False", "toggle status True"));
    EXPECT_EQ(roll->Object().Get<UiRect>()->anchoredPosition, glm::vec2(57, 3));
    EXPECT_FALSE(sound->muteAll);
    EXPECT_FALSE(sound->ButtonsAudio->mute);
    EXPECT_FALSE(sound->FieldScaleWhoosh->mute);
    EXPECT_EQ(sound->GoalCheering->PlayCount(), 0u);  // nothing was kept for later
    net->GoalScored.Invoke();
    sound->BallHitsGoalKeeper.Invoke();
    EXPECT_EQ(sound->GoalCheering->PlayCount(), 1u);
    EXPECT_EQ(sound->BallCollideswithGoalKeeper->PlayCount(), 1u);
    EXPECT_EQ(sound->CrowdAmbience->PlayCount(), 0u);  // scene data decides when it plays
}

}  // namespace
