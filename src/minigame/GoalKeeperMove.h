// The goalkeeper's play: he sways a little on his line while no ball comes, and when a ball
// flies at the goal he goes for the point where it will cross the goal line, after a reaction
// time drawn afresh for every shot, with a top speed and an acceleration. He slides along his
// parent's x axis, at most `range` either side of where he stands; his gloves then reach the
// posts. Paced by the Animator on his object (its speed times scaled time), so the pause and a
// speed of 0 hold him. The same seed gives the same reactions, shot after shot.
//
//   auto& move = keeper.Add<GoalKeeperMove>();
//   move.range = 0.11f;
//   move.goalLine = goal;   // its z = 0 plane is the goal line; +z points into the goal
#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <random>

#include "platform/engine/Engine.h"

class GoalKeeperMove final : public Component {
public:
    Ref<SceneObject> goalLine;
    float range = 0.11f;        // metres either side
    float topSpeed = 0.45f;     // metres per second
    float acceleration = 8.0f;  // metres per second squared
    float reactionMin = 0.08f;  // seconds from the shot until he moves for it
    float reactionMax = 0.3f;
    float swayShare = 0.1f;   // of the range, while no ball comes
    float swayPeriod = 2.4f;  // seconds
    std::uint32_t seed = 28;

    // How far he stands from his rest now, along his parent's x axis.
    float Offset() const { return offset; }
    // The reaction time drawn for the ball he is watching; 0 when none comes.
    float Reaction() const { return reaction; }

protected:
    void OnCreate() override;
    void OnFirstFrame() override;
    void OnLateFrame() override;

private:
    // The ball that flies at the goal and crosses the line first, with where it crosses, in the
    // keeper's parent's axes; null when none.
    SceneObject* IncomingBall(glm::vec3& crossing) const;
    float DrawReaction();

    std::mt19937 random;
    glm::vec3 rest{0.0f};
    float offset = 0;
    float speed = 0;
    float reaction = 0;
    float waited = 0;
    double swayTime = 0;
    Ref<SceneObject> watched;
};
