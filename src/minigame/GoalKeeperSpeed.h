// The goalkeeper: its animation plays at normal speed from each game's start. It counts the
// goals it let in (animationSpeed, never reset and applied to nothing, for a keeper that would
// speed up with goals).
#pragma once

#include "platform/engine/Engine.h"
#include "platform/render/Material.h"

class MiniGameManager;

class GoalKeeperSpeed final : public Component {
public:
    float animationSpeed = 0;
    Ref<Animator> goalKeeperAnim;
    Ref<MiniGameManager> gameManager;

    void OnGameStarted();
    void OnGoalScored();

protected:
    void OnFirstFrame() override;
};
