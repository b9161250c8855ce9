/*
 * Takes a ball from loading to shot to unloading. Activating the object loads it: strength and
 * flags are reset, so the same ball can be used again. A press starts the hold, OnLateFrame adds
 * up its time and feeds the strength bar, and a release calls ShootBall, which frees the ball,
 * reports the shot and schedules UnloadBall to hide it.
 */
#include "minigame/HandBall.h"

#include <algorithm>

#include "minigame/MiniGameSoundSystem.h"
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
    if (!parentTransform) {
        // Remembered because ShootBall detaches the ball; the direction of later shots still comes
        // from here.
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
    // Scaled time, so a hold gains no strength while the game is paused.
    shootingStrength += static_cast<float>(GetEngine().Time().scaledDelta);
    if (strengthBarController) {
        strengthBarController->UpdateStrengthBar.Invoke(shootingStrength);
    }
    Log::Info("Holding");
}

bool HandBall::OnRelease(const PointerEvent&) {
    // A release with no hold, as after a press on a ball already shot, does nothing.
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
    // Held for 0.4 seconds the ball gets an impulse of 2 * 0.4 = 0.8; from one second on it stays
    // at 2.
    const float strength = std::clamp(shootingStrength, 0.0f, 1.0f);
    const glm::vec3 forward = parentTransform ? parentTransform->Forward() : Object().Forward();
    if (ballRigidBody) {
        // A kinematic body does not respond to impulses, so this comes first.
        ballRigidBody->isKinematic = false;
        ballRigidBody->AddImpulse(forward * (kFullImpulse * strength));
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

void HandBall::OnCollision(Collider& other) {
    if (!miniGameSoundSystem) {
        return;
    }
    if (Layers::Is(other.Object(), "Field")) {
        miniGameSoundSystem->BallHitsField.Invoke();
    } else if (Layers::Is(other.Object(), "GoalKeeper")) {
        miniGameSoundSystem->BallHitsGoalKeeper.Invoke();
    }
}
