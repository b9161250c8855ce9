/*
 * Checks which RunContext is current before, during and after an engine's life, with log lines and
 * a typed slot as marks that show whose state is seen. An engine joins the context in use, runs in
 * one passed to it, or otherwise brings its own.
 */
#include "platform/engine/RunContext.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/engine/Clock.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

namespace {

// Starts at 0, so another value in the slot shows that state was carried over.
struct Counter {
    int value = 0;
};

TEST(RunContext, EachEngineProvidesAFreshContextThatIsCurrentWhileItLives) {
    VirtualClock clock;
    RunContext& outside = RunContext::Current();
    Log::Info("said outside any engine");
    {
        Engine first(clock);
        ASSERT_NE(first.Get<RunContext>(), nullptr);
        EXPECT_EQ(first.Get<RunContext>(), &RunContext::Current());
        EXPECT_NE(&RunContext::Current(), &outside);
        EXPECT_FALSE(Log::Contains("said outside any engine"));
        Log::Info("said in the first run");
        RunContext::Current().Slot<Counter>().value = 7;
    }
    // The first engine ended with its block, so neither its log line nor its 7 is found here.
    Engine second(clock);
    EXPECT_FALSE(Log::Contains("said in the first run"));
    EXPECT_EQ(RunContext::Current().Slot<Counter>().value, 0);
}

TEST(RunContext, EnginesJoinTheContextInUseAndLeaveItInPlace) {
    VirtualClock clock;
    RunContext host;
    RunContext::Use inUse(host);
    host.Slot<Counter>().value = 3;
    {
        Engine engine(clock);
        EXPECT_EQ(engine.Get<RunContext>(), &host);
        // Written through the current context, this lands in the host and outlives the engine.
        RunContext::Current().Slot<Counter>().value = 4;
    }
    EXPECT_EQ(&RunContext::Current(), &host);
    EXPECT_EQ(RunContext::Current().Slot<Counter>().value, 4);
}

TEST(RunContext, AnEngineRunsInTheContextItIsGiven) {
    VirtualClock clock;
    auto filled = std::make_shared<RunContext>();
    filled->Slot<Counter>().value = 5;
    Engine engine(clock, filled);
    EXPECT_EQ(engine.Get<RunContext>(), filled.get());
    EXPECT_EQ(RunContext::Current().Slot<Counter>().value, 5);
}

}  // namespace
