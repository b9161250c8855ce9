// Routines: their waits, stopping them, and what their frames hold.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "EngineTestSupport.h"
#include "platform/engine/ActivateObjects.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Stands in for an HTTP request: something with IsDone() held by shared_ptr.
struct FakeRequest {
    bool done = false;
    bool IsDone() const { return done; }
};

class RoutineTest : public EngineTest {
protected:
    // The two probes are given no trace and write nothing, so t holds only what the routines of a
    // test append. They sit on separate objects, which lets a test stop or destroy one owner and
    // watch the routines of the other.
    void SetUp() override {
        EngineTest::SetUp();
        Step(1, 0);  // the clock's first frame; later frames then have exact deltas
        host = &engine.CreateObject("Host");
        runner = &host->Add<Probe>(nullptr, "runner");
        other = &engine.CreateObject("Other").Add<Probe>(nullptr, "other");
    }

    SceneObject* host = nullptr;
    Probe* runner = nullptr;
    Probe* other = nullptr;
    Trace t;
};

// Two waits split the body in three: "1" is written inside StartRoutine, "2" and "3" one frame
// later each. The trace is a reference and must outlive the routine.
Routine Steps(Trace& t) {
    t.push_back("1");
    co_await WaitNextFrame{};
    t.push_back("2");
    co_await WaitNextFrame{};
    t.push_back("3");
}

template <class Wait>
Routine After(Wait wait, bool& done) {
    // Works with anything that can be awaited: the wait types, a shared request or the handle of
    // another routine. The flag is set only when the routine is resumed, so it stays false if the
    // routine is stopped first.
    co_await wait;
    done = true;
}

// The shared pointer is a parameter by value and so lives in the coroutine's frame; a weak pointer
// to the same int then tells whether that frame still exists. The wait is far longer than the time
// these tests let pass, so the routine has to be ended from outside.
Routine HoldsAndWaits(std::shared_ptr<int> held, bool& done) {
    co_await WaitSeconds{1000};
    done = *held > 0;
}

// Does not end by itself. It writes its name once a frame, so the names in the trace show which
// routines are still running.
Routine Forever(Trace& t, std::string name) {
    for (;;) {
        co_await WaitNextFrame{};
        t.push_back(name);
    }
}

TEST_F(RoutineTest, TheFirstStepRunsAtOnceAndEachNextFrameWaitEndsInTheFollowingFrame) {
    RoutineHandle h = runner->StartRoutine(Steps(t));
    EXPECT_THAT(t, ElementsAre("1"));
    EXPECT_TRUE(h.Running());
    Step();
    EXPECT_THAT(t, ElementsAre("1", "2"));
    Step();
    EXPECT_THAT(t, ElementsAre("1", "2", "3"));
    EXPECT_FALSE(h.Running());
    Step();
    EXPECT_THAT(t, ElementsAre("1", "2", "3"));
}

TEST_F(RoutineTest, ATimeScaleOfZeroHoldsScaledWaitsButNotRealOnes) {
    bool scaled = false;
    bool real = false;
    runner->StartRoutine(After(WaitSeconds{1}, scaled));
    runner->StartRoutine(After(WaitRealSeconds{1}, real));
    // Set after both waits have begun, and it still holds the scaled one, so the scale counts
    // during the wait and is not fixed at its start.
    engine.SetTimeScale(0);
    Step(1, 0.5);
    EXPECT_FALSE(real);
    Step(1, 0.5);
    EXPECT_TRUE(real);
    // Ten more seconds pass at scale 0 and add nothing. Back at scale 1 the wait still needs its
    // full second, 0.5 + 0.5.
    for (int i = 0; i < 10; ++i) {
        Step(1, 1);
    }
    EXPECT_FALSE(scaled);
    engine.SetTimeScale(1);
    Step(1, 0.5);
    EXPECT_FALSE(scaled);
    Step(1, 0.5);
    EXPECT_TRUE(scaled);
}

TEST_F(RoutineTest, AHalvedTimeScaleDoublesAScaledWait) {
    bool done = false;
    engine.SetTimeScale(0.5);
    runner->StartRoutine(After(WaitSeconds{1}, done));
    // A frame of one second counts as 0.5 scaled seconds, so the wait of 1 ends in the second
    // frame.
    Step(1, 1);
    EXPECT_FALSE(done);
    Step(1, 1);
    EXPECT_TRUE(done);
}

