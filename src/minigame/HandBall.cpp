/*
 * Turns the time a ball is held into the strength of a single shot. A press starts the hold, late
 * frames add to the strength and show it on the bar, and the release shoots; a delayed call then
 * switches the ball off. Once shot, the ball refuses presses until its next activation resets it.
 */
#include "minigame/HandBall.h"

#include <algorithm>

#include "minigame/MiniGameSoundSystem.h"
#include "minigame/ShootingCanon.h"
#include "minigame/ShootingModule.h"
#include "minigame/StrengthBarController.h"
#include "platform/engine/Log.h"
#include "platform/physics/Layers.h"

void HandBall::OnActivate() {
    shootingStrength = 0;
    holding = false;
    shot = false;
    if (!shootingModule) {
        shootingModule = GetEngine().FindFirst<ShootingModule>();
    }
    if (!miniGameSoundSystem) {
        miniGameSoundSystem = GetEngine().FindFirst<MiniGameSoundSystem>();
    }
    // Kept from the first activation, because ShootBall detaches the ball and a later activation
    // could find no parent here.
    if (!parentTransform) {
        parentTransform = Object().Parent();
    }
}

void HandBall::OnFirstFrame() {
    if (!ballRigidBody) {
        ballRigidBody = Object().Get<Body>();
    }
    strengthBarController = GetEngine().FindFirst<StrengthBarController>();
}

bool HandBall::OnPress(const PointerEvent&) {
    if (shot) {
        return true;  // a flying ball is not shot again: each ball counts as one shot
    }
    holding = true;
    Log::Info("pointer down");
    return true;
}

void HandBall::OnLateFrame() {
    if (!holding) {
        return;
    }
    // Scaled time, so a pause at time scale 0 adds nothing. The sum may pass 1; ShootBall cuts it
    // there.
    shootingStrength += static_cast<float>(GetEngine().Time().scaledDelta);
    if (strengthBarController) {
        strengthBarController->UpdateStrengthBar.Invoke(shootingStrength);
    }
    Log::Info("Holding");
}

bool HandBall::OnRelease(const PointerEvent&) {
    // A press refused on a shot ball starts no hold, so its release ends here without a second
    // shot.
    if (!holding) {
        return true;
    }
    holding = false;
    ShootBall();
    return true;
}

void HandBall::ShootBall() {
    shot = true;
    if (!ballRigidBody) {
        ballRigidBody = Object().Get<Body>();  // pressed before its first frame
    }
    // Held for 1.4 s, the strength is cut to 1 and the impulse is 2. Held for 0.5 s, the impulse
    // is 1, which gives a ball of mass 0.5 a speed of 2.
    const float strength = std::clamp(shootingStrength, 0.0f, 1.0f);
    const float impulse = kFullImpulse * strength;
    glm::vec3 forward = parentTransform ? parentTransform->Forward() : Object().Forward();
    // Towards what the player aims at, when the shooting position knows it.
    const auto* canon = parentTransform ? parentTransform->Get<ShootingCanon>() : nullptr;
    if (canon && ballRigidBody && ballRigidBody->mass > 0) {
        forward = canon->ShotDirection(impulse / ballRigidBody->mass, ballRigidBody->drag);
    }
    if (ballRigidBody) {
        // Freed before the impulse is added; GoalNet also passes over a ball that is still
        // kinematic.
        ballRigidBody->isKinematic = false;
        ballRigidBody->AddImpulse(forward * impulse);
    }
    if (miniGameSoundSystem) {
        miniGameSoundSystem->PlayBallTickSound.Invoke();
    }
    Object().SetParent(nullptr, true);
    if (shootingModule) {
        shootingModule->BallShooted.Invoke();
    }
    CallLater(kUnloadSeconds, [this] { UnloadBall(); });
}

void HandBall::UnloadBall() {
    if (strengthBarController) {
        strengthBarController->UpdateStrengthBar.Invoke(0.0f);
    }
    Object().SetActive(false);
}

void HandBall::OnContact(Collider& other, float closingSpeed) {
    if (!miniGameSoundSystem) {
        return;
    }
    if (Layers::Is(other.Object(), "Field")) {
        miniGameSoundSystem->BallHitsField.Invoke(closingSpeed);
    } else if (Layers::Is(other.Object(), "GoalKeeper")) {
        miniGameSoundSystem->BallHitsGoalKeeper.Invoke(closingSpeed);
    }
}
