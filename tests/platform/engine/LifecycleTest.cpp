// The component lifecycle and the order of one frame.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "EngineTestSupport.h"
#include "platform/engine/ActivateObjects.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

class LifecycleTest : public EngineTest {};

// Steps of one probe in the trace, in order.
Trace StepsOf(const Trace& trace, const std::string& name) {
    Trace out;
    for (auto& line : trace) {
        // The colon is part of the prefix, so the name "a" does not match a probe called "ab".
        // From "a:frame" the part after the colon, "frame", is kept.
        if (line.rfind(name + ":", 0) == 0) {
            out.push_back(line.substr(name.size() + 1));
        }
    }
    return out;
}

TEST_F(LifecycleTest, EveryStepRunsByExecutionOrderThenSceneOrder) {
    SceneObject* one = nullptr;
    Load("A", [&](SceneBuilder& s) {
        one = &s.Object("One");
        AddProbe(*one, "a");
        // Second in the scene but with order -10, so it leads every pass. Among equal orders the
        // scene order decides, which puts a child right after its parent and before the next root
        // object.
        AddProbe(s.Object("Two"), "early", -10);
        AddProbe(one->Child("Child"), "c");
        AddProbe(s.Object("Three"), "last", 10);
    });
    // Create and activate run as a pair for each component, while first, frame and lateframe are
    // separate passes over all of them. A component can therefore rely in its first frame on all
    // others that were active at load being created.
    EXPECT_THAT(Take(),
                ElementsAre("early:create", "early:activate", "a:create", "a:activate", "c:create",
                            "c:activate", "last:create", "last:activate", "early:first", "a:first",
                            "c:first", "last:first",                            //
                            "early:frame", "a:frame", "c:frame", "last:frame",  //
                            "early:lateframe", "a:lateframe", "c:lateframe", "last:lateframe"));

    Step();
    EXPECT_THAT(Take(),
                ElementsAre("early:frame", "a:frame", "c:frame", "last:frame", "early:lateframe",
                            "a:lateframe", "c:lateframe", "last:lateframe"));

    // Deactivation and reactivation: no second creation or first frame.
    one->SetActive(false);
    // The steps are in the trace without a Step in between: switching an object takes effect
    // inside SetActive and reaches the components of its children.
    EXPECT_THAT(Take(), ElementsAre("a:deactivate", "c:deactivate"));
    Step();
    EXPECT_THAT(Take(),
                ElementsAre("early:frame", "last:frame", "early:lateframe", "last:lateframe"));
    one->SetActive(true);
    EXPECT_THAT(Take(), ElementsAre("a:activate", "c:activate"));

    engine.Destroy(*one);
    EXPECT_FALSE(one->IsDestroyed()) << "destroying waits for the end of the frame";
    Step();
    Trace frame = Take();
    // The destroyed object still gets its full frame, then deactivate comes before destroy. Its
    // child goes through the same steps.
    EXPECT_THAT(StepsOf(frame, "a"), ElementsAre("frame", "lateframe", "deactivate", "destroy"));
    EXPECT_THAT(StepsOf(frame, "c"), ElementsAre("frame", "lateframe", "deactivate", "destroy"));
    EXPECT_THAT(StepsOf(frame, "early"), ElementsAre("frame", "lateframe"));
    EXPECT_EQ(engine.FindPath("One"), nullptr);
}

