#include "minigame/GoalKeeperMove.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>
#include <limits>

#include "platform/physics/Body.h"
#include "platform/physics/Layers.h"
#include "platform/render/Material.h"

void GoalKeeperMove::OnCreate() {
    random.seed(seed);
}

void GoalKeeperMove::OnFirstFrame() {
    rest = Object().localPosition;
}

float GoalKeeperMove::DrawReaction() {
    // By hand from the generator's raw numbers, so that every library draws the same times.
    const double unit = static_cast<double>(random()) / 4294967296.0;
    return reactionMin + (reactionMax - reactionMin) * static_cast<float>(unit);
}

SceneObject* GoalKeeperMove::IncomingBall(glm::vec3& crossing) const {
    if (!goalLine) {
        return nullptr;
    }
    const glm::mat4 toGoal = glm::inverse(goalLine->WorldMatrix());
    SceneObject* best = nullptr;
    float soonest = std::numeric_limits<float>::max();
    for (Body* body : GetEngine().FindAll<Body>(false)) {
        SceneObject& ball = body->Object();
        if (body->isKinematic || !Layers::Is(ball, "Ball") || !body->IsSimulated()) {
            continue;  // a ball still held is no shot
        }
        const glm::vec3 p = glm::vec3(toGoal * glm::vec4(ball.WorldPosition(), 1.0f));
        const glm::vec3 v = glm::vec3(toGoal * glm::vec4(body->Velocity(), 0.0f));
        if (p.z >= 0 || v.z < 0.5f) {
            continue;  // past the line already, or not coming at it
        }
        const float t = -p.z / v.z;
        if (t < soonest) {
            soonest = t;
            best = &ball;
            // Drag slows it along every axis alike, so the line is crossed where the straight
            // path meets it.
            const glm::vec3 onLine =
                glm::vec3(goalLine->WorldMatrix() * glm::vec4(p.x + v.x * t, p.y + v.y * t, 0, 1));
            const SceneObject* parent = Object().Parent();
            crossing =
                parent ? glm::vec3(glm::inverse(parent->WorldMatrix()) * glm::vec4(onLine, 1.0f))
                       : onLine;
        }
    }
    return best;
}

void GoalKeeperMove::OnLateFrame() {
    const auto* animator = Object().Get<Animator>();
    const float pace = animator ? animator->speed : 1.0f;
    const auto dt = static_cast<float>(GetEngine().Time().scaledDelta) * pace;
    if (!(dt > 0)) {
        return;
    }
    glm::vec3 crossing(0.0f);
    SceneObject* ball = IncomingBall(crossing);
    float target = 0;
    if (!ball) {
        watched.Reset();
        reaction = 0;
        swayTime += dt;
        target = swayShare * range *
                 static_cast<float>(std::sin(2 * glm::pi<double>() * swayTime / swayPeriod));
    } else {
        if (watched.Get() != ball) {
            watched = *ball;
            reaction = DrawReaction();
            waited = 0;
        }
        waited += dt;
        target = waited >= reaction ? crossing.x - rest.x : offset;
    }
    target = std::clamp(target, -range, range);
    // Towards the target as fast as he can, braking in time to stop on it.
    const float gap = target - offset;
    const float wanted =
        std::copysign(std::min(topSpeed, std::sqrt(2 * acceleration * std::abs(gap))), gap);
    const float change = std::clamp(wanted - speed, -acceleration * dt, acceleration * dt);
    speed += change;
    offset = std::clamp(offset + speed * dt, -range, range);
    if (std::abs(offset) >= range) {
        speed = 0;
    }
    Object().localPosition = rest + glm::vec3(offset, 0.0f, 0.0f);
}
