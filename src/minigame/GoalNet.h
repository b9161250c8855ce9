// The goal: a ball is a goal when the whole of it is over the goal line, between the posts and
// under the bar. The goal's box collider (a trigger, stopping nothing) is the inside of the
// goal: its near face (towards -z of its object) is the goal line's back edge, its sides the
// posts, its top the bar. Only a ball in play counts: a free body on the layer "Ball", not one
// still held at the shooting position; each ball counts once until it is loaded again, however
// soon after another goal it comes in. The ball then goes on into the net, which takes its
// speed, and rests inside. GoalScored fires for every goal while the collider is on.
#pragma once

#include "platform/engine/Engine.h"
#include "platform/engine/Event.h"
#include "platform/physics/Collider.h"

class MiniGameManager;

class GoalNet final : public Component {
public:
    Event<> GoalScored;
    Ref<BoxCollider> goalCollider;
    Ref<MiniGameManager> gameManager;

    // How fast the net takes a scored ball's speed: it keeps e^-kNetGive of it per second.
    static constexpr float kNetGive = 12.0f;

    void OnGameStarted();
    void EnableCollider();
    // The whole of the object (a ball: its sphere collider) lies inside the goal.
    bool Contains(const SceneObject& ball) const;

protected:
    void OnFirstFrame() override;
    void OnFrame() override;

private:
    RefList<SceneObject> counted;  // balls in play that have scored
};