TEST_F(LifecycleTest, AComponentOnAnInactiveObjectIsCreatedWhenTheObjectFirstBecomesActive) {
    SceneObject* hidden = nullptr;
    SceneObject* never = nullptr;
    Probe* inner = nullptr;
    Load("A", [&](SceneBuilder& s) {
        hidden = &s.Object("Hidden");
        inner = &AddProbe(hidden->Child("Inner"), "inner");
        // Switched off while the scene is being built, before any component is created, so the
        // probe below it gets no step at all.
        hidden->SetActive(false);
        AddProbe(s.Object("Other"), "other");
        never = &s.Object("Never");
        AddProbe(*never, "never");
        never->SetActive(false);
    });
    EXPECT_THAT(StepsOf(Take(), "inner"), IsEmpty());
    EXPECT_FALSE(inner->IsCreated());

    hidden->SetActive(true);
    // Creation was only put off: it happens inside SetActive, and the first frame then waits for
    // the next step.
    EXPECT_THAT(Take(), ElementsAre("inner:create", "inner:activate"));
    Step();
    EXPECT_THAT(Take(), ElementsAre("inner:first", "inner:frame", "other:frame", "inner:lateframe",
                                    "other:lateframe"))
        << "its place in the frame is its scene order, not the time it was created";

    // A component that was never created is never told it is destroyed.
    engine.Destroy(*never);
    // An object that was never active has had no create step, so destroying it must not report one
    // that would undo it.
    Step();
    EXPECT_THAT(StepsOf(Take(), "never"), IsEmpty());
}

TEST_F(LifecycleTest, AComponentAddedAtRunTimeIsCreatedAtOnceAndStartsNextFrame) {
    Load("A", [&](SceneBuilder& s) { AddProbe(s.Object("Other"), "other"); });
    Take();
    SceneObject& object = engine.CreateObject("Late");
    AddProbe(object, "late");
    // Both steps run inside Add, since the object is already active. Only first, frame and
    // lateframe need an engine step.
    EXPECT_THAT(Take(), ElementsAre("late:create", "late:activate"));
    Step();
    // The first-frame pass is finished before any frame step, so "late:first" precedes
    // "other:frame" although Late comes last in the scene.
    EXPECT_THAT(Take(), ElementsAre("late:first", "other:frame", "late:frame", "other:lateframe",
                                    "late:lateframe"));

    // Disabling one component deactivates only that one.
    auto* probe = object.Get<Probe>();
    probe->SetEnabled(false);
    // Takes effect at once, like SetActive, but the object itself stays active.
    EXPECT_THAT(Take(), ElementsAre("late:deactivate"));
    EXPECT_FALSE(probe->IsActiveAndEnabled());
    EXPECT_TRUE(object.ActiveInHierarchy());
    probe->SetEnabled(true);
    EXPECT_THAT(Take(), ElementsAre("late:activate"));
}

TEST_F(LifecycleTest, ObjectsSwitchedOnInTheStartUpPassStartBeforeAnyonesFirstFrame) {
    SceneObject* first = nullptr;
    SceneObject* second = nullptr;
    Load("A", [&](SceneBuilder& s) {
        AddProbe(s.Object("Other"), "other");
        first = &s.Object("First");
        auto& a = AddProbe(*first, "a");
        first->SetActive(false);
        second = &s.Object("Second");
        AddProbe(*second, "b");
        second->SetActive(false);
        // A switched-on component switches on another one in its own first-frame step.
        a.atFirstFrame = [&](Probe&) { second->SetActive(true); };
        // Startup is the last object of the scene, yet First is switched on before "other:first",
        // so the starter does not wait for its turn in scene order.
        auto& starter = s.Object("Startup").Add<ActivateObjects>();
        starter.Targets.emplace_back(*first);
    });
    // The start-up pass repeats until no component is waiting for its first frame. A switches on
    // b, so b gets a round of its own, and the frame steps begin only afterwards with all three
    // probes taking part.
    EXPECT_THAT(Take(), ElementsAre("other:create", "other:activate",
                                    // the early starter's first frame switches "First" on
                                    "a:create", "a:activate", "other:first",
                                    // the next round of the same pass
                                    "a:first", "b:create", "b:activate",
                                    // and one more
                                    "b:first",
                                    // only then the frame
                                    "other:frame", "a:frame", "b:frame", "other:lateframe",
                                    "a:lateframe", "b:lateframe"));
}

