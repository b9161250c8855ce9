// Registrations that end themselves: frame-start hooks and log sinks are removed when their
// handle goes, from the engine or the context's log they were added to, and a handle that
// outlives that list does nothing.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/engine/RunContext.h"
#include "support/SceneHarness.h"

namespace {

struct Hooks : ::testing::Test, SceneHarness {};

TEST_F(Hooks, AHookRunsUntilItsRegistrationEnds) {
    int runs = 0;
    {
        const Registration hook = engine.AddFrameStartHook([&] { ++runs; });
        Step(2);
    }
    Step();
    EXPECT_EQ(runs, 2);

    Registration reset = engine.AddFrameStartHook([&] { ++runs; });
    Step();
    reset.Reset();
    EXPECT_FALSE(reset.Registered());
    Step();
    EXPECT_EQ(runs, 3);
}

TEST_F(Hooks, AMovedRegistrationIsEndedByItsNewHolderOnly) {
    std::vector<std::string> ran;
    Registration first = engine.AddFrameStartHook([&] { ran.push_back("first"); });
    Registration holder = std::move(first);
    first.Reset();  // moved from: removes nothing
    Step();
    EXPECT_EQ(ran, (std::vector<std::string>{"first"}));

    // Taking another registration ends the one held before.
    holder = engine.AddFrameStartHook([&] { ran.push_back("second"); });
    Step();
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"}));
}

TEST_F(Hooks, AHookMayEndItsOwnRegistrationAndOthersKeepTheirTurn) {
    std::vector<std::string> ran;
    Registration self;
    self = engine.AddFrameStartHook([&] {
        ran.push_back("self");
        self.Reset();
    });
    const Registration after = engine.AddFrameStartHook([&] { ran.push_back("after"); });
    Step(2);
    EXPECT_EQ(ran, (std::vector<std::string>{"self", "after", "after"}));
}

TEST(Registration, OneThatOutlivesItsEngineEndsQuietly) {
    Registration hook;
    {
        SceneHarness scene;
        hook = scene.engine.AddFrameStartHook([] {});
    }
    EXPECT_TRUE(hook.Registered());
    hook.Reset();  // the engine's hooks are gone: nothing to touch
}

TEST(Registration, ALogSinkLeavesTheLogItWasAddedToWhicheverContextIsCurrent) {
    RunContext first;
    RunContext second;
    std::vector<std::string> heardFirst;
    std::vector<std::string> heardSecond;
    std::optional<Registration> sinkFirst;
    std::optional<Registration> sinkSecond;
    {
        RunContext::Use use(first);
        sinkFirst = Log::AddSink([&](const LogLine& line) { heardFirst.push_back(line.text); });
    }
    {
        RunContext::Use use(second);
        sinkSecond = Log::AddSink([&](const LogLine& line) { heardSecond.push_back(line.text); });
        sinkFirst.reset();  // ended while the second context is current
        Log::Info("in the second");
    }
    {
        RunContext::Use use(first);
        Log::Info("in the first");
    }
    EXPECT_TRUE(heardFirst.empty()) << "the first context's sink was removed from its own log";
    EXPECT_EQ(heardSecond, (std::vector<std::string>{"in the second"}))
        << "the second context's sink stays";
}

TEST(Registration, ALogSinkThatOutlivesItsContextEndsQuietly) {
    Registration sink;
    {
        auto context = std::make_unique<RunContext>();
        RunContext::Use use(*context);
        sink = Log::AddSink([](const LogLine&) {});
    }
    sink.Reset();
}

}  // namespace
