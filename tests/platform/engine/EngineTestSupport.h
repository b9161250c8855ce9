// Shared fixture of the engine tests: the scene harness and a probe component that
// writes every lifecycle step it gets into a trace.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "support/SceneHarness.h"

using Trace = std::vector<std::string>;

// Writes "name:step" for create, activate, first, frame, lateframe, deactivate and destroy.
// The hooks let a test act from inside a step.
class Probe : public Component {
public:
    Probe(std::shared_ptr<Trace> theTrace, std::string theName, int theOrder = 0)
        : trace(std::move(theTrace)), name(std::move(theName)), order(theOrder) {}

    std::shared_ptr<Trace> trace;
    std::string name;
    int order = 0;
    std::function<void(Probe&)> atFirstFrame;
    std::function<void(Probe&)> atFrame;
    std::function<void(Probe&)> atDestroy;

    int ExecutionOrder() const override { return order; }
    void Note(const std::string& step) const {
        if (trace) {
            trace->push_back(name + ":" + step);
        }
    }

protected:
    void OnCreate() override { Note("create"); }
    void OnActivate() override { Note("activate"); }
    void OnFirstFrame() override {
        Note("first");
        if (atFirstFrame) {
            atFirstFrame(*this);
        }
    }
    void OnFrame() override {
        Note("frame");
        if (atFrame) {
            atFrame(*this);
        }
    }
    void OnLateFrame() override { Note("lateframe"); }
    void OnDeactivate() override { Note("deactivate"); }
    void OnDestroy() override {
        Note("destroy");
        if (atDestroy) {
            atDestroy(*this);
        }
    }
};

class EngineTest : public ::testing::Test, public SceneHarness {
protected:
    Probe& AddProbe(SceneObject& object, std::string name, int order = 0) {
        return object.Add<Probe>(trace, std::move(name), order);
    }

    // The trace so far, which is then cleared.
    Trace Take() {
        Trace out = *trace;
        trace->clear();
        return out;
    }

    std::shared_ptr<Trace> trace = std::make_shared<Trace>();
};
