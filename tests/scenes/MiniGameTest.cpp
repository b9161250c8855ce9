// The AR mini-game end to end: the real scene data with real physics and the simulated AR device
// in virtual time. The support check and hints, placing the field with a touch in the middle of
// the screen, a game of five balls pressed where the ball shows (the bottom centre), the pause
// and the back key.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "MiniGameRun.h"
#include "app/Script.h"
#include "ar/Tap2Place.h"
#include "host/DesktopSystem.h"
#include "minigame/GoalKeeperSpeed.h"
#include "minigame/GoalNet.h"
#include "minigame/HandBall.h"
#include "minigame/MiniGameManager.h"
#include "minigame/MiniGameSoundSystem.h"
#include "platform/devices/ArAnchors.h"
#include "platform/devices/ArSession.h"
#include "platform/devices/PlaneDetection.h"
#include "platform/engine/Log.h"
#include "platform/physics/Body.h"
#include "platform/physics/Collider.h"
#include "platform/render/Material.h"
#include "platform/render/ScreenCapture.h"
#include "platform/ui/Ui.h"
#include "support/ScreenProbe.h"

namespace {

// Full shots at these, a ball's width inside the posts, beat the keeper more often than not.
const glm::vec3 kRightCorner{0.146f, 0.08f, 1.8f};
const glm::vec3 kLeftCorner{-0.146f, 0.08f, 1.8f};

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

TEST(MiniGame, FiveBallsHeldAndShotTwoGoalsCountedOnceEachThenTheGameOverPanel) {
    MiniGameRun run;
    run.PlaceAndStart();
    EXPECT_EQ(run.Text("Canvas/IngameUI/GamePanel/ScoreText"), "00");
    EXPECT_EQ(run.Text("Canvas/IngameUI/GamePanel/ShotsText"), "01");
    EXPECT_EQ(run.Text("Canvas/IngameUI/GamePanel/NumberOfBallsText"), "05");
    EXPECT_FALSE(run.Active("Canvas/StartButton"));
    EXPECT_FLOAT_EQ(run.engine().FindAll<GoalKeeperSpeed>()[0]->goalKeeperAnim->speed, 1);

    // Held: the ball stays at the shooting position while the knob climbs.
    run.AimAt(kRightCorner);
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
        glm::vec3 aim;
        double hold;
        const char* goals;
    };
    const std::size_t fieldHits = run.Sound().BallCollidesWithField->PlayCount();
    for (Shot s : {Shot{kRightCorner, 1.1, "02"},         // the same corner again
                   Shot{{0.7f, 0.08f, 1.8f}, 1.1, "02"},  // wide of the goal
                   Shot{kLeftCorner, 0.15, "02"}}) {      // too weak: stops short
        SCOPED_TRACE("aim " + std::to_string(s.aim.x));
        run.AimAt(s.aim);
        ASSERT_NE(run.Shoot(s.hold), nullptr);
        run.system.StepSeconds(4.1);
        EXPECT_EQ(run.Text("Canvas/IngameUI/GamePanel/ScoreText"), s.goals);
    }
    EXPECT_GT(run.Sound().BallCollidesWithField->PlayCount(), fieldHits);
    EXPECT_EQ(run.Text("Canvas/IngameUI/GamePanel/ShotsText"), "05");
    EXPECT_EQ(run.Text("Canvas/IngameUI/GamePanel/NumberOfBallsText"), "01");

