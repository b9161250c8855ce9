// Shared fixture of the mini-game tests: a small game scene with real physics in virtual time.
// The shooting position stands 1 m up looking along +z; the goal's net is a trigger 4 m ahead;
// balls fly without gravity, so a shot goes where the shooting position points.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "minigame/GoalKeeperSpeed.h"
#include "minigame/GoalNet.h"
#include "minigame/HandBall.h"
#include "minigame/MiniGameManager.h"
#include "minigame/MiniGameSoundSystem.h"
#include "minigame/MinigameBack.h"
#include "minigame/PauseButton.h"
#include "minigame/ScoringModule.h"
#include "minigame/ShootingModule.h"
#include "minigame/SoundToggle.h"
#include "minigame/StrengthBarController.h"
#include "platform/audio/SoundSource.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/input/Input.h"
#include "platform/physics/Body.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Layers.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Material.h"
#include "platform/ui/Ui.h"
#include "support/SceneHarness.h"

// The component pointers below are null until Load has built the scene, so a test calls Load first
// and then works through them. Input and physics run on the engine inherited from SceneHarness,
// which as a base is constructed before the members that need it.
class MiniGameTest : public ::testing::Test, public SceneHarness {
protected:
    MiniGameTest() { world.Install(engine); }

    // Registers the scene builder and loads it at once. `extra` runs after Build, so it can add to
    // a finished scene and use the fixture's pointers. A test may call Load repeatedly; each call
    // builds anew and points the members at the new objects.
    void Load(std::function<void(SceneBuilder&)> extra = nullptr) {
        engine.Scenes().Register("game", [this, extra](SceneBuilder& scene) {
            Build(scene);
            if (extra) {
                extra(scene);
            }
        });
        // The qualifier is needed because the fixture's own Load hides the one in SceneHarness.
        SceneHarness::Load("game");
    }

    // Finds the ball waiting to be shot: active and not yet shot. Passing false leaves out
    // inactive objects, among them the template, which has a HandBall too. Returns null when no
    // such ball exists, as between a shot and the loading of the next ball.
    HandBall* LoadedBall() const {
        for (auto* ball : engine.FindAll<HandBall>(false)) {
            if (!ball->Shot()) {
                return ball;
            }
        }
        return nullptr;
    }
    // Presses the loaded ball, holds it `seconds` and lets go; returns the ball.
    HandBall* Shoot(double seconds) {
        HandBall* ball = LoadedBall();
        // An ASSERT macro returns without a value and cannot be used in a function that returns a
        // pointer, so the failure is recorded here and null is returned by hand.
        EXPECT_NE(ball, nullptr);
        if (!ball) {
            return nullptr;
        }
        input.Press(ball->Object());
        StepSeconds(seconds);
        input.Release(ball->Object());
        // The release is followed by one frame, so the ball is already flying when the caller gets
        // it. Tests that count frames from the shot start counting after this step.
        Step();
        return ball;
    }
    // Turns the shooting position (degrees about the vertical; 90 points away from the goal).
    void Aim(float yawDegrees) {
        // Sets the rotation outright instead of adding to it, so calls do not accumulate and 0
        // restores the aim at the goal. At 90 the forward direction +z becomes +x. It needs a
        // loaded scene, as ballPos is null before that.
        ballPos->localRotation = glm::angleAxis(glm::radians(yawDegrees), glm::vec3(0, 1, 0));
    }
    std::string Text(TextLabel* label) const { return label ? label->text : "<none>"; }
    float KnobY() const { return knob->Object().Get<UiRect>()->anchoredPosition.y; }

    // Build hands this to the shooting module, so a change takes effect only with the next Load.
    int numberOfShots = 5;

    Input input{engine};
    PhysicsWorld world;

