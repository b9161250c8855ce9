// A scene under test: a virtual clock, the engine on it (with a fresh run context), and the
// frame stepping every scene test needs.
//
//   struct MyTest : ::testing::Test, SceneHarness {};
//   Load([](SceneBuilder& scene) { scene.Object("A").Add<Thing>(); });
//   ASSERT_TRUE(StepUntil([&] { return label->text == "Done"; }));
#pragma once

#include <cmath>
#include <functional>
#include <string>
#include <utility>

#include "platform/engine/Clock.h"
#include "platform/engine/Engine.h"

class SceneHarness {
public:
    static constexpr double kFrameSeconds = 1.0 / 60;

    // `frames` frames, each after the clock moved by `seconds`.
    void Step(int frames = 1, double seconds = kFrameSeconds) {
        for (int i = 0; i < frames; ++i) {
            clock.Advance(seconds);
            engine.Step();
        }
    }
    // Whole frames of 1/60 s.
    void StepSeconds(double seconds) {
        Step(static_cast<int>(std::lround(seconds / kFrameSeconds)));
    }
    // Steps until `done` holds or `maxFrames` have passed; returns whether it held.
    bool StepUntil(const std::function<bool()>& done, int maxFrames = 600) {
        for (int i = 0; i < maxFrames && !done(); ++i) {
            Step();
        }
        return done();
    }
    // Registers `build` as the scene `name` (when given) and loads it in one frame.
    void Load(const std::string& name, SceneBuilderFunction build = nullptr) {
        if (build) {
            engine.Scenes().Register(name, std::move(build));
        }
        engine.LoadScene(name);
        Step();
    }
    void Load(SceneBuilderFunction build) { Load("test", std::move(build)); }

    VirtualClock clock;
    Engine engine{clock};
};
