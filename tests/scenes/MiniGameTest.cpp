// The AR mini-game end to end: the real scene data with real physics and the simulated AR device
// in virtual time. The support check and hints, placing the field with a touch in the middle of
// the screen, a game of five balls pressed where the ball shows (the bottom centre), the pause
// and the back key.
#include <gtest/gtest.h>

#include "app/DesktopSystem.h"
#include "ar/Tap2Place.h"
#include "minigame/GoalKeeperSpeed.h"
#include "minigame/HandBall.h"
#include "minigame/MiniGameSoundSystem.h"
#include "platform/devices/ArAnchors.h"
#include "platform/devices/ArSession.h"
#include "platform/devices/PlaneDetection.h"
#include "platform/engine/Log.h"
#include "platform/render/Material.h"
#include "platform/ui/Ui.h"

namespace {

constexpr float kBallX = 540;  // where the loaded ball shows: the bottom centre
constexpr float kBallY = 100;

struct MiniGameRun {
    DesktopSystem system{true};

    explicit MiniGameRun(ArSessionState answer = ArSessionState::Ready,
                         RunPlatform platform = RunPlatform::Editor) {
        Log::Clear();
        Tap2Place::onPlacedObject.Reset();
        system.ar.availability = answer;
        system.engine.SetPlatform(platform);
        system.Launch("MiniGame");
        system.Step();
    }
    ~MiniGameRun() { Tap2Place::onPlacedObject.Reset(); }

    Engine& engine() { return system.engine; }
    SceneObject* Find(const char* path) { return engine().FindPath(path); }
    bool Active(const char* path) {
        SceneObject* o = Find(path);
        return o && o->ActiveInHierarchy();
    }
    std::string Text(const char* path) {
        SceneObject* o = Find(path);
        auto* label = o ? o->Get<TextLabel>() : nullptr;
        return label ? label->text : "<none>";
    }
    std::size_t Fired(const char* path, const char* trigger) {
        SceneObject* o = Find(path);
        auto* animator = o ? o->Get<Animator>() : nullptr;
        return animator ? animator->TriggerCount(trigger) : 0;
    }
    MiniGameSoundSystem& Sound() { return *engine().FindFirst<MiniGameSoundSystem>(); }
    SceneObject* Content() { return engine().FindAll<GoalKeeperSpeed>()[0]->Object().Parent(); }
    float KnobY() {
        return Find("Canvas/IngameUI/StrengthBar/StrengthIndecator")
            ->Get<UiRect>()
            ->anchoredPosition.y;
    }

