// Events and callback slots: order, removal, snapshot semantics and destroyed owners.
#include "platform/engine/Event.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "EngineTestSupport.h"

using ::testing::ElementsAre;

namespace {

// A component that records in the test's trace when it is called, so a test reads order and
// absence from one list. It keeps a plain pointer, so the trace must be alive whenever a listener
// runs.
class Listener : public Component {
public:
    Listener(Trace& theTrace, std::string theName) : trace(&theTrace), name(std::move(theName)) {}
    Trace* trace;
    std::string name;
    void Hear() { trace->push_back(name); }
    void HearValue(int value) { trace->push_back(name + std::to_string(value)); }
};

class EventTest : public EngineTest {
protected:
    // Each listener gets an object of its own, so destroying one object takes exactly one listener
    // with it.
    Listener& Make(const std::string& name) {
        return engine.CreateObject(name).Add<Listener>(t, name);
    }
    Trace t;
};

TEST_F(EventTest, ListenersRunInTheOrderTheyWereAddedWithTheArgument) {
    Event<int> event;
    auto& a = Make("a");
    auto& b = Make("b");
    event.Add(a, &Listener::HearValue);
    // A listener without an owner: it takes its place in the order like the others, but there is
    // no owner to remove it by.
    event.Add([&](int v) { t.push_back("free" + std::to_string(v)); });
    event.Add(b, "named", [&](int v) { t.push_back("named" + std::to_string(v)); });
    event.Add(b, &Listener::HearValue);
    event.Invoke(7);
    EXPECT_THAT(t, ElementsAre("a7", "free7", "named7", "b7"));
    EXPECT_EQ(event.Count(), 4u);
}

TEST_F(EventTest, ListenersAreRemovedByOwnerAndMethodOrByOwnerAndName) {
    Event<> event;
    auto& a = Make("a");
    auto& b = Make("b");
    event.Add(a, &Listener::Hear);
    event.Add(b, &Listener::Hear);
    event.Add(a, "log", [&] { t.push_back("a-log"); });
    event.Add(b, "log", [&] { t.push_back("b-log"); });

    event.Remove(a, &Listener::Hear);  // b's listener of the same method stays
    event.Remove(b, "log");            // a's listener of the same name stays
    // Removing something that was never added does nothing.
    event.Remove(a, "no such name");
    EXPECT_FALSE(event.Has(a, &Listener::Hear));
    EXPECT_TRUE(event.Has(b, &Listener::Hear));
    EXPECT_TRUE(event.Has(a, "log"));
    event.Invoke();
    EXPECT_THAT(t, ElementsAre("b", "a-log"));

    t.clear();
    // Takes every listener of this owner at once, here the named one that is left, and spares b's.
    event.RemoveAll(a);
    event.Invoke();
    EXPECT_THAT(t, ElementsAre("b"));
    event.Clear();
    EXPECT_TRUE(event.Empty());
}

TEST_F(EventTest, InvokingWorksOnASnapshotOfTheList) {
    Event<> event;
    auto& a = Make("a");
    auto& b = Make("b");
    auto& c = Make("c");
    auto& d = Make("d");
    // Limits the change to the first invocation. Otherwise the second would add d once more and
    // the list would grow with each call.
    bool once = true;
    event.Add(a, "adds and removes", [&] {
        t.push_back("a");
        if (once) {
            once = false;
            event.Add(d, &Listener::Hear);     // runs from the next invocation
            event.Remove(c, &Listener::Hear);  // skipped at once
        }
    });
    event.Add(b, &Listener::Hear);
    event.Add(c, &Listener::Hear);
    event.Invoke();
    // d is missing because it was added after the invocation began, and c because a removal counts
    // at once, even for a listener whose turn was still to come.
    EXPECT_THAT(t, ElementsAre("a", "b"));
    t.clear();
    event.Invoke();
    EXPECT_THAT(t, ElementsAre("a", "b", "d"));

    // A listener may remove itself, or clear the whole event.
    t.clear();
    Event<> selfRemoving;
    // The event must keep this callable alive while it runs, although it takes itself off the
    // list, and must still go on to b.
    selfRemoving.Add(a, "self", [&] {
        t.push_back("self");
        selfRemoving.Remove(a, "self");
    });
    selfRemoving.Add(b, "clears", [&] {
        t.push_back("clears");
        selfRemoving.Clear();
    });
    selfRemoving.Add(c, &Listener::Hear);
    selfRemoving.Invoke();
    // The first call never reached c, because b had cleared the event. This one finds an empty
    // list and adds nothing to the trace.
    selfRemoving.Invoke();
    EXPECT_THAT(t, ElementsAre("self", "clears"));
}

TEST_F(EventTest, TheListenerOfADestroyedOwnerIsNeverCalled) {
    Event<int> event;
    auto& a = Make("a");
    auto& b = Make("b");
    auto& c = Make("c");
    event.Add(a, &Listener::HearValue);
    event.Add(b, "named", [&](int) { t.push_back("b-named"); });
    event.Add(c, &Listener::HearValue);
    // Destroyed but still held (as a stale pointer somewhere might hold it).
    std::shared_ptr<Component> heldB = b.shared_from_this();
    // b is still held by a shared pointer and c is not, so the event must ask whether the owner
    // was destroyed. Checking only that its memory still exists would let b's listener run.
    engine.Destroy(b.Object());
    engine.Destroy(c.Object());
    // Destruction waits for the end of a frame, so both owners count as alive until this step.
    Step();
    ASSERT_TRUE(b.IsDestroyed());
    event.Invoke(1);
    EXPECT_THAT(t, ElementsAre("a1"));
    // Listeners of destroyed owners are not counted, which leaves only a's of the three.
    EXPECT_EQ(event.Count(), 1u);
}

TEST_F(EventTest, ACallbackSlotHoldsOneCallbackAndForgetsADestroyedOwner) {
    CallbackSlot<int> slot;
    EXPECT_FALSE(slot);
    // Invoke tells whether a callback ran, so an empty slot answers false and is no error.
    EXPECT_FALSE(slot.Invoke(1));

    auto& a = Make("a");
    auto& b = Make("b");
    slot.Set(a, &Listener::HearValue);
    slot.Set(b, &Listener::HearValue);  // replaces a
    EXPECT_TRUE(slot.Invoke(2));
    EXPECT_THAT(t, ElementsAre("b2"));

    engine.Destroy(b.Object());
    Step();
    // The slot turns empty when its owner is destroyed. The replaced callback of a does not come
    // back.
    EXPECT_FALSE(slot);
    EXPECT_FALSE(slot.Invoke(3));
    EXPECT_THAT(t, ElementsAre("b2"));

    // A callback may replace the slot while it runs.
    t.clear();
    // The slot is overwritten while its old callback is still running. The running call finishes
    // as "first4", and the new callback is used from the next Invoke, which gives "second5".
    slot.Set([&](int v) {
        t.push_back("first" + std::to_string(v));
        slot.Set([&](int w) { t.push_back("second" + std::to_string(w)); });
    });
    slot.Invoke(4);
    slot.Invoke(5);
    EXPECT_THAT(t, ElementsAre("first4", "second5"));
    slot.Reset();
    EXPECT_FALSE(slot.Invoke(6));
}

}  // namespace
