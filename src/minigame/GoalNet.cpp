#include "minigame/GoalNet.h"

#include <algorithm>
#include <cmath>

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

bool GoalNet::Contains(const SceneObject& ball) const {
    if (!goalCollider) {
        return false;
    }
    float radius = 0;
    if (const auto* sphere = ball.Get<SphereCollider>()) {
        const glm::vec3 s = glm::abs(ball.WorldScale());
        radius = std::abs(sphere->radius) * std::max({s.x, s.y, s.z});
    }
    // In the box's own axes, one unit of which is the object's scale.
    const SceneObject& box = goalCollider->Object();
    const glm::vec3 p =
        glm::vec3(glm::inverse(box.WorldMatrix()) * glm::vec4(ball.WorldPosition(), 1.0f)) -
        goalCollider->center;
    const glm::vec3 half = glm::abs(goalCollider->size) * 0.5f;
    const float depthScale = std::abs(box.WorldScale().z);
    const float behindLine = (p.z + half.z) * depthScale;  // metres past the line's back edge
    return behindLine >= radius && p.z <= half.z && std::abs(p.x) <= half.x &&
           std::abs(p.y) <= half.y;
}

void GoalNet::OnFrame() {
    // A ball loaded again (held, or put away) may score anew.
    counted.erase(std::remove_if(counted.begin(), counted.end(),
                                 [](const Ref<SceneObject>& ball) {
                                     const Body* body = ball ? ball->Get<Body>() : nullptr;
                                     return !ball || !ball->ActiveInHierarchy() || !body ||
                                            body->isKinematic;
                                 }),
                  counted.end());
    // The net gives: a ball in it loses its speed into the net within a few frames, instead of
    // stopping dead where it crossed or flying on at the nets.
    const float keep = std::exp(-kNetGive * static_cast<float>(GetEngine().Time().scaledDelta));
    for (const Ref<SceneObject>& ball : counted) {
        if (Body* body = ball->Get<Body>(); body && Contains(*ball)) {
            body->SetVelocity(body->Velocity() * keep);
        }
    }
    if (!goalCollider || !goalCollider->IsActiveAndEnabled()) {
        return;
    }
    for (Body* body : GetEngine().FindAll<Body>(false)) {
        SceneObject& ball = body->Object();
        if (body->isKinematic || !body->IsActiveAndEnabled() || !Layers::Is(ball, "Ball")) {
            continue;
        }
        const bool already =
            std::any_of(counted.begin(), counted.end(),
                        [&](const Ref<SceneObject>& c) { return c.Get() == &ball; });
        if (already || !Contains(ball)) {
            continue;
        }
        counted.emplace_back(ball);
        GoalScored.Invoke();
    }
}
