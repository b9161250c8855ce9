/*
 * Checks which run context is current and what engines share through it, mainly the log and typed
 * slots. An engine with no context in use brings its own, one built inside a RunContext::Use joins
 * that one, and one handed a context runs in it. The context in turn tracks its running engines
 * and counts their scene loads. Locals are declared so that clocks and contexts outlive the
 * engines and uses that refer to them.
 */
#include "platform/engine/RunContext.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/engine/Clock.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

namespace {

// A slot type of this test's own; its value starts at 0, so a fresh context is told from a used
// one.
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
    // Built after the first engine has ended, so a leftover log line or a slot still holding 7
    // would show here.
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

TEST(RunContext, HoldsTheNewestOfTheEnginesStillRunningInIt) {
    VirtualClock clock;
    RunContext host;
    RunContext::Use inUse(host);
    EXPECT_EQ(host.RunningEngine(), nullptr);
    auto first = std::make_unique<Engine>(clock);
    EXPECT_EQ(host.RunningEngine(), first.get());
    {
        Engine second(clock);
        EXPECT_EQ(RunContext::Current().RunningEngine(), &second);
    }
    EXPECT_EQ(RunContext::Current().RunningEngine(), first.get()) << "the first one runs on";

    auto third = std::make_unique<Engine>(clock);
    // The older engine goes while the newer one runs, so the context has to drop that very engine,
    // not just the last one added.
    first.reset();  // engines may end out of order
    EXPECT_EQ(host.RunningEngine(), third.get());
    third.reset();
    EXPECT_EQ(host.RunningEngine(), nullptr);
}

TEST(RunContext, CountsTheSceneLoadsOfItsOwnEngines) {
    VirtualClock clock;
    RunContext host;
    RunContext::Use inUse(host);
    auto loadOnce = [&](Engine& engine) {
        engine.Scenes().Register("Empty", [](SceneBuilder& s) { s.Object("Nothing"); });
        engine.LoadScene("Empty");
        // LoadScene only asks for the load; the step after the clock has moved on carries it out
        // and raises the count.
        clock.Advance(1.0 / 60);
        engine.Step();
    };
    {
        Engine first(clock);
        loadOnce(first);
        EXPECT_EQ(host.SceneLoadCount(), 1u);
    }
    Engine second(clock);
    loadOnce(second);
    EXPECT_EQ(host.SceneLoadCount(), 2u) << "counted across the engines of the run";

    // The host context is still in use here, yet the context handed to the engine wins and takes
    // the count.
    auto apart = std::make_shared<RunContext>();
    Engine elsewhere(clock, apart);
    loadOnce(elsewhere);
    EXPECT_EQ(apart->SceneLoadCount(), 1u);
    EXPECT_EQ(host.SceneLoadCount(), 2u) << "another run's loads are its own";
}

}  // namespace