    run.AimAt(kRightCorner);  // the keeper gets there this time
    ASSERT_NE(run.Shoot(1.1), nullptr);
    run.system.StepSeconds(3.9);
    EXPECT_EQ(run.Text("Canvas/IngameUI/GamePanel/ScoreText"), "02");
    EXPECT_EQ(run.Text("Canvas/IngameUI/GamePanel/NumberOfBallsText"), "00");
    EXPECT_FALSE(run.Active("Canvas/GameOverPanel"));
    run.system.StepSeconds(0.2);  // four seconds after the fifth shot
    EXPECT_TRUE(run.Active("Canvas/GameOverPanel"));
    EXPECT_FALSE(run.Active("Canvas/IngameUI"));
    EXPECT_EQ(run.Text("Canvas/GameOverPanel/GameOverGoalsText"), "02");
    EXPECT_EQ(run.Text("Canvas/GameOverPanel/GameOverEffeciencyText"), "40");
    EXPECT_EQ(run.Sound().GoalCheering->PlayCount(), 2u);
    EXPECT_EQ(Log::Count("Current score :"), 2u);
    EXPECT_FLOAT_EQ(run.engine().FindAll<GoalKeeperSpeed>()[0]->animationSpeed, 2);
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

TEST(MiniGame, BallsBounceOffTheFloorAndOffTheGoalkeeper) {
    MiniGameRun run;
    run.PlaceAndStart();

    // Dropped from 1 m (its bottom) onto the field, it comes back up to half to three quarters.
    constexpr float kRadius = 0.06f;
    SceneObject& dropped = run.Throw({-0.6f, 1.0f + kRadius, 0.0f}, {0, 0, 0});
    float lowest = 10, peak = -10;
    bool rising = false;
    for (int frame = 0; frame < 120; ++frame) {
        run.system.Step();
        const float y = run.InContent(dropped.WorldPosition()).y - kRadius;
        if (!rising && y > lowest + 0.005f) {
            rising = true;
        }
        lowest = std::min(lowest, y);
        if (rising) {
            peak = std::max(peak, y);
        }
    }
    ASSERT_TRUE(rising) << "no rebound";
    EXPECT_GE(peak, 0.5f);
    EXPECT_LE(peak, 0.75f);
    run.engine().Destroy(dropped);

    // Shot at the goalkeeper as it moves, the ball rebounds towards the shooter and leaves it.
    SceneObject* keeper = &run.engine().FindAll<GoalKeeperSpeed>()[0]->Object();
    const float keeperX = run.InContent(keeper->WorldPosition()).x;
    SceneObject& saved = run.Throw({keeperX, 0.11f, 1.0f}, {0, 0, 6});
    run.system.StepSeconds(0.2);
    const glm::vec3 v = glm::vec3(glm::inverse(run.Content()->WorldMatrix()) *
                                  glm::vec4(saved.Get<Body>()->Velocity(), 0.0f));
    EXPECT_LT(v.z, -0.3f) << "coming back";
    EXPECT_LT(run.InContent(saved.WorldPosition()).z, 1.72f) << "in front of the keeper";
}

// The screen as drawn now; pixels are read with the origin at the bottom left, as touches are.
struct Screenshot {
    explicit Screenshot(MiniGameRun& run) : picture(ScreenPicture::Current()) {
        EXPECT_TRUE(run.system.renderer.DrawScreen(run.engine()));
    }
    Rgba At(int x, int y) const { return picture.GetPixel(x, picture.Height() - 1 - y); }
    int Width() const { return picture.Width(); }
    int Height() const { return picture.Height(); }
    const Texture& picture;
};

bool Near(Rgba a, Rgba b, int tolerance = 24) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

TEST(MiniGame, AtGameOverResetIsDrawnOverThePanelAndATouchOnItReachesIt) {
    MiniGameRun run;
    run.PlaceAndStart();
    for (int ball = 0; ball < 5; ++ball) {
        ASSERT_NE(run.Shoot(0, 0.1), nullptr);
        run.system.StepSeconds(4.1);
    }
    ASSERT_TRUE(run.Active("Canvas/GameOverPanel"));
    ASSERT_TRUE(run.Active("Canvas/ResetButton"));

    // Reset's own orange shows at the top of its rectangle, not dimmed by the panel's shade.
    const ScreenRect reset = run.Find("Canvas/ResetButton")->Get<UiRect>()->WorldRect();
    const glm::vec2 centre = reset.Centre();
    {
        Screenshot shot(run);
        EXPECT_TRUE(
            Near(shot.At(static_cast<int>(centre.x), static_cast<int>(reset.y + reset.height - 8)),
                 Rgba{242, 140, 26, 255}));
    }
    run.Touch(centre.x, centre.y);
    EXPECT_EQ(Log::Count("anchor removed"), 1u);
    EXPECT_FALSE(run.Content()->ActiveInHierarchy());
    EXPECT_FALSE(run.Active("Canvas/GameOverPanel"));
    EXPECT_FALSE(run.Active("Canvas/ResetButton"));
}

TEST(MiniGame, AFingerHeldWhileTheFloorIsFoundPlacesTheFieldAndNoHintStaysUp) {
    MiniGameRun run;
    ASSERT_TRUE(run.system.StepUntil([&] { return run.engine().FindFirst<ArSession>(); }, 30));
    run.system.input.TouchDown(0, 540, 960);
    ASSERT_TRUE(run.system.StepUntil([&] { return run.Content()->ActiveInHierarchy(); }, 300));
    run.system.StepSeconds(2);
    run.system.input.TouchUp(0, 540, 960);
    run.system.StepSeconds(1);
    for (const char* hint : {"Canvas/UXManager/TapToPlaceAnimation/Text",
                             "Canvas/UXManager/MoveDeviceAnimation/Text"}) {
        SCOPED_TRACE(hint);
        const TextLabel* label = run.Find(hint)->Get<TextLabel>();
        EXPECT_FALSE(label->Enabled() && label->colour.a > 0) << label->text << " is on screen";
    }
    EXPECT_TRUE(run.Active("Canvas/StartButton"));
}

TEST(MiniGame, TheBallIsPressedOnEveryPartOfItThatIsDrawn) {
    MiniGameRun run;
    run.PlaceAndStart();
    run.Hold(0);
    const Rgba kBall{255, 217, 51, 255};
    // Five balls, each touched on a different spot near the edge of what is drawn of it.
    for (int touch = 0; touch < 5; ++touch) {
        SCOPED_TRACE("touch " + std::to_string(touch));
        HandBall* ball = run.LoadedBall();
        ASSERT_NE(ball, nullptr);
        Screenshot shot(run);
        // Ball pixels with ball pixels two pixels all round, so that the spot is surely drawn.
        auto inside = [&](int x, int y) {
            for (int dy = -2; dy <= 2; ++dy) {
                for (int dx = -2; dx <= 2; ++dx) {
                    if (!Near(shot.At(x + dx, y + dy), kBall)) {
                        return false;
                    }
                }
            }
            return true;
        };
        std::vector<glm::ivec2> drawn;
        glm::vec2 sum(0.0f);
        for (int y = 2; y < 500; ++y) {
            for (int x = 2; x < shot.Width() - 2; ++x) {
                if (inside(x, y)) {
                    drawn.emplace_back(x, y);
                    sum += glm::vec2(x, y);
                }
            }
        }
        ASSERT_GT(drawn.size(), 100u) << "no ball on the screenshot";
        const glm::vec2 centre = sum / static_cast<float>(drawn.size());
        // The drawn spot farthest out towards a corner (or, last, straight down).
        const glm::vec2 towards[] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}, {0, -1}};
        glm::ivec2 spot = drawn.front();
        float best = -1e9f;
        for (const glm::ivec2& p : drawn) {
            const float along = glm::dot(glm::vec2(p) - centre, towards[touch]);
            if (along > best) {
                best = along;
                spot = p;
            }
        }
        run.system.input.TouchDown(0, static_cast<float>(spot.x) + 0.5f,
                                   static_cast<float>(spot.y) + 0.5f);
        run.system.Step();
        EXPECT_TRUE(ball->holding) << "at " << spot.x << "," << spot.y
                                   << " with the drawn centre at " << centre.x << "," << centre.y;
        run.system.input.TouchUp(0, static_cast<float>(spot.x) + 0.5f,
                                 static_cast<float>(spot.y) + 0.5f);
        run.system.StepSeconds(4.1);
    }
    EXPECT_EQ(Log::Count("pointer down"), 5u);
}