TEST_F(RoutineTest, AnEndOfFrameWaitEndsAfterLateFrameAndDrawingOfTheSameFrame) {
    // Now the probe needs the trace, because its steps are compared with the end of the routine's
    // wait.
    runner->trace = trace;
    // Uses up the probe's first-frame step, which would otherwise stand at the head of the checked
    // list.
    Step();
    Take();
    engine.SetDrawCallback([&] { trace->push_back("draw"); });
    bool started = false;
    runner->atFrame = [&](Probe&) {
        if (!started) {
            started = true;
            // The trace is passed as a parameter instead of being captured. A coroutine lambda's
            // captures stay in the closure object, which is gone at the end of this statement,
            // while its parameters live on in the coroutine's frame.
            runner->StartRoutine([](Trace& theTrace) -> Routine {
                co_await WaitEndOfFrame{};
                theTrace.push_back("endofframe");
            }(*trace));
        }
    };
    Step();
    EXPECT_THAT(Take(), ElementsAre("runner:frame", "runner:lateframe", "draw", "endofframe"));
}

TEST_F(RoutineTest, AConditionIsCheckedEveryFrameAndOneThatHoldsContinuesAtOnce) {
    bool flag = false;
    bool done = false;
    runner->StartRoutine(After(WaitUntil{[&] { return flag; }}, done));
    Step();
    Step();
    EXPECT_FALSE(done);
    flag = true;
    Step();
    EXPECT_TRUE(done);

    bool immediate = false;
    // A condition that already holds does not suspend the routine: the flag is set before
    // StartRoutine returns, with no step in between.
    runner->StartRoutine(After(WaitUntil{[] { return true; }}, immediate));
    EXPECT_TRUE(immediate);
}

TEST_F(RoutineTest, AwaitingARequestResumesInTheFrameAfterItIsDone) {
    auto request = std::make_shared<FakeRequest>();
    bool done = false;
    runner->StartRoutine(After(request, done));
    Step();
    EXPECT_FALSE(done);
    request->done = true;
    Step();
    EXPECT_TRUE(done);

    // A finished request, or none at all, does not wait.
    bool finished = false;
    runner->StartRoutine(After(request, finished));
    EXPECT_TRUE(finished);
    bool none = false;
    // An empty pointer counts as a finished request and is not dereferenced.
    runner->StartRoutine(After(std::shared_ptr<FakeRequest>(), none));
    EXPECT_TRUE(none);
}

TEST_F(RoutineTest, AwaitingAnotherRoutineEndsWhenThatOneEnds) {
    bool innerDone = false;
    bool outerDone = false;
    RoutineHandle inner = other->StartRoutine(After(WaitSeconds{1}, innerDone));
    runner->StartRoutine(After(inner, outerDone));
    Step(1, 0.5);
    EXPECT_FALSE(outerDone);
    Step(1, 0.5);
    ASSERT_TRUE(innerDone);
    // The inner routine ends with the second half second. The outer one gets one more frame here,
    // so the test leaves open whether it could have resumed in the same one.
    Step();
    EXPECT_TRUE(outerDone);

    // A stopped routine counts as ended.
    bool afterStopped = false;
    // innerDone is true from the part above, so only afterStopped says anything about this case.
    RoutineHandle stopped = other->StartRoutine(After(WaitSeconds{1000}, innerDone));
    other->StopRoutine(stopped);
    runner->StartRoutine(After(stopped, afterStopped));
    EXPECT_TRUE(afterStopped);
}

