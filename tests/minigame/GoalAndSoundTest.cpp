// The goal net, the goalkeeper's speed, the sound effects and the sound switch.
#include <gmock/gmock.h>

#include "MiniGameTestSupport.h"

namespace {

// A ball-like body on `layer` flying from the shooting position into the net.
SceneObject& Throw(Engine& engine, const char* layer) {
    SceneObject& thrown = engine.CreateObject("Thrown");
    thrown.localPosition = {0, 1, 2};
    // Throw adds no HandBall, so in these tests the layer alone decides whether a thrown body
    // scores: "Ball" does, "Default" does not.
    thrown.SetLayer(Layers::Index(layer));
    thrown.Add<SphereCollider>().radius = 0.06f;
    auto& body = thrown.Add<Body>();
    body.useGravity = false;
    // The net's trigger reaches from z = 3.5 to 4.5, so from z = 2 the body travels 1.56 m before
    // its 0.06 m radius is wholly inside: about ten frames at 10 m/s and 60 frames a second.
    body.SetVelocity({0, 0, 10});
    return thrown;
}

TEST_F(MiniGameTest, ABallWhollyInTheGoalScoresOnceAndABallRightAfterItScoresAtOnceToo) {
    Load();
    int goals = 0;
    net->GoalScored.Add([&] { ++goals; });
    manager->editorStartGame();
    // Holding for a full second gives the largest impulse, 2, which sends the 0.16 kg ball off at
    // 12.5 m/s.
    HandBall* ball = Shoot(1.0);
    ASSERT_TRUE(StepUntil([&] { return goals > 0; }));
    EXPECT_TRUE(net->Contains(ball->Object())) << "counted once the whole ball is in";
    EXPECT_EQ(Text(scoreText), "01");
    EXPECT_TRUE(net->goalCollider->Enabled()) << "the goal does not go deaf";
    Step(30);
    EXPECT_EQ(goals, 1) << "a ball counts once";
    EXPECT_EQ(sound->GoalCheering->PlayCount(), 1u);
    EXPECT_FLOAT_EQ(keeper->animationSpeed, 1);

    // Half a second after the goal another ball comes in: it counts in the frame it is in.
    SceneObject& quick = Throw(engine, "Ball");
    // StepUntil stops as soon as the net contains the ball, and no step follows before the check,
    // so the goal must be counted in that same frame.
    ASSERT_TRUE(StepUntil([&] { return net->Contains(quick); }));
    EXPECT_EQ(goals, 2);
    Step(30);
    EXPECT_EQ(goals, 2);
}

TEST_F(MiniGameTest, OnlyBallsScoreAndAStartSwitchesTheNetOn) {
    Load();
    manager->editorStartGame();
    int goals = 0;
    net->GoalScored.Add([&] { ++goals; });
    SceneObject& other = Throw(engine, "Default");
    StepSeconds(1.0);
    EXPECT_EQ(goals, 0);
    EXPECT_GT(other.WorldPosition().z, 5);  // passed through the net untouched
    EXPECT_TRUE(net->goalCollider->Enabled());

    // Switched off by hand, the collider can only come back through the game start. The throw that
    // follows shows that it detects balls again, not just that the flag is set.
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
    // A value that is neither 0 nor 1 shows that the second start writes the speed again instead
    // of finding it already right.
    keeperAnimation->speed = 0.3f;
    net->GoalScored.Invoke();
    net->GoalScored.Invoke();
    EXPECT_FLOAT_EQ(keeper->animationSpeed, 2);
    manager->GameEnded.Invoke();
    manager->editorStartGame();
    EXPECT_FLOAT_EQ(keeperAnimation->speed, 1);
    // The two speeds are separate: a start sets the Animator's speed back to 1, while the keeper's
    // own animationSpeed keeps the 2 it reached with two goals.
    EXPECT_FLOAT_EQ(keeper->animationSpeed, 2);
}

TEST_F(MiniGameTest, TheSoundSwitchMutesEffectsButtonsWhooshAndTheCrowd) {
    Load();
    SceneObject& toggleObject = toggle->Object();
    EXPECT_EQ(roll->Object().Get<UiRect>()->anchoredPosition, glm::vec2(40, 3));  // as it starts
    EXPECT_FALSE(sound->muteAll);

    // Each switch logs the sound system's muteAll, then the toggle's status, as whole lines.
    std::size_t seen = Log::Lines().size();
    // Returns the texts logged since the previous call and moves `seen` forward, so each call
    // reports a line once. `seen` is captured by reference to carry the mark from call to call.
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
    EXPECT_THAT(newLines(), ::testing::ElementsAre("True", "toggle status False"));
    // Only x moves: 18 when off and 57 when on. The 40 set by the scene is neither, so a roll that
    // failed to move would be noticed.
    EXPECT_EQ(roll->Object().Get<UiRect>()->anchoredPosition, glm::vec2(18, 3));
    EXPECT_TRUE(sound->muteAll);
    EXPECT_TRUE(sound->ButtonsAudio->mute);
    EXPECT_TRUE(sound->FieldScaleWhoosh->mute);
    EXPECT_TRUE(sound->CrowdAmbience->mute) << "sound off is silence";

    manager->editorStartGame();
    net->GoalScored.Invoke();
    sound->PlayBallTickSound.Invoke();
    // At 2 m/s a hit would be played at about two thirds of full volume, so the silence here comes
    // from the switch and not from a touch too soft to hear.
    sound->BallHitsField.Invoke(2.0f);
    sound->BallHitsGoalKeeper.Invoke(2.0f);
    manager->GameEnded.Invoke();
    for (SoundSource* source :
         {sound->GoalCheering.Get(), sound->BallTick.Get(), sound->BallCollidesWithField.Get(),
          sound->BallCollideswithGoalKeeper.Get(), sound->GameOverTribute.Get()}) {
        SCOPED_TRACE(source->clip);
        EXPECT_EQ(source->PlayCount(), 0u);
    }

    // Drops whatever the events above logged, so that the next check sees only the lines of the
    // second tap.
    newLines();
    input.Tap(toggleObject);
    Step();
    EXPECT_THAT(newLines(), ::testing::ElementsAre("False", "toggle status True"));
    EXPECT_EQ(roll->Object().Get<UiRect>()->anchoredPosition, glm::vec2(57, 3));
    EXPECT_FALSE(sound->muteAll);
    EXPECT_FALSE(sound->ButtonsAudio->mute);
    EXPECT_FALSE(sound->FieldScaleWhoosh->mute);
    EXPECT_FALSE(sound->CrowdAmbience->mute);
    EXPECT_EQ(sound->GoalCheering->PlayCount(), 0u);  // nothing was kept for later
    net->GoalScored.Invoke();
    sound->BallHitsGoalKeeper.Invoke(2.0f);
    EXPECT_EQ(sound->GoalCheering->PlayCount(), 1u);
    EXPECT_EQ(sound->BallCollideswithGoalKeeper->PlayCount(), 1u);
    EXPECT_EQ(sound->CrowdAmbience->PlayCount(), 0u);  // scene data decides when it plays
}

TEST_F(MiniGameTest, AHitIsAsLoudAsItIsFastAndAQuietTouchIsNotHeard) {
    Load();
    struct Case {
        float speed;  // m/s
        bool played;
        float volume;
    };
    // The volume is the speed divided by 3 and capped at 1: 0.6 gives 0.2, 1.5 gives 0.5, and 9
    // gives 1 just as 3 does. The limit of hearing lies somewhere between 0.29 and 0.6 m/s.
    for (const Case c : {Case{0.06f, false, 0}, Case{0.29f, false, 0}, Case{0.6f, true, 0.2f},
                         Case{1.5f, true, 0.5f}, Case{3.0f, true, 1}, Case{9.0f, true, 1}}) {
        SCOPED_TRACE("at " + std::to_string(c.speed) + " m/s");
        for (auto [hit, source] :
             {std::pair{&sound->BallHitsField, sound->BallCollidesWithField.Get()},
              std::pair{&sound->BallHitsGoalKeeper, sound->BallCollideswithGoalKeeper.Get()}}) {
            // The sources live through all the cases and their counts keep growing, so each case
            // compares against the count just before its own hit.
            const std::uint32_t before = source->PlayCount();
            hit->Invoke(c.speed);
            EXPECT_EQ(source->PlayCount() - before, c.played ? 1u : 0u);
            if (c.played) {
                EXPECT_NEAR(source->volume, c.volume, 1e-5f);
            }
        }
    }
}

}  // namespace