    // The user holds the phone still, turned to `yaw` degrees, 30 degrees down.
    void Hold(float yaw) {
        system.ar.sway = 0;
        system.ar.SetDevicePose({0, 1.4f, 0}, yaw, 30);
        system.StepFrames(2);
    }
    void Touch(float x, float y) {
        system.input.TouchDown(0, x, y);
        system.Step();
        system.input.TouchUp(0, x, y);
        system.Step();
    }
    void Key(::Key key) {
        system.input.KeyDown(key);
        system.Step();
        system.input.KeyUp(key);
        system.Step();
    }
    void Tap(const char* path) {
        system.input.Tap(*Find(path));
        system.Step();
    }
    bool FloorTracked() {
        auto* planes = engine().FindFirst<PlaneDetection>();
        return planes && planes->TrackedPlaneCount() > 0;
    }
    void PlaceAndStart() {
        ASSERT_TRUE(system.StepUntil([this] { return FloorTracked(); }, 300));
        Hold(0);
        Touch(540, 960);
        ASSERT_TRUE(Active("Canvas/StartButton"));
        Tap("Canvas/StartButton");
        ASSERT_TRUE(Active("Canvas/IngameUI"));
    }
    HandBall* LoadedBall() {
        for (auto* ball : engine().FindAll<HandBall>(false)) {
            if (!ball->Shot()) {
                return ball;
            }
        }
        return nullptr;
    }
    // Aims, presses the ball at the bottom centre of the screen, holds it and lets go.
    HandBall* Shoot(float yaw, double seconds) {
        Hold(yaw);
        HandBall* ball = LoadedBall();
        EXPECT_NE(ball, nullptr);
        system.input.TouchDown(0, kBallX, kBallY);
        system.StepSeconds(seconds);
        system.input.TouchUp(0, kBallX, kBallY);
        system.Step();
        return ball;
    }
};

TEST(MiniGame, TheSupportCheckTheHintsAndATouchInTheMiddlePlaceTheFieldOnTheFloor) {
    MiniGameRun run;
    EXPECT_EQ(run.Text("Canvas/LogPanel/LogText"), "Checking for AR support...\n");
    auto* session = run.engine().FindFirst<ArSession>();
    EXPECT_EQ(session, nullptr);  // off until the check says ready
    ASSERT_TRUE(run.system.StepUntil([&] { return run.engine().FindFirst<ArSession>(); }, 30));
    EXPECT_EQ(run.Find("Canvas/LogPanel"), nullptr);
    EXPECT_TRUE(run.Active("Canvas/UXManager/MoveDeviceAnimation"));
    EXPECT_FALSE(run.Active("Canvas/StartButton"));

    // The swaying device finds the floor within two seconds; the hints follow.
    const double started = run.engine().Time().realTime;
    ASSERT_TRUE(run.system.StepUntil(
        [&] { return run.Fired("Canvas/UXManager/TapToPlaceAnimation", "FadeOn") == 1; }, 200));
    EXPECT_LE(run.engine().Time().realTime - started, 2.1);
    EXPECT_EQ(run.Fired("Canvas/UXManager/MoveDeviceAnimation", "FadeOff"), 1u);

    run.Touch(540, 960);
    SceneObject* content = run.Content();
    ASSERT_TRUE(content->ActiveInHierarchy());
    EXPECT_NEAR(content->WorldPosition().y, 0, 1e-4f);  // on the floor
    EXPECT_GT(content->WorldPosition().z, 2.0f);
    EXPECT_NEAR(content->Up().y, 1, 1e-4f);
    ASSERT_NE(content->Parent(), nullptr);
    EXPECT_NE(content->Parent()->Get<ArAnchor>(), nullptr);
    EXPECT_EQ(Log::Count("anchor placed"), 1u);
    EXPECT_FALSE(run.engine().FindAll<PlaneDetection>()[0]->Enabled());
    EXPECT_EQ(run.Fired("Canvas/UXManager/TapToPlaceAnimation", "FadeOff"), 1u);
    EXPECT_TRUE(run.Active("Canvas/StartButton"));
    EXPECT_TRUE(run.Active("Canvas/ResetButton"));
    EXPECT_EQ(run.Sound().FieldScaleWhoosh->PlayCount(), 1u);

    // The reset takes the field away and the next touch puts it back.
    run.Tap("Canvas/ResetButton");
    EXPECT_FALSE(content->ActiveInHierarchy());
    EXPECT_FALSE(run.Active("Canvas/StartButton"));
    EXPECT_EQ(Log::Count("anchor removed"), 1u);
    run.Touch(540, 960);
    EXPECT_TRUE(content->ActiveInHierarchy());
    EXPECT_TRUE(run.Active("Canvas/StartButton"));
}

TEST(MiniGame, ADeviceWithoutArExplainsItAndNothingCanBePlaced) {
    MiniGameRun run(ArSessionState::Unsupported);
    run.system.StepSeconds(3);
    EXPECT_EQ(run.Text("Canvas/LogPanel/LogText"),
              "Checking for AR support...\nYour device does not support AR.\n");
    EXPECT_FALSE(run.Active("Canvas/UXManager"));
    run.Touch(540, 960);
    EXPECT_FALSE(run.Content()->ActiveInHierarchy());
    EXPECT_FALSE(run.Active("Canvas/StartButton"));
}

TEST(MiniGame, FiveBallsHeldAndShotThreeGoalsCountedOnceEachThenTheGameOverPanel) {
    MiniGameRun run;
    run.PlaceAndStart();
    EXPECT_EQ(run.Text("Canvas/IngameUI/GamePanel/ScoreText"), "00");
    EXPECT_EQ(run.Text("Canvas/IngameUI/GamePanel/ShotsText"), "01");
    EXPECT_EQ(run.Text("Canvas/IngameUI/GamePanel/NumberOfBallsText"), "05");
    EXPECT_FALSE(run.Active("Canvas/StartButton"));
    EXPECT_FLOAT_EQ(run.engine().FindAll<GoalKeeperSpeed>()[0]->goalKeeperAnim->speed, 1);

    // Held: the ball stays at the shooting position while the knob climbs.
    run.Hold(8.5f);
    HandBall* first = run.LoadedBall();
    ASSERT_NE(first, nullptr);
    SceneObject* ballPos = run.Find("SessionOrigin/CameraManager/BallPos");
    run.system.input.TouchDown(0, kBallX, kBallY);
    run.system.StepSeconds(0.5);
    EXPECT_TRUE(first->holding);
    EXPECT_NEAR(glm::length(first->Object().WorldPosition() - ballPos->WorldPosition()), 0, 1e-4f);
    EXPECT_NEAR(run.KnobY(), 0, 1.0f);
    run.system.StepSeconds(0.6);
    run.system.input.TouchUp(0, kBallX, kBallY);
    run.system.StepFrames(10);
    EXPECT_GT(glm::length(first->Object().WorldPosition() - ballPos->WorldPosition()), 1.0f);
    EXPECT_EQ(run.Text("Canvas/IngameUI/GamePanel/NumberOfBallsText"), "04");
    run.system.StepSeconds(1);
    EXPECT_EQ(run.Text("Canvas/IngameUI/GamePanel/ScoreText"), "01");
    run.system.StepSeconds(3);
    EXPECT_EQ(run.Text("Canvas/IngameUI/GamePanel/ShotsText"), "02");

    struct Shot {
        float yaw;
        double hold;
        const char* goals;
    };
    const std::size_t fieldHits = run.Sound().BallCollidesWithField->PlayCount();
    for (Shot s : {Shot{-8.5f, 1.1, "02"},   // the other corner
                   Shot{25, 1.1, "02"},      // wide of the goal
                   Shot{-20, 0.5, "02"}}) {  // too weak: drops onto the field
        SCOPED_TRACE("yaw " + std::to_string(s.yaw));
        ASSERT_NE(run.Shoot(s.yaw, s.hold), nullptr);
        run.system.StepSeconds(4.1);
        EXPECT_EQ(run.Text("Canvas/IngameUI/GamePanel/ScoreText"), s.goals);
    }
    EXPECT_GT(run.Sound().BallCollidesWithField->PlayCount(), fieldHits);
    EXPECT_EQ(run.Text("Canvas/IngameUI/GamePanel/ShotsText"), "05");
    EXPECT_EQ(run.Text("Canvas/IngameUI/GamePanel/NumberOfBallsText"), "01");

    ASSERT_NE(run.Shoot(8.5f, 1.1), nullptr);
    run.system.StepSeconds(3.9);
    EXPECT_EQ(run.Text("Canvas/IngameUI/GamePanel/ScoreText"), "03");
    EXPECT_EQ(run.Text("Canvas/IngameUI/GamePanel/NumberOfBallsText"), "00");
    EXPECT_FALSE(run.Active("Canvas/GameOverPanel"));
    run.system.StepSeconds(0.2);  // four seconds after the fifth shot
    EXPECT_TRUE(run.Active("Canvas/GameOverPanel"));
    EXPECT_FALSE(run.Active("Canvas/IngameUI"));
    EXPECT_EQ(run.Text("Canvas/GameOverPanel/GameOverGoalsText"), "03");
    EXPECT_EQ(run.Text("Canvas/GameOverPanel/GameOverEffeciencyText"), "60");
    EXPECT_EQ(run.Sound().GoalCheering->PlayCount(), 3u);
    EXPECT_EQ(Log::Count("Current score :"), 3u);
    EXPECT_FLOAT_EQ(run.engine().FindAll<GoalKeeperSpeed>()[0]->animationSpeed, 3);
    EXPECT_EQ(run.Sound().GameOverTribute->PlayCount(), 1u);
    EXPECT_TRUE(run.Active("Canvas/ResetButton"));

    // Again: a fresh board and the first ball back at the shooting position.
    run.Tap("Canvas/GameOverPanel/ReplayButton");
    EXPECT_FALSE(run.Active("Canvas/GameOverPanel"));
    EXPECT_EQ(run.Text("Canvas/IngameUI/GamePanel/ScoreText"), "00");
    EXPECT_EQ(run.LoadedBall(), first);
}

TEST(MiniGame, PauseFreezesTheStrengthTheFlightAndTheDelays) {
    MiniGameRun run;
    run.PlaceAndStart();
    run.Hold(25);
    HandBall* ball = run.LoadedBall();
    ASSERT_NE(ball, nullptr);
    run.system.input.TouchDown(0, kBallX, kBallY);
    run.system.StepSeconds(0.5);
    run.Tap("Canvas/IngameUI/PauseButton");  // a second finger
    EXPECT_EQ(run.engine().TimeScale(), 0);
    EXPECT_TRUE(run.Active("Canvas/IngameUI/PausePanel"));
    EXPECT_FALSE(run.Active("Canvas/IngameUI/PauseButton"));
    const float strength = ball->shootingStrength;
    const float knob = run.KnobY();
    run.system.StepSeconds(2);
    EXPECT_FLOAT_EQ(ball->shootingStrength, strength);
    EXPECT_FLOAT_EQ(run.KnobY(), knob);
    run.Tap("Canvas/IngameUI/PausePanel/ResumeButton");
    EXPECT_EQ(run.engine().TimeScale(), 1);
    EXPECT_TRUE(run.Active("Canvas/IngameUI/PauseButton"));
    run.system.StepSeconds(0.6);
    run.system.input.TouchUp(0, kBallX, kBallY);
    run.system.StepFrames(10);
    EXPECT_GE(ball->shootingStrength, 1.0f);

    run.Tap("Canvas/IngameUI/PauseButton");
    const glm::vec3 flying = ball->Object().WorldPosition();
    run.system.StepSeconds(6);  // longer than the unloading and the next ball's delay
    EXPECT_EQ(ball->Object().WorldPosition(), flying);
    EXPECT_TRUE(ball->Object().ActiveSelf());
    EXPECT_EQ(run.Text("Canvas/IngameUI/GamePanel/ShotsText"), "01");
    run.Tap("Canvas/IngameUI/PausePanel/ResumeButton");
    run.system.StepFrames(5);
    EXPECT_GT(glm::length(ball->Object().WorldPosition() - flying), 0.1f);
    run.system.StepSeconds(4);
    EXPECT_FALSE(ball->Object().ActiveSelf());
    EXPECT_EQ(run.Text("Canvas/IngameUI/GamePanel/ShotsText"), "02");
}

TEST(MiniGame, TheBackKeyTogglesThePausePanelInAGameAndLeavesWhenNoGameIsShown) {
    {
        MiniGameRun run(ArSessionState::Ready, RunPlatform::Android);
        run.PlaceAndStart();
        run.Key(Key::Escape);
        EXPECT_TRUE(run.Active("Canvas/IngameUI/PausePanel"));
        EXPECT_FALSE(run.Active("Canvas/IngameUI/PauseButton"));
        run.Key(Key::Escape);
        EXPECT_FALSE(run.Active("Canvas/IngameUI/PausePanel"));
        EXPECT_TRUE(run.Active("Canvas/IngameUI/PauseButton"));
        EXPECT_FALSE(run.engine().QuitRequested());
        run.Tap("Canvas/IngameUI/PauseButton");
        run.Tap("Canvas/IngameUI/PausePanel/QuitButton");  // the pause panel's quit
        EXPECT_TRUE(run.engine().QuitRequested());
    }
    {
        MiniGameRun run(ArSessionState::Ready, RunPlatform::Android);
        run.system.StepSeconds(1);
        run.Key(Key::Escape);
        EXPECT_TRUE(run.engine().QuitRequested());
    }
    {
        MiniGameRun run(ArSessionState::Ready, RunPlatform::IOS);
        run.system.StepSeconds(1);
        run.Key(Key::Escape);
        EXPECT_TRUE(run.engine().Unloaded());  // control is back with the host
        EXPECT_FALSE(run.engine().QuitRequested());
    }
}

}  // namespace