TEST_F(LifecycleTest, ActivateObjectsWithoutOnStartWaitsForActivateAll) {
    SceneObject* target = nullptr;
    ActivateObjects* starter = nullptr;
    Load("A", [&](SceneBuilder& s) {
        target = &s.Object("Target");
        AddProbe(*target, "t");
        target->SetActive(false);
        starter = &s.Object("Startup").Add<ActivateObjects>();
        // Without this flag the targets stay off however many frames pass, until ActivateAll is
        // called.
        starter->OnStart = false;
        starter->Targets.emplace_back(*target);
    });
    Step();
    EXPECT_FALSE(target->ActiveSelf());
    EXPECT_THAT(Take(), IsEmpty());
    starter->ActivateAll();
    EXPECT_TRUE(target->ActiveSelf());
    EXPECT_THAT(Take(), ElementsAre("t:create", "t:activate"));
}

// Routine that writes `text` after waiting for the kind of wait it is given.
template <class Wait>
Routine NoteAfter(Trace& trace, Wait wait, std::string text) {
    // The wait and the text are taken by value, so they live in the coroutine's own frame across
    // the suspension. The trace is a reference and must outlive the routine.
    co_await wait;
    trace.push_back(text);
}

TEST_F(LifecycleTest, OneFrameRunsItsStepsInTheDocumentedOrder) {
    engine.Scenes().Register("A", [&](SceneBuilder& s) { AddProbe(s.Object("P"), "p"); });
    Step();  // the clock's first frame
    const Registration hook = engine.AddFrameStartHook([&] { trace->push_back("hook"); });
    engine.Post([&] { trace->push_back("task"); });
    engine.SetDrawCallback([&] { trace->push_back("draw"); });
    // Only a request: the change of scene happens inside the next Step, after the frame-start hook
    // and the posted task.
    engine.LoadScene("A");
    // Started before the change of scene and without an owner, and both routines still finish
    // after it.
    engine.Routines().Start(NoteAfter(*trace, WaitNextFrame{}, "routine"), nullptr);
    engine.Routines().Start(NoteAfter(*trace, WaitEndOfFrame{}, "endofframe"), nullptr);
    // Created while the scene load is pending, so it belongs to the scene that is about to go and
    // is also marked for destruction. It must be destroyed once, not twice.
    SceneObject& doomed = engine.CreateObject("Doomed");
    AddProbe(doomed, "d");
    engine.Destroy(doomed);
    // Drops the create and activate steps of the doomed probe, which ran as soon as it was added.
    Take();
    Step();
    EXPECT_THAT(Take(),
                ElementsAre("hook", "task", "d:deactivate", "d:destroy", "p:create", "p:activate",
                            "p:first", "p:frame", "routine", "p:lateframe", "draw", "endofframe"))
        << "the scene load destroys what was loaded before; a destroy request of the previous "
           "frame's scene goes with it";
}

TEST_F(LifecycleTest, ADestroyRequestedDuringAFrameTakesEffectAfterItsLastStep) {
    SceneObject* doomed = nullptr;
    // Loading already runs a frame, so the request is held back until the trace has been emptied.
    bool kill = false;
    Load("A", [&](SceneBuilder& s) {
        doomed = &s.Object("Doomed");
        AddProbe(*doomed, "d");
        // Order -1 puts the killer before its victim, so the request is made before "d:frame".
        // That step and the late one still run.
        auto& killer = AddProbe(s.Object("Killer"), "k", -1);
        killer.atFrame = [&](Probe&) {
            if (kill) {
                engine.Destroy(*doomed);
            }
        };
    });
    Take();
    kill = true;
    engine.SetDrawCallback([&] { trace->push_back("draw"); });
    Step();
    // Destruction comes after drawing, so an object is still there for the picture of its last
    // frame.
    EXPECT_THAT(Take(), ElementsAre("k:frame", "d:frame", "k:lateframe", "d:lateframe", "draw",
                                    "d:deactivate", "d:destroy"));
    EXPECT_EQ(engine.FindPath("Doomed"), nullptr);
    EXPECT_EQ(engine.FindAll<Probe>().size(), 1u);
}

