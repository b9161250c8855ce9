// The physics world of a run, on Bullet. One per engine: whoever sets up the run installs it,
// and components find it through the engine.
//
//   PhysicsWorld physics;
//   physics.Install(engine);             // provides it and steps it at every frame's start
//   auto* world = PhysicsWorld::Of(engine);
//
// Stepping follows scaled time in fixed substeps of kSubstep, so a time scale of 0 freezes
// every body. Before each substep the world takes up what the scene changed (bodies and
// colliders switched on or off, kinematic flags, objects moved by code, which teleports a
// dynamic body); after it, dynamic bodies move their objects, and collisions that began and
// trigger entries are told to the CollisionReceiver components of both objects.
#pragma once

#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <memory>

#include "platform/engine/Engine.h"

class Body;
class Collider;

struct RaycastHit {
    Collider* collider = nullptr;  // valid during the current frame
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
    float distance = 0;
};

class PhysicsWorld {
public:
    static constexpr double kSubstep = 1.0 / 120.0;
    // A frame longer than this many substeps drops the rest instead of catching up.
    static constexpr int kMaxSubstepsPerFrame = 8;
    static constexpr float kMinMass = 1e-4f;

    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    void Install(Engine& engine);
    void Uninstall();
    static PhysicsWorld* Of(const Engine& engine) { return engine.Get<PhysicsWorld>(); }

    glm::vec3 Gravity() const;
    void SetGravity(const glm::vec3& gravity);

    // Advances by `seconds` in whole substeps; the remainder carries over to the next call.
    void Advance(double seconds);
    // Takes up the scene's changes now (each substep and each query does this itself).
    void Sync();
    // The nearest collider along a ray (direction need not be unit length). Triggers are hit
    // only when asked for; `accept`, when given, passes over the colliders it refuses.
    bool Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                 RaycastHit& hit, bool hitTriggers = false,
                 const std::function<bool(const Collider&)>& accept = {});

    std::size_t SimulatedObjectCount() const;
    std::uint64_t SubstepCount() const;

    // Component side: an object whose bodies or colliders changed.
    void Track(SceneObject& object);
    glm::vec3 BodyVelocity(const Body& body, bool angular);
    void SetBodyVelocity(Body& body, const glm::vec3& velocity, bool angular);
    void AddBodyImpulse(Body& body, const glm::vec3& impulse);
    bool IsSimulated(const Body& body);

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
    Engine* engine = nullptr;
    Registration hook;
};
