// The real mini-game scene with real physics and the simulated AR device in virtual time, as
// the end-to-end tests drive it: the phone held and turned, touches, script lines, balls thrown
// from points of the placed content.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <string>

#include "app/Script.h"
#include "ar/Tap2Place.h"
#include "host/DesktopSystem.h"
#include "minigame/GoalKeeperSpeed.h"
#include "minigame/HandBall.h"
#include "minigame/MiniGameSoundSystem.h"
#include "platform/devices/ArSession.h"
#include "platform/devices/PlaneDetection.h"
#include "platform/physics/Body.h"
#include "platform/render/Material.h"
#include "platform/ui/Ui.h"

constexpr float kBallX = 540;  // where the loaded ball shows: the bottom centre
constexpr float kBallY = 100;

struct MiniGameRun {
    DesktopSystem system{true};

    explicit MiniGameRun(ArSessionState answer = ArSessionState::Ready,
                         RunPlatform platform = RunPlatform::Editor) {
        Tap2Place::onPlacedObject.Reset();
        system.ar->availability = answer;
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
        system.ar->sway = 0;
        system.ar->SetDevicePose({0, 1.4f, 0}, yaw, 30);
        system.StepFrames(2);
    }
    // The user holds the phone still at `position` (metres, session space), looking at a point
    // of the placed content (content axes: the goal line is at z 1.8).
    void AimAt(glm::vec3 local, glm::vec3 position = {0, 1.4f, 0}) {
        const glm::vec3 along = OnContent(local) - position;
        const float yaw = glm::degrees(std::atan2(along.x, along.z));
        const float down =
            glm::degrees(std::atan2(-along.y, glm::length(glm::vec2(along.x, along.z))));
        system.ar->sway = 0;
        system.ar->SetDevicePose(position, yaw, down);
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
    // A point of the placed content, from the content's own axes (the goal line is at z 1.8).
    glm::vec3 OnContent(glm::vec3 local) {
        return glm::vec3(Content()->WorldMatrix() * glm::vec4(local, 1.0f));
    }
    glm::vec3 InContent(glm::vec3 world) {
        return glm::vec3(glm::inverse(Content()->WorldMatrix()) * glm::vec4(world, 1.0f));
    }
    // A ball of the scene's template set free at a point of the content with a velocity in the
    // content's axes, as a shot would leave it.
    SceneObject& Throw(glm::vec3 from, glm::vec3 velocity) {
        SceneObject& ball = engine().Clone(*Find("BallTemplate"));
        ball.SetWorldPosition(OnContent(from));
        ball.SetActive(true);
        ball.Get<Body>()->SetVelocity(
            glm::vec3(Content()->WorldMatrix() * glm::vec4(velocity, 0.0f)));
        return ball;
    }
    // Plays script lines as klo would, their times counted from now, until the last has run.
    void Play(const std::string& lines) {
        ScriptParse parse = ParseScript(lines, "round.script");
        ASSERT_TRUE(parse.Ok()) << parse.error;
        const double start = engine().Time().realTime;
        for (ScriptCommand& c : parse.commands) {
            c.time += start;
        }
        ScriptPlayer player(std::move(parse.commands), "round.script", engine(), system.input);
        while (player.Remaining() > 0) {
            ASSERT_EQ(player.RunDue(), ScriptPlayer::State::Running) << player.Error();
            system.Step();
        }
    }
    // Aims, presses the ball at the bottom centre of the screen, holds it and lets go.
    HandBall* Shoot(float yaw, double seconds) {
        Hold(yaw);
        return Shoot(seconds);
    }
    // The same where the phone points now.
    HandBall* Shoot(double seconds) {
        HandBall* ball = LoadedBall();
        EXPECT_NE(ball, nullptr);
        system.input.TouchDown(0, kBallX, kBallY);
        system.StepSeconds(seconds);
        system.input.TouchUp(0, kBallX, kBallY);
        system.Step();
        return ball;
    }
};