TEST(MiniGame, TheBackKeyPausesAFlyingBallAndTheNextBallAsThePauseButtonDoes) {
    MiniGameRun run;
    run.PlaceAndStart();
    HandBall* ball = run.Shoot(25, 1.1);
    ASSERT_NE(ball, nullptr);
    run.system.StepFrames(5);
    run.Key(Key::Escape);
    ASSERT_TRUE(run.Active("Canvas/IngameUI/PausePanel"));
    EXPECT_EQ(run.engine().TimeScale(), 0);
    const glm::vec3 flying = ball->Object().WorldPosition();
    run.system.StepSeconds(6);  // longer than the unloading and the next ball's delay
    EXPECT_EQ(ball->Object().WorldPosition(), flying);
    EXPECT_TRUE(ball->Object().ActiveSelf());
    EXPECT_EQ(run.Text("Canvas/IngameUI/GamePanel/ShotsText"), "01");
    run.Key(Key::Escape);
    EXPECT_FALSE(run.Active("Canvas/IngameUI/PausePanel"));
    EXPECT_EQ(run.engine().TimeScale(), 1);
    run.system.StepFrames(5);
    EXPECT_GT(glm::length(ball->Object().WorldPosition() - flying), 0.05f);
    run.system.StepSeconds(4);
    EXPECT_EQ(run.Text("Canvas/IngameUI/GamePanel/ShotsText"), "02");
}

}  // namespace