TEST_F(LifecycleTest, DestroyingOneComponentLeavesItsObject) {
    SceneObject* object = nullptr;
    Probe* gone = nullptr;
    Load("A", [&](SceneBuilder& s) {
        object = &s.Object("O");
        gone = &AddProbe(*object, "gone");
        AddProbe(*object, "stays");
    });
    Take();
    // Passing the component and not its object limits the destruction to that component, and it
    // waits for the end of the frame in the same way.
    engine.Destroy(*gone);
    Step();
    EXPECT_THAT(StepsOf(Take(), "gone"),
                ElementsAre("frame", "lateframe", "deactivate", "destroy"));
    ASSERT_NE(engine.FindPath("O"), nullptr);
    ASSERT_EQ(object->GetAll<Probe>().size(), 1u);
    EXPECT_EQ(object->Get<Probe>()->name, "stays");
}

// No step of its own every frame.
class Quiet : public Component {};
// A probe's steps, inherited without overriding them.
class InheritingProbe final : public Probe {
public:
    using Probe::Probe;
};

TEST_F(LifecycleTest, ComponentsWithNothingToDoEachFrameLeaveNoOneElseWithoutFrames) {
    SceneObject* b = nullptr;
    Probe* a = nullptr;
    Load("A", [&](SceneBuilder& s) {
        a = &AddProbe(s.Object("A"), "a");
        // Stands between two probes, so leaving it out of the frame steps must not cost its
        // neighbours theirs.
        s.Object("Q").Add<Quiet>();
        b = &s.Object("B");
        AddProbe(*b, "b");
        // Its class overrides nothing itself. The engine must still find the frame steps it
        // inherits, or "c" would be missing from the trace.
        s.Object("C").Add<InheritingProbe>(trace, "c");
    });
    Take();
    Step();
    EXPECT_THAT(Take(), ElementsAre("a:frame", "b:frame", "c:frame", "a:lateframe", "b:lateframe",
                                    "c:lateframe"));

    // Switched off and on again by an earlier component's step: still this frame's.
    a->atFrame = [&](Probe&) {
        // b comes after a in the order, so its turn is still ahead when it goes off and on. It
        // must run once in this frame, neither skipped nor called twice.
        b->SetActive(false);
        b->SetActive(true);
        a->atFrame = nullptr;
    };
    Step();
    EXPECT_THAT(Take(), ElementsAre("a:frame", "b:deactivate", "b:activate", "b:frame", "c:frame",
                                    "a:lateframe", "b:lateframe", "c:lateframe"));

    // Off for a frame, then on: its frames come back.
    b->SetActive(false);
    Step();
    b->SetActive(true);
    // Drops the deactivation, the frame without b and the activation, so that only the next frame
    // is compared.
    Take();
    Step();
    // b is back at its old place between a and c, and gets no second first-frame step.
    EXPECT_THAT(Take(), ElementsAre("a:frame", "b:frame", "c:frame", "a:lateframe", "b:lateframe",
                                    "c:lateframe"));

    // Added at run time, a quiet one and a copy among them: each in its order from its first
    // frame on.
    engine.CreateObject("Q2").Add<Quiet>();
    // Added last but with order -5, so it must be sorted in ahead of the probes that are already
    // running.
    AddProbe(engine.CreateObject("Early"), "early", -5);
    // The copy has the same name and writes to the same trace, so its steps also appear as "b".
    engine.Clone(*b);
    Take();
    Step();
    // "b:first" belongs to the copy, as the original had its first frame at load. In each later
    // pass the first "b" is the original and the one after c is the copy, which stands at the end
    // of the scene.
    EXPECT_THAT(Take(), ElementsAre("early:first", "b:first", "early:frame", "a:frame", "b:frame",
                                    "c:frame", "b:frame", "early:lateframe", "a:lateframe",
                                    "b:lateframe", "c:lateframe", "b:lateframe"));
}

}  // namespace