TEST_F(RoutineTest, StoppingByHandleOrAllOfAComponentEndsOnlyThoseRoutines) {
    RoutineHandle a = runner->StartRoutine(Forever(t, "a"));
    RoutineHandle b = runner->StartRoutine(Forever(t, "b"));
    RoutineHandle c = other->StartRoutine(Forever(t, "c"));
    Step();
    EXPECT_THAT(t, ElementsAre("a", "b", "c"));
    t.clear();

    runner->StopRoutine(a);
    // Stopping by handle takes effect at once; the handle reports it before the next step.
    EXPECT_FALSE(a.Running());
    Step();
    EXPECT_THAT(t, ElementsAre("b", "c"));
    t.clear();

    runner->StopAllRoutines();
    EXPECT_FALSE(b.Running());
    EXPECT_TRUE(c.Running());
    Step();
    EXPECT_THAT(t, ElementsAre("c"));

    // Stopping again, or an empty handle, is harmless.
    runner->StopRoutine(a);
    runner->StopRoutine(RoutineHandle());
}

TEST_F(RoutineTest, DeactivationAndDestructionStopTheRoutinesOfTheirComponents) {
    RoutineHandle a = runner->StartRoutine(Forever(t, "a"));
    RoutineHandle c = other->StartRoutine(Forever(t, "c"));
    // Deactivating the object ends the routines of its component immediately, and switching it on
    // again starts nothing.
    host->SetActive(false);
    EXPECT_FALSE(a.Running());
    host->SetActive(true);
    Step();
    EXPECT_THAT(t, ElementsAre("c")) << "a reactivated component does not resume its routines";

    engine.Destroy(other->Object());
    EXPECT_TRUE(c.Running()) << "destruction waits for the end of the frame";
    Step();
    EXPECT_FALSE(c.Running());
    // Drops what "c" may have written in its last frame, so that only the frame after the
    // destruction is checked.
    t.clear();
    Step();
    EXPECT_THAT(t, IsEmpty());
}

TEST_F(RoutineTest, ARoutineThatStopsItselfRunsOnlyToItsNextWait) {
    RoutineHandle self;
    self = runner->StartRoutine([](Trace& steps, RoutineHandle& handle, Probe& owner) -> Routine {
        // This wait is needed. The first step runs inside StartRoutine, before its result has been
        // assigned to self, so the handle passed by reference is usable only from a later frame
        // on.
        co_await WaitNextFrame{};
        // Stopping itself does not cut the running code short: "after stop" is still written, and
        // the wait after it does not return.
        owner.StopRoutine(handle);
        steps.push_back("after stop");
        co_await WaitNextFrame{};
        steps.push_back("never");
    }(t, self, *runner));
    Step();
    EXPECT_FALSE(self.Running());
    Step();
    Step();
    EXPECT_THAT(t, ElementsAre("after stop"));

    // The same through StopAllRoutines from inside.
    t.clear();
    runner->StartRoutine([](Trace& steps, Probe& owner) -> Routine {
        co_await WaitNextFrame{};
        owner.StopAllRoutines();
        co_await WaitNextFrame{};
        steps.push_back("never");
    }(t, *runner));
    Step();
    Step();
    EXPECT_THAT(t, IsEmpty());
    // Both self-stopped routines have also left the engine's list.
    EXPECT_EQ(engine.Routines().Count(), 0u);
}

TEST_F(RoutineTest, AnExceptionEndsTheRoutineWithAnErrorLineAndTheFrameGoesOn) {
    RoutineHandle h = runner->StartRoutine([]() -> Routine {
        co_await WaitNextFrame{};
        throw std::runtime_error("boom");
    }());
    bool otherDone = false;
    // Started after the routine that throws, so its completion in the same step shows that the
    // exception did not end the frame for the others.
    other->StartRoutine(After(WaitNextFrame{}, otherDone));
    Step();
    EXPECT_FALSE(h.Running());
    EXPECT_TRUE(otherDone);
    EXPECT_TRUE(Log::Contains("routine ended by an exception: boom"));

    // Also when it throws in its first step.
    RoutineHandle first = runner->StartRoutine([]() -> Routine {
        throw std::runtime_error("at once");
        // Not reached, but it makes the lambda a coroutine. Without it the exception would leave
        // an ordinary function and end up in the test instead of in the routine.
        co_return;
    }());
    EXPECT_FALSE(first.Running());
    EXPECT_TRUE(Log::Contains("routine ended by an exception: at once"));
}

