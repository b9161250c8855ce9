// Shared fixture of the physics tests: the scene harness with an installed physics
// world and input, and a receiver that writes down every collision and trigger entry it hears.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/input/Input.h"
#include "platform/physics/Body.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "support/SceneHarness.h"

// Writes "hit <other>" and "enter <other>" for what its object hears.
class Recorder : public Component, public CollisionReceiver {
public:
    std::vector<std::string> heard;
    std::function<void(Collider&)> atEnter;
    void OnCollision(Collider& other) override { heard.push_back("hit " + other.Object().Name()); }
    void OnTriggerEnter(Collider& other) override {
        heard.push_back("enter " + other.Object().Name());
        if (atEnter) {
            atEnter(other);
        }
    }
};

class PhysicsTest : public ::testing::Test, public SceneHarness {
protected:
    PhysicsTest() {
        world.Install(engine);
        engine.Step();  // the first frame has no time
    }

    // A ball: a dynamic body with a sphere collider.
    SceneObject& Ball(const char* name, glm::vec3 position, float radius = 0.1f, float mass = 1) {
        SceneObject& o = engine.CreateObject(name);
        o.localPosition = position;
        o.Add<SphereCollider>().radius = radius;
        o.Add<Body>().mass = mass;
        return o;
    }

    // A static box (a trigger when asked).
    SceneObject& Box(const char* name, glm::vec3 position, glm::vec3 size, bool trigger = false) {
        SceneObject& o = engine.CreateObject(name);
        o.localPosition = position;
        auto& box = o.Add<BoxCollider>();
        box.size = size;
        box.isTrigger = trigger;
        return o;
    }

    Input input{engine};
    PhysicsWorld world;
};
