// Loading, holding and shooting balls, the strength bar, unloading, the game's end after the last
// ball, the ball's hits, and the shooting position in front of the camera.
#include <gmock/gmock.h>

#include "MiniGameTestSupport.h"
#include "minigame/ShootingCanon.h"
#include "platform/render/Camera.h"
#include "support/SceneHarness.h"

namespace {

TEST_F(MiniGameTest, HoldingBuildsStrengthForOneSecondAndTheImpulseFollowsIt) {
    Load();
    // The scene was built with a fill of 0.25 and the knob at 100, so both values have been set by
    // the controller during loading.
    EXPECT_FLOAT_EQ(bar->FillAmount(), 1);
    EXPECT_FLOAT_EQ(KnobY(), -390);
    manager->editorStartGame();
    struct Case {
        double hold;
        float impulse;
    };
    int shot = 0;
    // The impulse is twice the seconds held, with the time capped at 1: 0.5 s gives 1, while 1 s
    // and 2 s both give 2. A hold of 0 runs no frame between press and release and leaves the ball
    // without speed.
    for (Case c : {Case{0.5, 1}, Case{2.0, 2}, Case{1.0, 2}, Case{0, 0}}) {
        SCOPED_TRACE("held " + std::to_string(c.hold) + " s");
        HandBall* ball = LoadedBall();
        ASSERT_NE(ball, nullptr);
        EXPECT_EQ(ball->Object().Parent(), ballPos);
        // While it waits, the ball hangs on the shooting position and is kinematic, so physics
        // does not move it away from there.
        EXPECT_TRUE(ball->Object().Get<Body>()->isKinematic);
        input.Press(ball->Object());
        const int frames = static_cast<int>(std::lround(c.hold * 60));
        for (int f = 1; f <= frames; ++f) {
            Step();
            // The knob travels 780 units, from -390 to 390, in 60 frames. At frame 30 it is at 0.5
            // * 780 - 390 = 0, and from frame 60 on it stays at 390.
            const float expected = std::min(f / 60.0f, 1.0f) * 780 - 390;
            ASSERT_NEAR(KnobY(), expected, 0.01f) << "frame " << f;
        }
        input.Release(ball->Object());
        Step();
        ++shot;
        const glm::vec3 velocity = ball->Object().Get<Body>()->Velocity();
        // Speed is impulse over mass, so an impulse of 2 gives 12.5 m/s. It is read one frame
        // after the release, with gravity off and nothing in the way yet.
        EXPECT_NEAR(velocity.z, c.impulse / 0.16f, 0.01f);
        EXPECT_NEAR(velocity.x, 0, 1e-4f);
        // A shot ball leaves its parent, so turning or moving the shooting position no longer
        // carries it along.
        EXPECT_EQ(ball->Object().Parent(), nullptr);
        EXPECT_EQ(Text(ballsText), "0" + std::to_string(5 - shot));  // a tap counts too
        EXPECT_EQ(sound->BallTick->PlayCount(), static_cast<unsigned>(shot));
        // The next ball is loaded four seconds after a shot, and the extra tenth makes sure that
        // LoadedBall finds it on the next pass.
        StepSeconds(4.1);
    }
    EXPECT_EQ(Log::Count("pointer down"), 4u);
}

TEST_F(MiniGameTest, EachBallGoesAfterThreeSecondsTheNextComesAfterFourAndTheLastEndsTheGame) {
    Load();
    int ended = 0;
    manager->GameEnded.Add([&] { ++ended; });
    manager->editorStartGame();
    EXPECT_EQ(Text(shotsText), "01");
    for (int k = 1; k <= 5; ++k) {
        SCOPED_TRACE("ball " + std::to_string(k));
        HandBall* ball = LoadedBall();
        ASSERT_NE(ball, nullptr);
        // The balls are used in the order of the handBalls list, so ball k is the entry at k - 1.
        EXPECT_EQ(&ball->Object(), shooting->handBalls[static_cast<std::size_t>(k - 1)].Get());
        EXPECT_NEAR(glm::length(ball->Object().WorldPosition() - ballPos->WorldPosition()), 0,
                    1e-5f);
        input.Press(ball->Object());
        Step(30);
        input.Release(ball->Object());
        Step();
        // With the release step this makes 176 frames after the shot, just short of the 180 that
        // make three seconds. The ball must still be there and the knob still raised.
        Step(175);
        EXPECT_TRUE(ball->Object().ActiveSelf());
        EXPECT_GT(KnobY(), -390);
        // Frame 186 is past the three seconds: the ball is switched off and the knob drops to the
        // bottom in the same span.
        Step(10);  // three seconds after the shot
        EXPECT_FALSE(ball->Object().ActiveSelf());
        EXPECT_FLOAT_EQ(KnobY(), -390);
        // Frame 236 is just short of the four seconds, so the shot number must not have moved on
        // and even the last ball must not have ended the game yet.
        Step(50);
        EXPECT_EQ(Text(shotsText), "0" + std::to_string(k));
        EXPECT_EQ(ended, 0);
        Step(10);  // four seconds after the shot
        // After the fifth ball there is no next one to load. The same four-second wait ends the
        // game instead.
        if (k < 5) {
            EXPECT_EQ(Text(shotsText), "0" + std::to_string(k + 1));
        }
    }
    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(gameOverPanel->ActiveSelf());
    EXPECT_EQ(shooting->currentBallIndex, 0);
    EXPECT_EQ(sound->GameOverTribute->PlayCount(), 1u);

    // The same clones serve the next game, the first one loaded first.
    manager->editorStartGame();
    HandBall* first = LoadedBall();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(&first->Object(), shooting->handBalls[0].Get());
    EXPECT_EQ(first->Object().Parent(), ballPos);
    // The first clone was shot in the game before, so its place, its parent, its kinematic state
    // and its strength must all have been put back.
    EXPECT_NEAR(glm::length(first->Object().WorldPosition() - ballPos->WorldPosition()), 0, 1e-5f);
    EXPECT_TRUE(first->Object().Get<Body>()->isKinematic);
    EXPECT_FLOAT_EQ(first->shootingStrength, 0);
    EXPECT_EQ(Text(shotsText), "01");
    EXPECT_EQ(engine.FindAll<HandBall>().size(), 6u);  // five clones and the template
}

TEST_F(MiniGameTest, AShotBallIgnoresFurtherPressesSoEveryBallIsOneShot) {
    Load();
    int ended = 0;
    manager->GameEnded.Add([&] { ++ended; });
    manager->editorStartGame();
    Aim(90);  // away from the net, so nothing stops the ball
    HandBall* ball = Shoot(0.5);
    // The velocity right after the shot is kept as the reference: with gravity off and nothing in
    // the way, only a second impulse could change it.
    const glm::vec3 velocity = ball->Object().Get<Body>()->Velocity();
    Step(60);
    input.Press(ball->Object());
    Step(30);
    input.Release(ball->Object());
    Step();
    EXPECT_EQ(Text(ballsText), "04");
    EXPECT_EQ(Log::Count("pointer down"), 1u);
    EXPECT_NEAR(glm::length(ball->Object().Get<Body>()->Velocity() - velocity), 0, 1e-4f);
    EXPECT_FALSE(ball->holding);
    // The next ball still comes four seconds (240 frames) after the one shot, 91 frames ago.
    Step(234 - 91);
    EXPECT_EQ(Text(shotsText), "01");
    Step(10);
    EXPECT_EQ(Text(shotsText), "02");
    // The remaining four balls are used up to show that the ignored press cost none of them: the
    // game ends once, after the fifth shot.
    for (int k = 2; k <= 5; ++k) {
        Shoot(0.1);
        StepSeconds(4.1);
    }
    EXPECT_EQ(ended, 1);
    // The aim still points 90 degrees away from the goal, so none of the five balls can score.
    EXPECT_EQ(Text(overGoals), "00");
}

TEST_F(MiniGameTest, WithoutPlayableBallsAGameEndsAsSoonAsItStarts) {
    for (int shots : {0, -3}) {
        SCOPED_TRACE(shots);
        // Without this the second pass would find the message logged by the first one and prove
        // nothing.
        Log::Clear();
        numberOfShots = shots;
        Load();
        EXPECT_TRUE(Log::Contains("NumberOfShots cannot not be below or equal zero"));
        EXPECT_TRUE(shooting->handBalls.empty());
        manager->editorStartGame();
        // No frame is stepped after the start, so the game must end within the start call itself.
        EXPECT_EQ(manager->currentState, GameStates::MiniGameStates::Ended);
        EXPECT_TRUE(gameOverPanel->ActiveSelf());
        EXPECT_EQ(Text(shotsText), "01");
    }
}

TEST_F(MiniGameTest, ABallHittingTheFieldOrTheGoalkeeperAsksForItsSound) {
    struct Case {
        const char* layer;
        unsigned field, keeper;
    };
    for (Case c : {Case{"Field", 1, 0}, Case{"GoalKeeper", 0, 1}, Case{"Default", 0, 0}}) {
        SCOPED_TRACE(c.layer);
        // Each case loads a fresh scene with its own sound sources, so the play counts start from
        // 0. The wall spans z from 1.9 to 2.1, across the ball's path and well ahead of the net at
        // 3.5.
        Load([&](SceneBuilder& scene) {
            SceneObject& wall = scene.Object("Wall");
            wall.localPosition = {0, 1, 2};
            wall.SetLayer(Layers::Index(c.layer));
            wall.Add<BoxCollider>().size = {2, 2, 0.2f};
        });
        manager->editorStartGame();
        // A full-strength shot at 12.5 m/s meets the wall far above the speed below which a hit is
        // not heard.
        Shoot(1.0);
        StepSeconds(1.0);
        EXPECT_EQ(sound->BallCollidesWithField->PlayCount(), c.field);
        EXPECT_EQ(sound->BallCollideswithGoalKeeper->PlayCount(), c.keeper);
        EXPECT_EQ(Text(scoreText), "00");  // stopped before the net
    }
}

TEST_F(MiniGameTest, TheStrengthBarMapsStrengthOntoItsKnobAndCapsIt) {
    Load();
    // Map is linear between the two ranges: -390 + 0.25 * 780 = -195, and 5 out of 10 lands at 50
    // out of 100.
    EXPECT_FLOAT_EQ(StrengthBarController::Map(0.25f, 0, 1, -390, 390), -195);
    EXPECT_FLOAT_EQ(StrengthBarController::Map(5, 0, 10, 0, 100), 50);
    struct Case {
        float strength, y;
    };
    // Strengths outside 0 to 1 stop at the ends of the bar. NAN fails every ordered comparison and
    // would slip through a plain limit check, so it has a case of its own and must land at the
    // bottom.
    for (Case c : {Case{0, -390}, Case{0.5f, 0}, Case{1, 390}, Case{3, 390}, Case{-1, -390},
                   Case{NAN, -390}}) {
        SCOPED_TRACE(c.strength);
        strength->UpdateStrengthBar.Invoke(c.strength);
        EXPECT_FLOAT_EQ(KnobY(), c.y);
        EXPECT_FLOAT_EQ(knob->Object().Get<UiRect>()->anchoredPosition.x, 0);
    }
    EXPECT_TRUE(Log::Contains("0.5"));  // the strength, as text
    // Strength is shown by the knob alone; the fill of the bar stays at 1 whatever was sent.
    EXPECT_FLOAT_EQ(bar->FillAmount(), 1);
}

TEST(ShootingCanon, StandsHalfAUnitAheadUnderTheBottomCentreOfTheScreen) {
    struct Case {
        int width, height;
    };
    // The odd size pins down the rounding: half of 1081 is taken as the whole pixel 540, not
    // 540.5.
    for (Case c : {Case{1080, 1920}, Case{1081, 1921}, Case{1920, 1080}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        SceneHarness scene;
        Engine& engine = scene.engine;
        engine.SetScreenSize(c.width, c.height);
        SceneObject& eye = engine.CreateObject("Camera");
        eye.localPosition = {0, 1.4f, 0};
        // The tilt turns the view from +z to about (0, -0.5, 0.87), down towards the ground, so a
        // position worked out along the world's axes instead of the camera's would fail.
        eye.localRotation = glm::angleAxis(glm::radians(30.0f), glm::vec3(1, 0, 0));
        auto& camera = eye.Add<Camera>();
        SceneObject& canon = eye.Child("BallPos");
        canon.Add<ShootingCanon>();
        // The canon takes its place while the engine steps, so one frame must pass before its
        // position is read.
        engine.Step();
        const glm::vec3 expected =
            camera.ScreenPointToWorld({static_cast<float>(c.width / 2), 100.0f}, 0.5f);
        EXPECT_NEAR(glm::length(canon.WorldPosition() - expected), 0, 1e-5f);
        // The half unit is measured along the view direction. The straight distance to the camera
        // is longer, because the point lies off the centre of the screen.
        EXPECT_NEAR(glm::dot(canon.WorldPosition() - eye.WorldPosition(), eye.Forward()), 0.5f,
                    1e-5f);
    }
}

}  // namespace