TEST_F(RoutineTest, EndingARoutineInAnyWayReleasesWhatItsFrameHolds) {
    {
        auto held = std::make_shared<int>(1);
        // The pointer is moved into the routine below, which makes the coroutine's frame its only
        // owner; the watch therefore expires when that frame is destroyed.
        std::weak_ptr<int> watch = held;
        bool done = false;
        runner->StartRoutine([](std::shared_ptr<int> p, bool& ran) -> Routine {
            co_await WaitNextFrame{};
            ran = *p == 1;
        }(std::move(held), done));
        Step();
        EXPECT_TRUE(done);
        EXPECT_TRUE(watch.expired()) << "a finished routine";
    }

    struct Case {
        const char* how;
        std::function<void(RoutineHandle&)> end;
    };
    // The destroying case has to come last, since the host cannot be used by another case
    // afterwards. It is also the one that needs a step, as destruction waits for the end of the
    // frame.
    const std::vector<Case> cases = {
        {"stopped by handle", [this](RoutineHandle& h) { runner->StopRoutine(h); }},
        {"stopped with its component", [this](RoutineHandle&) { runner->StopAllRoutines(); }},
        {"object deactivated", [this](RoutineHandle&) { host->SetActive(false); }},
        {"object destroyed",
         [this](RoutineHandle&) {
             engine.Destroy(*host);
             Step();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        // Undoes the deactivation of an earlier case; a routine would not start on an inactive
        // host.
        host->SetActive(true);
        auto held = std::make_shared<int>(1);
        std::weak_ptr<int> watch = held;
        bool done = false;
        RoutineHandle h = runner->StartRoutine(HoldsAndWaits(std::move(held), done));
        ASSERT_FALSE(watch.expired());
        c.end(h);
        EXPECT_TRUE(watch.expired());
        EXPECT_FALSE(done);
    }
}

TEST_F(RoutineTest, AnInactiveComponentCannotStartARoutine) {
    host->SetActive(false);
    auto held = std::make_shared<int>(1);
    std::weak_ptr<int> watch = held;
    bool done = false;
    // The routine object exists before StartRoutine refuses it, so the refusal also has to release
    // its frame, which the expired watch confirms.
    RoutineHandle h = runner->StartRoutine(HoldsAndWaits(std::move(held), done));
    EXPECT_FALSE(h.Running());
    EXPECT_TRUE(watch.expired());
    EXPECT_TRUE(Log::Contains("a routine cannot start on the inactive component"));
}

TEST_F(RoutineTest, CallLaterRunsAfterScaledSecondsUnlessItsComponentIsDeactivated) {
    int calls = 0;
    runner->CallLater(1, [&] { ++calls; });
    Step(1, 0.5);
    EXPECT_EQ(calls, 0);
    engine.SetTimeScale(0);
    // Five seconds at scale 0 count for nothing: 0.5 + 0 + 0.5 reaches the one second only in the
    // third step.
    Step(1, 5);
    EXPECT_EQ(calls, 0);
    engine.SetTimeScale(1);
    Step(1, 0.5);
    EXPECT_EQ(calls, 1);
    Step(1, 5);
    EXPECT_EQ(calls, 1);

    runner->CallLater(1, [&] { ++calls; });
    // Switching off drops the waiting call and switching on does not bring it back, so the count
    // stays at 1 although two seconds pass.
    host->SetActive(false);
    host->SetActive(true);
    Step(1, 2);
    EXPECT_EQ(calls, 1);
}

TEST_F(RoutineTest, DelayedEventFiresOnceSecondsAfterItsObjectBecameActive) {
    SceneObject& object = engine.CreateObject("Timer");
    // Switched off before the component is added, so that it can be set up without its time
    // starting to run.
    object.SetActive(false);
    auto& timer = object.Add<DelayedEvent>();
    timer.Seconds = 1.5;
    int fired = 0;
    timer.Elapsed.Add([&] { ++fired; });
    Step(1, 5);
    EXPECT_EQ(fired, 0) << "counting starts at activation";
    object.SetActive(true);
    Step(1, 1);
    EXPECT_EQ(fired, 0);
    // 1 + 0.5 is exactly the 1.5 seconds asked for, so the event fires when the time is reached
    // and not only once it is exceeded.
    Step(1, 0.5);
    EXPECT_EQ(fired, 1);
    Step(1, 5);
    EXPECT_EQ(fired, 1);
}

}  // namespace