    // These pointers own nothing: they refer to objects of the loaded scene, and each Load
    // overwrites them.
    MiniGameManager* manager = nullptr;
    ScoringModule* scoring = nullptr;
    ShootingModule* shooting = nullptr;
    StrengthBarController* strength = nullptr;
    MiniGameSoundSystem* sound = nullptr;
    GoalNet* net = nullptr;
    GoalKeeperSpeed* keeper = nullptr;
    // The Animator's speed is what the goalkeeper is played at. It is not the same value as
    // keeper->animationSpeed, which grows with the goals.
    Animator* keeperAnimation = nullptr;
    SoundToggle* soundToggle = nullptr;
    Toggle* toggle = nullptr;
    ImageElement* roll = nullptr;
    ImageElement* bar = nullptr;
    ImageElement* knob = nullptr;
    MinigameBack* back = nullptr;
    Button* pauseButton = nullptr;
    SceneObject* ballPos = nullptr;
    SceneObject* ballTemplate = nullptr;
    SceneObject* gamePanel = nullptr;
    SceneObject* gameOverPanel = nullptr;
    SceneObject* ingame = nullptr;
    SceneObject* pausePanel = nullptr;
    SceneObject* pauseObject = nullptr;
    TextLabel* scoreText = nullptr;
    TextLabel* shotsText = nullptr;
    TextLabel* ballsText = nullptr;
    TextLabel* overGoals = nullptr;
    TextLabel* overEfficiency = nullptr;

private:
    TextLabel* Label(SceneObject& parent, const char* name) {
        return &parent.Child(name).Add<TextLabel>();
    }
    // Makes a child with a sound source whose clip carries the child's name, which lets a failing
    // test name the source by its clip.
    SoundSource* Source(SceneObject& parent, const char* name) {
        auto& source = parent.Child(name).Add<SoundSource>();
        source.clip = name;
        return &source;
    }

