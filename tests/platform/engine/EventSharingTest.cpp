// An event's invocation shares its listener list instead of copying it; the cases where the
// list changes while an invocation walks it, including from a nested invocation of the same
// event, keep the snapshot rules.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "EngineTestSupport.h"
#include "platform/engine/Event.h"

using ::testing::ElementsAre;

namespace {

class Named : public Component {
public:
    explicit Named(Trace& theTrace) : trace(&theTrace) {}
    Trace* trace;
};

class EventSharingTest : public EngineTest {
protected:
    Named& Make(const std::string& name) { return engine.CreateObject(name).Add<Named>(t); }
    Trace t;
};

}  // namespace

TEST_F(EventSharingTest, ANestedInvocationThatChangesTheListLeavesTheOuterSnapshotAlone) {
    Event<int> event;
    auto& a = Make("a");
    auto& b = Make("b");
    auto& c = Make("c");
    auto& d = Make("d");
    event.Add(a, "a", [&](int depth) {
        t.push_back("a" + std::to_string(depth));
        if (depth == 0) {
            event.Invoke(1);  // the inner one removes c and adds d
        }
    });
    event.Add(b, "b", [&](int depth) {
        t.push_back("b" + std::to_string(depth));
        if (depth == 1) {
            event.Remove(c, "c");
            event.Add(d, "d", [&](int n) { t.push_back("d" + std::to_string(n)); });
        }
    });
    event.Add(c, "c", [&](int depth) { t.push_back("c" + std::to_string(depth)); });
    event.Invoke(0);
    // The inner invocation skips c once b removed it; so does the outer one, and d, added
    // during both, runs in neither.
    EXPECT_THAT(t, ElementsAre("a0", "a1", "b1", "b0"));
    t.clear();
    event.Invoke(2);
    EXPECT_THAT(t, ElementsAre("a2", "b2", "d2"));
    EXPECT_EQ(event.Count(), 3u);
}

TEST_F(EventSharingTest, ACopyMadeDuringAnInvocationHasItsOwnList) {
    Event<> event;
    auto& a = Make("a");
    auto& b = Make("b");
    std::unique_ptr<Event<>> copy;
    event.Add(a, "copies", [&] {
        t.push_back("a");
        if (!copy) {
            copy = std::make_unique<Event<>>(event);
            copy->Remove(b, "b");
        }
    });
    event.Add(b, "b", [&] { t.push_back("b"); });
    event.Invoke();
    EXPECT_THAT(t, ElementsAre("a", "b")) << "removing from the copy left the original";
    t.clear();
    copy->Invoke();
    EXPECT_THAT(t, ElementsAre("a"));
    t.clear();
    event.Clear();
    copy->Invoke();
    EXPECT_THAT(t, ElementsAre("a")) << "clearing the original left the copy";
}