namespace {

// The room's door as the light leaves it, facing the device; nothing else in the room is near.
constexpr Rgba kDoor{85, 53, 28, 255};
constexpr int kDoorTolerance = 14;
// The floor's outline is drawn unlit.
constexpr Rgba kOutline{51, 242, 255, 255};
const ScreenRect kWholeScreen{0, 0, 1080, 1920};

ScreenRect DoorOnScreen(const Engine& engine) {
    const ScreenProbe screen(engine);
    EXPECT_TRUE(screen.Ready());
    return screen.Ready() ? screen.BoxOf(kDoor, kWholeScreen, kDoorTolerance) : ScreenRect{};
}

}  // namespace

TEST(MiniGame, TheRoomBehindMovesWithThePhone) {
    struct Case {
        const char* name;
        glm::vec3 move;
        float yawRight, pitchUp;
        // How the door's left edge and bottom edge go on the screen (-1, 0 or +1), and whether
        // it covers more of it.
        int left, bottom;
        bool larger;
    };
    const Case cases[] = {
        {"turning right moves it left", {0, 0, 0}, 6, 0, -1, 0, false},
        {"turning left moves it right", {0, 0, 0}, -6, 0, +1, 0, false},
        {"tilting up moves it down and shows more of it", {0, 0, 0}, 0, 6, 0, -1, true},
        {"a step right moves it left", {0.3f, 0, 0}, 0, 0, -1, 0, false},
        // Nearer, more of it shows below the top of the screen; its sides lean with the tilt.
        {"a step forward makes it larger", {0, 0, 1.0f}, 0, 0, 2, -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MiniGameRun run;
        // The camera follows the phone once the session tracks.
        ASSERT_TRUE(run.system.StepUntil([&] { return run.system.ar->Tracking(); }, 120));
        run.Hold(0);
        const ScreenRect before = DoorOnScreen(run.engine());
        ASSERT_GT(before.width, 50) << "the door shows ahead before anything is placed";
        run.system.ar->MoveDevice(c.move);
        run.system.ar->TurnDevice(c.yawRight, c.pitchUp);
        run.system.StepFrames(2);
        const ScreenRect after = DoorOnScreen(run.engine());
        ASSERT_GT(after.width, 50);
        const auto way = [](float from, float to) {
            // Turning a tilted phone leans the door's edges a little too.
            return std::abs(to - from) < 25 ? 0 : (to > from ? 1 : -1);
        };
        if (c.left != 2) {
            EXPECT_EQ(way(before.x, after.x), c.left) << before << " -> " << after;
        }
        EXPECT_EQ(way(before.y, after.y), c.bottom) << before << " -> " << after;
        const float area = before.width * before.height, grown = after.width * after.height;
        EXPECT_EQ(grown > 1.15f * area, c.larger) << before << " -> " << after;
    }
}

TEST(MiniGame, TheFloorOutlineShowsOnceTheFloorIsFoundUntilTheFieldIsPlaced) {
    MiniGameRun run;
    run.Hold(0);
    run.system.StepFrames(30);
    ASSERT_FALSE(run.FloorTracked()) << "a phone held still finds no floor";
    EXPECT_EQ(ScreenProbe(run.engine()).Count(kOutline, kWholeScreen), 0);

    run.system.ar->MoveDevice({0.2f, 0, 0}, 0.5);
    ASSERT_TRUE(run.system.StepUntil([&] { return run.FloorTracked(); }, 120));
    run.Hold(0);
    EXPECT_GT(ScreenProbe(run.engine()).Count(kOutline, kWholeScreen), 200);

    run.Touch(540, 960);
    ASSERT_TRUE(run.Active("Canvas/StartButton"));
    EXPECT_EQ(ScreenProbe(run.engine()).Count(kOutline, kWholeScreen), 0);
}

TEST(MiniGame, TheKeeperHidesTheNetBehindItAndTheNetShowsBesideIt) {
    MiniGameRun run;
    ASSERT_TRUE(run.system.StepUntil([&] { return run.FloorTracked(); }, 300));
    run.Hold(0);
    run.Touch(540, 960);  // placed, no game: the keeper stands still in the middle
    // Up close, at the 6-metre line, looking at the goal.
    run.AimAt({0, 0.12f, 1.85f}, glm::vec3(run.OnContent({0, 0.5f, 1.0f})));
    const Camera* camera = Camera::Main(run.engine());
    ASSERT_NE(camera, nullptr);
    SceneObject* body = run.engine().FindAll<GoalKeeperSpeed>()[0]->Object().Find("Body");
    ASSERT_NE(body, nullptr);
    const auto screenX = [&](glm::vec3 local) {
        const auto p = camera->WorldToScreenPoint(run.OnContent(local));
        return p ? static_cast<int>(p->x) : 0;
    };
    const auto at = camera->WorldToScreenPoint(body->WorldPosition());
    ASSERT_TRUE(at.has_value());
    const glm::vec3 centre = run.InContent(body->WorldPosition());
    // A quarter of the body's width and height either side of its middle.
    const int halfWidth = (screenX(centre + glm::vec3(0.015f, 0, 0)) - screenX(centre));
    const int halfHeight = halfWidth * 3 / 2;
    ASSERT_GT(halfWidth, 8) << "the keeper shows large enough";
    const ScreenProbe screen(run.engine());
    ASSERT_TRUE(screen.Ready());
    // Across the middle of the body only its red shows, no cord of the net behind it.
    long red = 0, cords = 0, besideCords = 0;
    const auto cord = [](Rgba p) { return p.r > 170 && p.g > 170 && p.b > 170; };
    // Between the keeper's glove and the post the back net is seen.
    const int besideFrom = screenX({centre.x + 0.09f, centre.y, 1.93f});
    const int besideTo = screenX({0.16f, centre.y, 1.93f});
    ASSERT_GT(besideTo - besideFrom, 20);
    for (int y = static_cast<int>(at->y) - halfHeight; y < static_cast<int>(at->y) + halfHeight;
         ++y) {
        for (int x = static_cast<int>(at->x) - halfWidth; x < static_cast<int>(at->x) + halfWidth;
             ++x) {
            const Rgba p = screen.At(x, y);
            red += p.r > 120 && p.r > 2 * p.g && p.r > 2 * p.b;
            cords += cord(p);
        }
        for (int x = besideFrom; x < besideTo; ++x) {
            besideCords += cord(screen.At(x, y));
        }
    }
    EXPECT_EQ(red, 4 * halfWidth * halfHeight);
    EXPECT_EQ(cords, 0);
    EXPECT_GT(besideCords, 20);
}