    // The order matters: the interface, the shooting position and the ball template come first,
    // because the modules further down are wired by dereferencing the pointers set here.
    void Build(SceneBuilder& scene) {
        SceneObject& canvas = scene.Object("Canvas");
        canvas.Add<UiRect>().Stretch();
        ingame = &canvas.Child("IngameUI");
        gamePanel = &ingame->Child("GamePanel");
        scoreText = Label(*gamePanel, "ScoreText");
        shotsText = Label(*gamePanel, "ShotsText");
        ballsText = Label(*gamePanel, "NumberOfBallsText");
        pauseObject = &ingame->Child("PauseButton");
        pauseObject->Add<UiRect>().anchoredPosition = {400, 800};  // the top right corner
        pauseButton = &pauseObject->Add<Button>();
        pauseObject->Add<PauseButton>();
        pausePanel = &ingame->Child("PausePanel");
        pausePanel->SetActive(false);
        SceneObject& barObject = ingame->Child("StrengthBar");
        barObject.Add<UiRect>();
        bar = &barObject.Add<ImageElement>();
        // Neither this fill nor the knob's height of 100 is what the tests expect after loading, 1
        // and -390, so they show that the strength bar's controller sets both itself.
        bar->SetFillAmount(0.25f);
        SceneObject& knobObject = barObject.Child("StrengthIndecator");
        knobObject.Add<UiRect>().anchoredPosition = {0, 100};
        knob = &knobObject.Add<ImageElement>();
        gameOverPanel = &canvas.Child("GameOverPanel");
        overGoals = Label(*gameOverPanel, "GameOverGoalsText");
        overEfficiency = Label(*gameOverPanel, "GameOverEffeciencyText");
        SceneObject& toggleObject = canvas.Child("SoundToggle");
        toggleObject.Add<UiRect>();
        toggle = &toggleObject.Add<Toggle>();
        // The toggle starts in the on position without telling its listeners, so the scene begins
        // with sound on and no switch counted as made.
        toggle->SetIsOnWithoutNotify(true);
        SceneObject& rollObject = toggleObject.Child("SoundRoll");
        rollObject.Add<UiRect>().anchoredPosition = {40, 3};
        roll = &rollObject.Add<ImageElement>();
        soundToggle = &toggleObject.Add<SoundToggle>();
        soundToggle->SoundRoll = *roll;

        ballPos = &scene.Object("BallPos");
        ballPos->localPosition = {0, 1, 0};
        ballTemplate = &scene.Object("BallTemplate");
        ballTemplate->SetLayer(Layers::Index("Ball"));
        auto& body = ballTemplate->Add<Body>();
        // The mass turns an impulse into a speed: 1 / 0.16 is 6.25 m/s and 2 / 0.16 is 12.5 m/s.
        body.mass = 0.16f;
        body.useGravity = false;
        ballTemplate->Add<SphereCollider>().radius = 0.06f;
        ballTemplate->Add<HandBall>();
        // The template only serves to be cloned. Left active, it would be found by LoadedBall as a
        // ball ready to be shot.
        ballTemplate->SetActive(false);

        SceneObject& netObject = scene.Object("GoalNet");
        netObject.localPosition = {0, 1, 4};
        auto& trigger = netObject.Add<BoxCollider>();
        // Centred on (0, 1, 4), the box covers x from -1 to 1, y from 0 to 2 and z from 3.5 to
        // 4.5. A ball of radius 0.06 is wholly inside from z = 3.56 to 4.44.
        trigger.size = {2, 2, 1};
        // A trigger reports what enters it without blocking it, which is why a body on another
        // layer flies straight through.
        trigger.isTrigger = true;
        net = &netObject.Add<GoalNet>();
        SceneObject& keeperObject = scene.Object("GoalKeeper");
        keeperAnimation = &keeperObject.Add<Animator>();
        // The goalkeeper stands still until a game start sets the speed to 1, so the tests can see
        // the start take effect.
        keeperAnimation->speed = 0;
        keeper = &keeperObject.Add<GoalKeeperSpeed>();

        SceneObject& soundObject = scene.Object("MiniGameSoundSystem");
        sound = &soundObject.Add<MiniGameSoundSystem>();
        sound->ButtonsAudio = *Source(soundObject, "ButtonsAudio");
        sound->CrowdAmbience = *Source(soundObject, "CrowdAmbience");
        sound->BallTick = *Source(soundObject, "BallTick");
        sound->BallCollidesWithField = *Source(soundObject, "BallCollidesWithField");
        sound->BallCollideswithGoalKeeper = *Source(soundObject, "BallCollideswithGoalKeeper");
        sound->GoalCheering = *Source(soundObject, "GoalCheering");
        sound->GameOverTribute = *Source(soundObject, "GameOverTribute");
        sound->FieldScaleWhoosh = *Source(soundObject, "FieldScaleWhoosh");

        manager = &scene.Object("MiniGameManager").Add<MiniGameManager>();
        scoring = &scene.Object("ScoringModule").Add<ScoringModule>();
        scoring->GamePanel = *gamePanel;
        scoring->GameOverPanel = *gameOverPanel;
        scoring->ScoreText = *scoreText;
        scoring->ShotsText = *shotsText;
        scoring->NumberOfBallsText = *ballsText;
        scoring->GameOverGoalsText = *overGoals;
        scoring->GameOverEffeciencyText = *overEfficiency;
        shooting = &scene.Object("ShootingModule").Add<ShootingModule>();
        shooting->BallPos = *ballPos;
        shooting->BallTemplate = *ballTemplate;
        // The module reads this after Build has set it: a count of 0 or below makes it log an
        // error and create no balls.
        shooting->NumberOfShots = numberOfShots;
        strength = &scene.Object("StrengthBarController").Add<StrengthBarController>();
        strength->StrengthBar = *bar;
        strength->StrengthIndecator = *knob;
        back = &scene.Object("MinigameBack").Add<MinigameBack>();
        back->IngameUI = *ingame;
        back->PausePanel = *pausePanel;
        back->PauseButton = *pauseObject;

        // As the scene wires them: the in-game panel follows the game, the sounds its events.
        manager->GameEnded.Add(*sound, &MiniGameSoundSystem::OnGameEnded);
        // The cheering hangs on this one connection. The tests expect exactly one play for a goal,
        // so a second subscription would break them.
        net->GoalScored.Add(*sound, &MiniGameSoundSystem::OnGoalScored);
    }
};
