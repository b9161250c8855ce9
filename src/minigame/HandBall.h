// A ball: press and hold it to build strength (seconds held, up to one), release it to shoot it
// from the shooting position towards what the player aims at (its ShootingCanon), or along its
// forward direction. Three seconds after the shot it is unloaded. Its hits on the field and on
// the goalkeeper go to the sound system with the speed of the hit.
//
// A shot ball no longer answers presses until it is loaded again, so every ball is one shot.
#pragma once

#include "platform/engine/Engine.h"
#include "platform/physics/Body.h"
#include "platform/physics/Collider.h"

class MiniGameSoundSystem;
class ShootingModule;
class StrengthBarController;

class HandBall final : public Component, public CollisionReceiver {
public:
    float shootingStrength = 0;
    bool holding = false;
    Ref<Body> ballRigidBody;
    Ref<ShootingModule> shootingModule;
    Ref<StrengthBarController> strengthBarController;
    Ref<SceneObject> parentTransform;  // the shooting position, taken on the first activation
    Ref<MiniGameSoundSystem> miniGameSoundSystem;

    static constexpr float kFullImpulse = 2;
    static constexpr double kUnloadSeconds = 3;

    bool Shot() const { return shot; }
    void ShootBall();
    void UnloadBall();

    bool OnPress(const PointerEvent& event) override;
    bool OnRelease(const PointerEvent& event) override;
    void OnContact(Collider& other, float closingSpeed) override;

protected:
    void OnActivate() override;
    void OnFirstFrame() override;
    void OnLateFrame() override;

private:
    bool shot = false;  // since the last time the ball was loaded
};
