/*
 * Turns a ball's entry into the goal into a single GoalScored, by switching its collider off on a
 * hit and back on after a delay or at the next game start.
 */
#include "minigame/GoalNet.h"

#include "minigame/MiniGameManager.h"
#include "platform/physics/Body.h"
#include "platform/physics/Layers.h"

void GoalNet::OnFirstFrame() {
    if (!goalCollider) {
        goalCollider = Object().Get<BoxCollider>();
    }
    if (!gameManager) {
        gameManager = GetEngine().FindFirst<MiniGameManager>();
    }
    if (gameManager) {
        gameManager->GameStarted.Add(*this, &GoalNet::OnGameStarted);
    }
}

void GoalNet::OnGameStarted() {
    EnableCollider();
}

void GoalNet::EnableCollider() {
    if (goalCollider) {
        goalCollider->SetEnabled(true);
    }
}

void GoalNet::OnTriggerEnter(Collider& other) {
    if (!Layers::Is(other.Object(), "Ball")) {
        return;
    }
    if (goalCollider) {
        goalCollider->SetEnabled(false);
    }
    GoalScored.Invoke();
    // The ball stops in the goal and is left to physics.
    if (auto* body = other.Object().Get<Body>()) {
        body->SetVelocity(glm::vec3(0.0f));
    }
    // HandBall unloads a ball 3 seconds after its shot, so a ball that scored is gone before this
    // 4-second wait ends.
    CallLater(kDeafSeconds, [this] { EnableCollider(); });
}
