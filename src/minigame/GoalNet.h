// The goal's trigger volume: a ball entering it is a goal. The net then stops the ball, fires
// GoalScored and stays deaf for four seconds of game time.
#pragma once

#include "platform/engine/Engine.h"
#include "platform/engine/Event.h"
#include "platform/physics/Collider.h"

class MiniGameManager;

class GoalNet final : public Component, public CollisionReceiver {
public:
    Event<> GoalScored;
    Ref<BoxCollider> goalCollider;
    Ref<MiniGameManager> gameManager;

    static constexpr double kDeafSeconds = 4;

    void OnGameStarted();
    void EnableCollider();
    void OnTriggerEnter(Collider& other) override;

protected:
    void OnFirstFrame() override;
};
