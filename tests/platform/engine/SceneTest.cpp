// Scenes and objects: cloning, destroying, keeping alive, loading, lookups, transforms, the
// main-thread task queue, unloading, host messages and the log.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <glm/gtc/quaternion.hpp>
#include <limits>
#include <thread>
#include <vector>

#include "EngineTestSupport.h"
#include "platform/engine/Event.h"
#include "platform/engine/Ref.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Tests run on the fixture's engine, with probes writing their callbacks to a shared trace. A bare
// Take() drops what the setup recorded, so that the next Take() compares only what came after it.
class SceneTest : public EngineTest {};

// A component with every kind of reference a clone has to move.
class Wired : public Component {
public:
    // The trace is held by pointer and a clone keeps the same one, so originals and copies write
    // into one list and their order can be compared.
    explicit Wired(Trace& theTrace) : trace(&theTrace) {}
    Trace* trace;
    std::string label;
    Ref<SceneObject> target;
    Ref<Wired> partner;
    Ref<SceneObject> outside;
    Event<> fired;
    // The path is read at the time of the call, so the line tells which object was reached:
    // "Card/Face#back" for the original, "Copy/Face#back" once the clone has been renamed.
    void Hear() { trace->push_back(Object().Path() + "#" + label); }
};

// Not copyable, so it cannot be cloned.
class Unique : public Component {
public:
    // A unique_ptr member deletes the implicit copy constructor, which is what makes this
    // component impossible to copy.
    std::unique_ptr<int> value = std::make_unique<int>(1);
};

// A final type derived from Probe: a lookup of Probe has to find it as well, and a lookup of this
// type must not return plain probes.
class InheritingProbe final : public Probe {
public:
    using Probe::Probe;
};

bool Near(const glm::vec3& a, const glm::vec3& b) {
    return glm::length(a - b) < 1e-4f;
}
// A quaternion and its negative are the same rotation, so the dot product may be near 1 or near
// -1; abs accepts both.
bool Near(const glm::quat& a, const glm::quat& b) {
    return std::abs(glm::dot(a, b)) > 1 - 1e-5f;
}

// The card holds one reference of each sort: to its own child, to a component on that child, and
// to an object outside. The first two must point into the copy afterwards, the last must stay as
// it was.
TEST_F(SceneTest, ACloneCopiesComponentsAndMovesReferencesIntoTheCopy) {
    Trace heard;
    SceneObject& world = engine.CreateObject("World");
    auto& outsider = world.Add<Wired>(heard);
    outsider.label = "outsider";
    SceneObject& card = engine.CreateObject("Card");
    card.localPosition = {1, 2, 3};
    auto& front = card.Add<Wired>(heard);
    front.label = "front";
    SceneObject& face = card.Child("Face");
    auto& back = face.Add<Wired>(heard);
    back.label = "back";
    front.target = face;
    front.partner = back;
    front.outside = world;
    front.fired.Add(back, &Wired::Hear);      // an owner inside the copy: moves to the copy
    front.fired.Add(outsider, &Wired::Hear);  // an owner outside: stays
    // A listener with no owner has nothing to move, so the copy calls the same function.
    front.fired.Add([&] { heard.push_back("free"); });
    AddProbe(face, "probe");
    // Drops the original probe's own create and activate lines, so that the next Take() shows just
    // what cloning caused.
    Take();

    SceneObject& copy = engine.Clone(card);
    // The lines are there without a step: cloning an active object creates and activates its
    // components before Clone returns.
    EXPECT_THAT(Take(), ElementsAre("probe:create", "probe:activate")) << "the copy is active";
    EXPECT_NE(&copy, &card);
    EXPECT_EQ(copy.Name(), "Card");
    // The clone starts with the original's name; renaming it lets the paths in the trace tell the
    // two apart.
    copy.SetName("Copy");
    EXPECT_TRUE(Near(copy.localPosition, {1, 2, 3}));
    auto* copyFront = copy.Get<Wired>();
    SceneObject* copyFace = copy.Find("Face");
    ASSERT_NE(copyFront, nullptr);
    ASSERT_NE(copyFace, nullptr);
    EXPECT_NE(copyFront, &front);
    EXPECT_EQ(copyFront->label, "front");
    EXPECT_EQ(copyFront->target.Get(), copyFace);
    EXPECT_EQ(copyFront->partner.Get(), copyFace->Get<Wired>());
    EXPECT_EQ(copyFront->outside.Get(), &world);
    EXPECT_EQ(front.target.Get(), &face) << "the original keeps its own references";

    copyFront->fired.Invoke();
    // The order of adding survives the copy. The first listener now belongs to the copy's face,
    // while the outsider is still the one in the world.
    EXPECT_THAT(heard, ElementsAre("Copy/Face#back", "World#outsider", "free"));
    EXPECT_EQ(copyFront->fired.Count(), 3u);
    heard.clear();
    front.fired.Invoke();
    EXPECT_THAT(heard, ElementsAre("Card/Face#back", "World#outsider", "free"));

    // The two events are separate lists from now on.
    heard.clear();
    // Taking a listener from the original must leave the copy's three in place, and so must
    // clearing the original below.
    front.fired.Remove(outsider, &Wired::Hear);
    copyFront->fired.Invoke();
    EXPECT_THAT(heard, ElementsAre("Copy/Face#back", "World#outsider", "free"));
    heard.clear();
    front.fired.Clear();
    copyFront->fired.Invoke();
    EXPECT_THAT(heard, ElementsAre("Copy/Face#back", "World#outsider", "free"));

    Step();
    // Original and copy go through a frame phase by phase: both get their first call, then both
    // the frame call, then both the late one.
    EXPECT_THAT(Take(), ElementsAre("probe:first", "probe:first", "probe:frame", "probe:frame",
                                    "probe:lateframe", "probe:lateframe"));
}

// A record of scene data that holds a reference.
struct Slot {
    std::string name;
    Ref<SceneObject> shows;
};

// Holds a reference of every other kind: lists, records, a callback slot; its constructor
// makes a temporary reference, which belongs to nobody.
class Lists : public Component {
public:
    // The scratch reference is made while the component is under construction, the very time when
    // fields enrol, and is gone before the constructor ends. It must leave no entry behind.
    Lists() {
        Ref<SceneObject> scratch;
        (void)scratch;
        parts.reserve(4);
    }
    RefList<SceneObject> parts;
    HeldList<Slot> slots;
    CallbackSlot<> done;
    Ref<Lists> self;
    int calls = 0;
    void Done() { ++calls; }
};

TEST_F(SceneTest, EveryReferenceFieldEnrolsWithItsComponentAndNothingElseDoes) {
    SceneObject& object = engine.CreateObject("Holder");
    auto& lists = object.Add<Lists>();
    lists.parts.push_back(object);
    lists.slots.push_back({"one", object});
    // The four reference fields in declaration order; the plain int has no place here. The
    // addresses are those of the whole field objects.
    const std::vector<const void*> fields{&lists.parts, &lists.slots, &lists.done, &lists.self};
    std::vector<const void*> enrolled;
    for (auto* holder : lists.References()) {
        // Casting to const void* gives the address of the complete object. Without it, a pointer
        // to a base part could differ from the address of the field it belongs to.
        enrolled.push_back(dynamic_cast<const void*>(holder));
    }
    EXPECT_EQ(enrolled, fields) << "in declaration order; list elements and temporaries not";

    // Made once construction is over, this reference must not enrol with the component, though it
    // points to the component's object; the count stays at 4.
    Ref<SceneObject> local(object);  // outside any component's construction
    EXPECT_EQ(lists.References().size(), fields.size());
}

// The same rule as for single references, now for list elements, fields inside records and the
// owner of a callback: what points into the card moves to the copy, what points outside stays.
TEST_F(SceneTest, ACloneMovesListsRecordsAndCallbackSlotsIntoTheCopy) {
    SceneObject& world = engine.CreateObject("World");
    SceneObject& card = engine.CreateObject("Card");
    SceneObject& face = card.Child("Face");
    auto& lists = card.Add<Lists>();
    auto& inner = face.Add<Lists>();
    lists.parts = {face, world};
    lists.slots.push_back({"face", face});
    lists.slots.push_back({"world", world});
    lists.done.Set(inner, &Lists::Done);
    // A component that refers to itself: the copy's field has to name the copy, not the component
    // it was copied from.
    lists.self = lists;

    SceneObject& copy = engine.Clone(card);
    auto* copyLists = copy.Get<Lists>();
    SceneObject* copyFace = copy.Find("Face");
    ASSERT_NE(copyLists, nullptr);
    ASSERT_NE(copyFace, nullptr);
    ASSERT_EQ(copyLists->parts.size(), 2u);
    EXPECT_EQ(copyLists->parts[0].Get(), copyFace);
    EXPECT_EQ(copyLists->parts[1].Get(), &world);
    ASSERT_EQ(copyLists->slots.size(), 2u);
    EXPECT_EQ(copyLists->slots[0].name, "face");
    EXPECT_EQ(copyLists->slots[0].shows.Get(), copyFace);
    EXPECT_EQ(copyLists->slots[1].shows.Get(), &world);
    EXPECT_EQ(copyLists->self.Get(), copyLists);
    EXPECT_EQ(lists.parts[0].Get(), &face) << "the original keeps its own";
    EXPECT_EQ(lists.slots[0].shows.Get(), &face);

    EXPECT_TRUE(copyLists->done.Invoke());
    EXPECT_EQ(copyFace->Get<Lists>()->calls, 1) << "the slot calls the copy's owner";
    // The original's face was not called, so the callback owner was really moved and not shared.
    EXPECT_EQ(inner.calls, 0);
    // The copy has to enrol its own fields too, or a clone made from the clone could not move its
    // references.
    EXPECT_EQ(copyLists->References().size(), lists.References().size());
}

// The child is kept alive only through its parent. Leaving that parent must not drop it back into
// the current scene, where the next load would destroy it.
TEST_F(SceneTest, AKeptAliveObjectMovedToTheRootStaysKeptAlive) {
    SceneObject* child = nullptr;
    Load("A", [&](SceneBuilder& s) {
        SceneObject& kept = s.Object("Kept");
        child = &kept.Child("Child");
        AddProbe(*child, "child");
    });
    engine.KeepAlive(*engine.FindPath("Kept"));
    // A null parent makes the child a root of the scene it already belongs to, here the one that
    // is kept alive.
    child->SetParent(nullptr);
    EXPECT_TRUE(child->KeptAlive()) << "a root of the scene it was in";
    Load("B", [](SceneBuilder& s) { s.Object("New"); });
    // The same address as before the load: the child lived on and was not built anew.
    EXPECT_EQ(engine.FindPath("Child"), child);
    EXPECT_THAT(Take(), ::testing::Not(::testing::Contains("child:destroy")));

    // An object of the current scene moved to the root stays in the current scene.
    SceneObject& plain = engine.FindPath("New")->Child("Plain");
    plain.SetParent(nullptr);
    EXPECT_FALSE(plain.KeptAlive());
    EXPECT_EQ(engine.FindPath("Plain"), &plain);
}

TEST_F(SceneTest, ACloneOfAnInactiveTemplateStaysInactiveAndUncreated) {
    SceneObject& parent = engine.CreateObject("List");
    SceneObject& templ = engine.CreateObject("Template");
    AddProbe(templ, "p");
    // The probe was added while the object was active, so the original has been created already.
    // The clone starts inactive and has not, which is the difference tested below.
    templ.SetActive(false);
    templ.Add<Unique>();
    Take();
    SceneObject& copy = engine.Clone(templ, &parent);
    EXPECT_EQ(copy.Parent(), &parent);
    EXPECT_EQ(copy.Path(), "List/Template");
    EXPECT_FALSE(copy.ActiveSelf());
    // No line at all: creation waits until the copy is first active.
    EXPECT_THAT(Take(), IsEmpty());
    // The component that cannot be copied is left out with a log line, and the rest of the clone
    // goes ahead.
    EXPECT_EQ(copy.Get<Unique>(), nullptr);
    EXPECT_TRUE(Log::Contains("cannot be copied"));
    // Parent and copy are both active now, so the postponed creation comes first and activation
    // follows, within this call.
    copy.SetActive(true);
    EXPECT_THAT(Take(), ElementsAre("p:create", "p:activate"));
}

// Covers both ways a component can go: with its object, and alone while its object lives on.
TEST_F(SceneTest, ARefTurnsEmptyOnceItsTargetIsDestroyed) {
    SceneObject& object = engine.CreateObject("O");
    Probe& probe = AddProbe(object, "p");
    SceneObject& other = engine.CreateObject("Other");
    Probe& alone = AddProbe(other, "alone");
    Ref<Probe> toProbe = probe;
    Ref<SceneObject> toObject = object;
    Ref<Probe> toAlone = alone;
    Step();
    // Destroy only marks the target. References still reach it until the step below ends the
    // frame, so code running later in the same frame can use it.
    engine.Destroy(object);
    engine.Destroy(alone);
    EXPECT_TRUE(toProbe) << "until the end of the frame";
    Step();
    EXPECT_FALSE(toProbe);
    EXPECT_FALSE(toObject);
    EXPECT_FALSE(toAlone);
    EXPECT_EQ(toProbe.Get(), nullptr);
    EXPECT_TRUE(toProbe == nullptr);
}

TEST_F(SceneTest, LoadingASceneReplacesTheCurrentOneButNotWhatIsKeptAlive) {
    SceneObject* kept = nullptr;
    SceneObject* keptChild = nullptr;
    Load("A", [&](SceneBuilder& s) {
        AddProbe(s.Object("Plain"), "plain");
        kept = &s.Object("Kept");
        AddProbe(*kept, "kept");
        SceneObject& holder = s.Object("Holder");
        keptChild = &holder.Child("KeptChild");
        AddProbe(*keptChild, "keptchild");
    });
    // Holder is about to be torn down with scene A, so its child has to leave it to survive;
    // keeping it alive moves it to the root.
    engine.KeepAlive(*kept);
    engine.KeepAlive(*keptChild);
    EXPECT_EQ(keptChild->Parent(), nullptr) << "a kept-alive object becomes a root";
    EXPECT_TRUE(kept->KeptAlive());
    // Neither value is the default, so the checks after the load show that both were set back, to
    // 1 and 60.
    engine.SetTimeScale(0);
    engine.SetTargetFrameRate(30);
    engine.Scenes().Register("B", [&](SceneBuilder& s) { AddProbe(s.Object("New"), "new"); });
    engine.LoadScene("B");
    EXPECT_EQ(engine.CurrentSceneName(), "A") << "the load happens at the next frame";
    // Drops the lines of loading scene A; the frame taken next holds just the change to scene B.
    Take();
    Step();
    Trace frame = Take();
    EXPECT_EQ(engine.CurrentSceneName(), "B");
    // Objects kept alive are listed as a scene of their own, after the current one.
    EXPECT_THAT(engine.LoadedSceneNames(), ElementsAre("B", "KeepAlive"));
    EXPECT_EQ(engine.FindPath("Plain"), nullptr);
    EXPECT_EQ(engine.FindPath("Holder"), nullptr);
    EXPECT_EQ(engine.FindPath("Kept"), kept);
    EXPECT_EQ(engine.FindPath("KeptChild"), keptChild);
    EXPECT_THAT(frame, ::testing::Contains("plain:destroy"));
    EXPECT_THAT(frame, ::testing::Not(::testing::Contains("kept:destroy")));
    // A kept object goes on as it is: it is neither destroyed nor created a second time, and it
    // still gets its frame call in the step that loads.
    EXPECT_THAT(frame, ::testing::Not(::testing::Contains("kept:create")));
    EXPECT_THAT(frame, ::testing::Contains("new:create"));
    EXPECT_THAT(frame, ::testing::Contains("kept:frame"));
    EXPECT_EQ(engine.TimeScale(), 1) << "a scene starts at normal speed";
    EXPECT_EQ(engine.TargetFrameRate(), 60);

    // An unknown scene changes nothing.
    engine.LoadScene("Nowhere");
    // A load would happen in this step, so the scene name is checked after it.
    Step();
    EXPECT_EQ(engine.CurrentSceneName(), "B");
    EXPECT_TRUE(Log::Contains("no scene named \"Nowhere\" is registered"));
}

TEST_F(SceneTest, ObjectsCreatedWhileASceneIsTornDownGoWithIt) {
    Load("A", [&](SceneBuilder& s) {
        auto& p = AddProbe(s.Object("Spawner"), "spawner");
        // The spawner's destroy callback runs in the middle of the teardown of scene A and adds a
        // new object to the scene that is going away.
        p.atDestroy = [&](Probe&) { AddProbe(engine.CreateObject("Orphan"), "orphan"); };
    });
    engine.Scenes().Register("B", [&](SceneBuilder& s) { s.Object("Empty"); });
    engine.LoadScene("B");
    Take();
    Step();
    // One frame more than the load needs: an orphan left behind would get its frame calls here and
    // add lines to the trace.
    Step();
    // The orphan runs through its whole life without a frame call: created, activated,
    // deactivated, destroyed.
    EXPECT_THAT(Take(), ElementsAre("spawner:deactivate", "spawner:destroy", "orphan:create",
                                    "orphan:activate", "orphan:deactivate", "orphan:destroy"));
    EXPECT_EQ(engine.FindPath("Orphan"), nullptr);
    EXPECT_EQ(engine.FindFirst<Probe>(), nullptr);
    EXPECT_THAT(engine.FindAll<Probe>(), IsEmpty());
}

// Hidden is inactive through its parent object and disabled through its own switch; both come
// before the shown one in scene order, so FindFirst has to pass over them.
TEST_F(SceneTest, FindFirstSeesActiveComponentsAndFindAllSeesInactiveOnesToo) {
    Probe* hidden = nullptr;
    Probe* disabled = nullptr;
    Probe* shown = nullptr;
    Probe* second = nullptr;
    Load("A", [&](SceneBuilder& s) {
        SceneObject& h = s.Object("Hidden");
        hidden = &AddProbe(h.Child("Inner"), "hidden");
        h.SetActive(false);
        disabled = &AddProbe(s.Object("Disabled"), "disabled");
        disabled->SetEnabled(false);
        shown = &AddProbe(s.Object("Shown"), "shown");
        second = &AddProbe(s.Object("Second"), "second");
    });
    EXPECT_EQ(engine.FindFirst<Probe>(), shown);
    // The result is in scene order, with inactive and disabled components at their own places.
    // Passing false leaves those two out.
    EXPECT_THAT(engine.FindAll<Probe>(), ElementsAre(hidden, disabled, shown, second));
    EXPECT_THAT(engine.FindAll<Probe>(false), ElementsAre(shown, second));
    EXPECT_EQ(engine.FindFirst<Wired>(), nullptr);
    // A lookup of an active object by name skips what is inactive, while a lookup by path finds
    // it.
    EXPECT_EQ(engine.FindActiveObject("Inner"), nullptr);
    EXPECT_EQ(engine.FindPath("Hidden/Inner"), &hidden->Object());

    engine.Destroy(shown->Object());
    // Destroying takes effect at the end of the frame, so the lookups are checked after a step.
    Step();
    EXPECT_EQ(engine.FindFirst<Probe>(), second);
    EXPECT_THAT(engine.FindAll<Probe>(), ElementsAre(hidden, disabled, second));
}

// Lookups keep each type's instances between frames: after every kind of change they answer
// as a walk over the scenes does.
TEST_F(SceneTest, LookupsAnswerAsAWalkOverTheScenesAfterEveryChange) {
    SceneObject* parent = nullptr;
    Probe* disabled = nullptr;
    Load("A", [&](SceneBuilder& s) {
        parent = &s.Object("Parent");
        AddProbe(parent->Child("Child"), "child");
        disabled = &AddProbe(s.Object("Disabled"), "disabled");
        disabled->SetEnabled(false);
        s.Object("Kept").Add<Unique>();
    });
    engine.Scenes().Register("B", [&](SceneBuilder& s) { AddProbe(s.Object("InB"), "inB"); });
    // The plain answer to compare with: go through the tree anew each time and keep nothing
    // between calls. The cast also accepts types derived from Probe, and the test for destroyed
    // components leaves out those still in the tree.
    auto walk = [&](bool includeInactive) {
        std::vector<Probe*> all;
        for (SceneObject* root : engine.Roots()) {
            WalkTree(*root, [&](SceneObject& o) {
                for (const auto& c : o.Components()) {
                    auto* p = dynamic_cast<Probe*>(c.get());
                    if (p && !p->IsDestroyed() && (includeInactive || Engine::IsActive(*p))) {
                        all.push_back(p);
                    }
                }
            });
        }
        // FindAll answers in scene order, so the walk's result is sorted the same way before the
        // two are compared.
        std::sort(all.begin(), all.end(),
                  [](Probe* x, Probe* y) { return x->SceneOrder() < y->SceneOrder(); });
        return all;
    };
    // The changes build on each other and run in this order: the object named New from the second
    // row is the one kept alive in the last, and the parent switched off in one row is switched on
    // again in the next.
    const struct {
        const char* change;
        std::function<void()> make;
    } changes[] = {
        {"loaded", [] {}},
        {"added to an active object", [&] { AddProbe(engine.CreateObject("New"), "new"); }},
        {"added under an inactive one",
         [&] {
             parent->SetActive(false);
             AddProbe(parent->Child("Late"), "late");
         }},
        {"its parent active again", [&] { parent->SetActive(true); }},
        {"enabled", [&] { disabled->SetEnabled(true); }},
        {"disabled", [&] { disabled->SetEnabled(false); }},
        {"cloned", [&] { engine.Clone(*parent); }},
        {"one of a final type", [&] { engine.CreateObject("F").Add<InheritingProbe>(trace, "f"); }},
        {"a component destroyed",
         [&] {
             // Takes whichever active probe comes first, the one FindFirst would have remembered.
             // After the step it must answer with the next.
             engine.Destroy(*engine.FindFirst<Probe>());
             Step();
         }},
        {"an object destroyed",
         [&] {
             engine.Destroy(*parent);
             Step();
         }},
        {"another scene loaded, one object kept alive",
         [&] {
             // One probe of the old scene survives next to the one of the new scene, so the lookup
             // has to drop some of what it knew and keep the rest.
             engine.KeepAlive(*engine.FindPath("New"));
             Load("B");
         }},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.change);
        c.make();
        // Both walks are done afresh after each change; an answer kept from before the change
        // would differ from them.
        const std::vector<Probe*> all = walk(true), active = walk(false);
        EXPECT_EQ(engine.FindAll<Probe>(), all);
        EXPECT_EQ(engine.FindAll<Probe>(false), active);
        EXPECT_EQ(engine.FindFirst<Probe>(), active.empty() ? nullptr : active.front());
        // A lookup of another type from inside one's question (the first time, of a type never
        // asked for before) leaves the first one's answer whole.
        EXPECT_EQ(engine.FindFirst<Probe>(
                      [&](const Probe&) { return engine.FindAll<Unique>().size() < 2; }),
                  active.empty() ? nullptr : active.front());
    }
    // The one component of this type was on an object of scene A and was torn down with it.
    EXPECT_THAT(engine.FindAll<InheritingProbe>(), IsEmpty());
}

// What a walk over the scenes meets is kept under the tree's revision (the renderer's list of
// canvas elements): every change of it must move the revision, and an idle frame must not.
TEST_F(SceneTest, TheTreeRevisionMovesWithEveryChangeOfWhatAWalkMeets) {
    SceneObject* shown = nullptr;
    SceneObject* hidden = nullptr;
    Probe* probe = nullptr;
    Load("A", [&](SceneBuilder& s) {
        shown = &s.Object("Shown");
        probe = &AddProbe(shown->Child("Inner"), "probe");
        hidden = &s.Object("Hidden");
        hidden->SetActive(false);
    });
    engine.Scenes().Register("B", [](SceneBuilder& s) { s.Object("InB"); });
    // Rows with false must leave the revision alone, rows with true must move it. Each row starts
    // from the state the rows before it left, as with the object switched off and on again.
    const struct {
        const char* change;
        std::function<void()> make;
        bool moves;
    } changes[] = {
        {"an idle frame", [&] { Step(); }, false},
        {"a field written", [&] { shown->localPosition.x += 1; }, false},
        {"switched to what it is", [&] { shown->SetActive(true); }, false},
        {"an object made", [&] { engine.CreateObject("New"); }, true},
        {"a child made", [&] { shown->Child("Second"); }, true},
        {"an object switched off", [&] { shown->SetActive(false); }, true},
        {"and on again", [&] { shown->SetActive(true); }, true},
        {"switched on under an inactive parent",
         [&] {
             hidden->Child("Under").SetActive(false);
             Step();
             hidden->Find("Under")->SetActive(true);
         },
         true},
        {"a component added", [&] { AddProbe(*shown, "added"); }, true},
        {"a component disabled", [&] { probe->SetEnabled(false); }, true},
        {"and enabled", [&] { probe->SetEnabled(true); }, true},
        {"an object moved", [&] { probe->Object().SetParent(hidden); }, true},
        {"an object copied", [&] { engine.Clone(*shown); }, true},
        {"an object kept alive", [&] { engine.KeepAlive(*shown); }, true},
        {"a component destroyed",
         [&] {
             // The component leaves the tree at the end of the frame, so the step belongs to the
             // change. An idle step by itself does not move the revision, as the first row shows.
             engine.Destroy(*probe);
             Step();
         },
         true},
        {"an object destroyed",
         [&] {
             engine.Destroy(*hidden);
             Step();
         },
         true},
        {"another scene loaded", [&] { Load("B"); }, true},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.change);
        const std::uint64_t before = engine.TreeRevision();
        c.make();
        // Revisions are compared just for being different; the test asks nothing about their order
        // or the size of the step.
        EXPECT_EQ(engine.TreeRevision() != before, c.moves);
    }
    VirtualClock otherClock;
    // The second engine is handed a context of its own and so runs apart from the fixture's. Equal
    // revisions would let a list kept for one engine pass as current for the other.
    const Engine other(otherClock, std::make_shared<RunContext>());
    EXPECT_NE(other.TreeRevision(), engine.TreeRevision()) << "never one of another engine's";
}

TEST_F(SceneTest, WorldTransformsComposeThroughParents) {
    SceneObject& parent = engine.CreateObject("Parent");
    parent.localPosition = {1, 2, 3};
    parent.localRotation = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
    parent.localScale = glm::vec3(2);
    SceneObject& child = parent.Child("Child");
    child.localPosition = {1, 0, 0};
    child.localRotation = glm::angleAxis(glm::radians(90.0f), glm::vec3(1, 0, 0));
    child.localScale = glm::vec3(0.5f, 1, 3);

    // The parent's scale comes first, then its rotation, then its position: (1,0,0) doubles to
    // (2,0,0), turns to (0,0,-2), and adding (1,2,3) gives (1,2,1).
    EXPECT_TRUE(Near(child.WorldPosition(), {1, 2, 1}));  // +x turned to -z, doubled
    EXPECT_TRUE(Near(child.WorldRotation(), parent.localRotation * child.localRotation));
    // Scales multiply axis by axis, whatever the rotations: 2 * 0.5, 2 * 1 and 2 * 3.
    EXPECT_TRUE(Near(child.WorldScale(), {1, 2, 6}));
    // Forward is +z for an object that is not turned; a quarter turn about y brings it to +x.
    EXPECT_TRUE(Near(parent.Forward(), {1, 0, 0}));

    // Setting a world position has to undo the parent. Less the parent's position (5,5,5) is
    // (4,3,2), turned back it is (-2,3,4), and halved (-1,1.5,2), which becomes the local
    // position.
    child.SetWorldPosition({5, 5, 5});
    EXPECT_TRUE(Near(child.WorldPosition(), {5, 5, 5}));
    const glm::quat turned = glm::angleAxis(glm::radians(30.0f), glm::vec3(0, 0, 1));
    child.SetWorldRotation(turned);
    EXPECT_TRUE(Near(child.WorldRotation(), turned));
}

// The two parents differ in position, rotation and scale, so a part that was not converted would
// show in one of the checks.
TEST_F(SceneTest, SetParentKeepsTheWorldTransformOnlyWhenAsked) {
    SceneObject& a = engine.CreateObject("A");
    a.localPosition = {10, 0, 0};
    a.localRotation = glm::angleAxis(glm::radians(45.0f), glm::vec3(0, 0, 1));
    a.localScale = glm::vec3(2);
    SceneObject& b = engine.CreateObject("B");
    b.localPosition = {0, -4, 1};
    b.localRotation = glm::angleAxis(glm::radians(-60.0f), glm::vec3(0, 1, 0));
    b.localScale = glm::vec3(0.5f);
    SceneObject& item = a.Child("Item");
    item.localPosition = {1, 1, 0};
    item.localRotation = glm::angleAxis(glm::radians(20.0f), glm::vec3(1, 0, 0));

    const glm::vec3 position = item.WorldPosition();
    const glm::quat rotation = item.WorldRotation();
    const glm::vec3 scale = item.WorldScale();
    // Going from a scale of 2 to one of 0.5, the item's local scale has to grow fourfold for its
    // world scale to stay the same.
    item.SetParent(&b, true);
    EXPECT_EQ(item.Parent(), &b);
    EXPECT_EQ(item.Path(), "B/Item");
    EXPECT_TRUE(Near(item.WorldPosition(), position));
    EXPECT_TRUE(Near(item.WorldRotation(), rotation));
    EXPECT_TRUE(Near(item.WorldScale(), scale));

    const glm::vec3 local = item.localPosition;
    // Without keeping the world transform, the local fields are left as they are and the item
    // jumps to wherever they put it under the new parent.
    item.SetParent(&a, false);
    EXPECT_TRUE(Near(item.localPosition, local));
    EXPECT_FALSE(Near(item.WorldPosition(), position));

    item.SetParent(nullptr, true);
    EXPECT_EQ(item.Parent(), nullptr);
    EXPECT_NE(engine.FindPath("Item"), nullptr);

    // No cycles: an object cannot move under its own descendant.
    SceneObject& leaf = item.Child("Leaf");
    item.SetParent(&leaf);
    // The refused move leaves both links as they were: the item is still a root and the leaf still
    // its child.
    EXPECT_EQ(item.Parent(), nullptr);
    EXPECT_EQ(leaf.Parent(), &item);
}

TEST_F(SceneTest, MovingUnderAnInactiveParentDeactivatesAndBackActivates) {
    SceneObject& off = engine.CreateObject("Off");
    off.SetActive(false);
    SceneObject& item = engine.CreateObject("Item");
    AddProbe(item, "p");
    Take();
    // Moving under an inactive parent takes effect at once, without a step, and deactivates the
    // probe rather than destroying it.
    item.SetParent(&off);
    EXPECT_FALSE(item.ActiveInHierarchy());
    EXPECT_THAT(Take(), ElementsAre("p:deactivate"));
    item.SetParent(nullptr);
    // Coming back activates the probe but does not create it again: creation happens once in its
    // life.
    EXPECT_THAT(Take(), ElementsAre("p:activate"));
}

TEST_F(SceneTest, LookAlongTurnsTheForwardDirectionInTheWorld) {
    struct Case {
        glm::vec3 forward;
        glm::vec3 up;
    };
    // Some directions are not of unit length, and two lie along the up hint, where the hint cannot
    // settle how the object is rolled.
    const std::vector<Case> cases = {
        {{1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {0, 1, 0}},
        {{1, 1, 1}, {0, 1, 0}},  {{0, 1, 0}, {0, 1, 0}},  // along the up hint itself
        {{0, -3, 0}, {0, 1, 0}},
    };
    SceneObject& parent = engine.CreateObject("Parent");
    // The parent is turned about a slanted axis, so a LookAlong that wrote the world direction
    // straight into the local rotation would fail here.
    parent.localRotation = glm::angleAxis(glm::radians(70.0f), glm::normalize(glm::vec3(1, 2, 0)));
    SceneObject& object = parent.Child("Object");
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.forward.x << "," << c.forward.y << "," << c.forward.z);
        object.LookAlong(c.forward, c.up);
        const glm::vec3 f = glm::normalize(c.forward);
        EXPECT_TRUE(Near(object.Forward(), f));
        EXPECT_NEAR(glm::dot(object.Up(), object.Forward()), 0, 1e-4);
        // The cross product vanishes when the direction is parallel to the hint, as for (0,1,0)
        // and (0,-3,0). No side can be asked for then, but up must still be at right angles to
        // forward.
        if (glm::length(glm::cross(f, c.up)) > 1e-3f) {
            EXPECT_GT(glm::dot(object.Up(), c.up), 0) << "up stays on the hint's side";
        }
    }
    const glm::quat before = object.WorldRotation();
    object.LookAlong({0, 0, 0});
    EXPECT_TRUE(Near(object.WorldRotation(), before)) << "no direction, no turn";
}

// Follows two tasks: one posted by the worker, and one that the first posts while it runs. Each
// must wait for the next step and run once.
TEST_F(SceneTest, TasksPostedFromAnotherThreadRunOnTheMainThreadInALaterFrame) {
    const auto mainThread = std::this_thread::get_id();
    std::vector<std::thread::id> ranOn;
    int ran = 0;
    std::thread worker([&] {
        engine.Post([&] {
            ++ran;
            ranOn.push_back(std::this_thread::get_id());
            // If the queue were drained until empty, this task would run in the same frame, and a
            // task that keeps posting itself would never let the frame end.
            engine.Post([&] { ++ran; });  // posted while running: the frame after
        });
    });
    // Once joined, the worker has finished posting, so the task is surely queued before the step.
    // A count of 0 shows that Post did not run it on the worker.
    worker.join();
    EXPECT_EQ(ran, 0);
    Step();
    EXPECT_EQ(ran, 1);
    ASSERT_EQ(ranOn.size(), 1u);
    EXPECT_EQ(ranOn[0], mainThread);
    Step();
    EXPECT_EQ(ran, 2);
    // A further step with nothing posted: a task left in the queue would raise the count again.
    Step();
    EXPECT_EQ(ran, 2);
}

TEST_F(SceneTest, UnloadTearsEverythingDownAndLaunchStartsAgain) {
    SceneObject* kept = nullptr;
    Load("A", [&](SceneBuilder& s) {
        AddProbe(s.Object("P"), "p");
        kept = &s.Object("Kept");
        AddProbe(*kept, "kept");
    });
    engine.KeepAlive(*kept);
    Take();
    // This only asks for the unload; the next step carries it out after a whole frame.
    engine.Unload();
    EXPECT_TRUE(engine.UnloadRequested());
    Step();
    // Frame and late frame still run for both probes. The current scene is torn down next, and
    // what is kept alive goes last.
    EXPECT_THAT(Take(),
                ElementsAre("p:frame", "kept:frame", "p:lateframe", "kept:lateframe",
                            "p:deactivate", "p:destroy", "kept:deactivate", "kept:destroy"));
    EXPECT_TRUE(engine.Unloaded());
    EXPECT_TRUE(engine.Roots().empty());
    EXPECT_THAT(engine.LoadedSceneNames(), IsEmpty());
    // The frame number is taken after the unload, so the step below would show if the engine still
    // counted.
    const auto frame = engine.Time().frame;
    Step();
    EXPECT_EQ(engine.Time().frame, frame) << "an unloaded engine does not step";
    EXPECT_THAT(Take(), IsEmpty());

    // Scene A is still registered after the unload. Its builder runs again and points kept,
    // captured by reference, to the new object, since the old one is destroyed.
    engine.Launch("A");
    Step();
    EXPECT_FALSE(engine.Unloaded());
    EXPECT_EQ(engine.CurrentSceneName(), "A");
    Trace again = Take();
    EXPECT_THAT(again, ::testing::Contains("p:create"));
    EXPECT_THAT(again, ::testing::Contains("kept:create"));
}

// Answers host messages.
class Receiver : public Component {
public:
    // Each operation is entered under the name a host message uses. A handler may take its text by
    // const reference or by value.
    Receiver() {
        Answers("SetText", &Receiver::SetText);
        Answers("Append", &Receiver::Append);
    }
    std::string text;
    void SetText(const std::string& value) { text = value; }
    void Append(std::string value) { text += value; }
};

TEST_F(SceneTest, HostMessagesReachTheOperationsOfTheFirstActiveObjectOfThatName) {
    SceneObject& off = engine.CreateObject("Receiver");
    // This object is made first and has the same name, so a search by name alone would pick it;
    // being inactive, it has to be passed over.
    auto& inactive = off.Add<Receiver>();
    off.SetActive(false);
    SceneObject& on = engine.CreateObject("Receiver");
    auto& first = on.Add<Receiver>();
    auto& second = on.Add<Receiver>();

    EXPECT_TRUE(engine.SendMessage("Receiver", "SetText", "hello"));
    EXPECT_TRUE(engine.SendMessage("Receiver", "Append", " world"));
    // Both components on the chosen object answer, so one message reaches both of them.
    EXPECT_EQ(first.text, "hello world");
    EXPECT_EQ(second.text, "hello world");
    EXPECT_EQ(inactive.text, "");

    // Two ways a message is dropped: no active object has the name, or the object has no such
    // operation. Both return false, and the log tells them apart.
    EXPECT_FALSE(engine.SendMessage("Nobody", "SetText", "x"));
    EXPECT_TRUE(
        Log::Contains("host message Nobody.SetText dropped: no active object of that name"));
    EXPECT_FALSE(engine.SendMessage("Receiver", "Unknown", "x"));
    EXPECT_TRUE(
        Log::Contains("host message Receiver.Unknown dropped: the object does not answer it"));
    // Switching the two objects over shows that the receiver is looked up anew for each message
    // and not remembered from the last one.
    off.SetActive(true);
    on.SetActive(false);
    EXPECT_TRUE(engine.SendMessage("Receiver", "SetText", "now"));
    EXPECT_EQ(inactive.text, "now");
    EXPECT_EQ(first.text, "hello world");
}

TEST_F(SceneTest, TheLogKeepsItsRecentLinesAndFeedsItsSinks) {
    std::vector<std::string> seen;
    // The sink copies level and text into strings of its own, so what it saw does not depend on
    // the lines the log keeps.
    Registration sink = Log::AddSink([&](const LogLine& line) {
        seen.push_back(std::string(LogLevelName(line.level)) + " " + line.text);
    });
    Log::Info("Match Listing url:http://x/1");
    Log::Warning("careful");
    Log::Error("broken");
    Log::Info("Match Listing url:http://x/2");
    // A line logged after this is still kept by the log but no longer reaches the sink: five lines
    // are kept, four were seen.
    sink.Reset();
    Log::Info("after");
    EXPECT_THAT(seen, ElementsAre("INFO Match Listing url:http://x/1", "WARNING careful",
                                  "ERROR broken", "INFO Match Listing url:http://x/2"));
    EXPECT_EQ(Log::Count("Match Listing url:"), 2u);
    EXPECT_TRUE(Log::Contains("broken"));
    ASSERT_EQ(Log::Lines().size(), 5u);
    EXPECT_EQ(Log::Lines().front().level, LogLevel::Info);
    EXPECT_EQ(Log::Lines().back().text, "after");

    // A long run does not keep every line, but always the newest ones.
    const int total = 150000;
    // Enough lines to push out the early ones. The limit itself is left open: fewer lines than
    // were logged must remain, the last one among them, and "broken" must be gone.
    for (int i = 0; i < total; ++i) {
        Log::Info("line " + std::to_string(i));
    }
    EXPECT_LT(Log::Lines().size(), static_cast<std::size_t>(total));
    EXPECT_EQ(Log::Lines().back().text, "line " + std::to_string(total - 1));
    EXPECT_FALSE(Log::Contains("broken"));
    Log::Clear();
    EXPECT_TRUE(Log::Lines().empty());
}

namespace names {
class Nested : public Component {};
template <class T>
class Holder : public Component {};
}  // namespace names

TEST_F(SceneTest, TypeNamesComeWithoutNamespaces) {
    EXPECT_EQ(DemangledTypeName(typeid(names::Nested)), "Nested");
    SceneObject& object = engine.CreateObject("O");
    EXPECT_EQ(object.Add<names::Nested>().TypeName(), "Nested");
    EXPECT_EQ(DemangledTypeName(typeid(Probe)), "Probe");
    // Searching from position 0 and finding a match there means the name starts with "Holder";
    // what follows for the template argument is left open.
    EXPECT_EQ(DemangledTypeName(typeid(names::Holder<int>)).rfind("Holder", 0), 0u);
}

}  // namespace

TEST_F(SceneTest, TheSafeAreaStaysOnTheScreenWithSomethingLeftOver) {
    struct Case {
        const char* name;
        ScreenInsets given, kept;
    };
    // Insets are given as left, top, right, bottom on a screen of 1000 by 2000, and at least one
    // pixel must stay free each way. With 900 on both sides, left is kept and right gets 999 - 900
    // = 99. With 5000 above and below, bottom takes the full 1999 and top gets none.
    const std::vector<Case> cases = {
        {"a notch and a home indicator", {0, 141, 0, 102}, {0, 141, 0, 102}},
        {"negative insets are none", {-5, -1, -9, -3}, {0, 0, 0, 0}},
        {"wider than the screen", {900, 0, 900, 0}, {900, 0, 99, 0}},
        {"taller than the screen", {0, 5000, 0, 5000}, {0, 0, 0, 1999}},
    };
    engine.SetScreenSize(1000, 2000);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine.SetSafeInsets(c.given);
        EXPECT_EQ(engine.SafeInsets(), c.kept);
    }
    // An inset of 1500 fits a height of 2000 but not the 1000 set next, so a change of screen size
    // has to clip insets that were given earlier; 999 leaves one pixel.
    engine.SetSafeInsets({0, 1500, 0, 0});
    engine.SetScreenSize(1000, 1000);
    EXPECT_EQ(engine.SafeInsets(), (ScreenInsets{0, 999, 0, 0})) << "a smaller screen clips it";

    // Zero, a negative value, not-a-number and infinity each give a density of 1, whatever was set
    // before.
    const float densities[] = {0, -2, std::nanf(""), std::numeric_limits<float>::infinity()};
    for (float d : densities) {
        engine.SetScreenDensity(d);
        EXPECT_EQ(engine.ScreenDensity(), 1) << d << " is no density";
    }
    engine.SetScreenDensity(2.625f);
    EXPECT_EQ(engine.ScreenDensity(), 2.625f);
}

TEST_F(SceneTest, AskingForAnOrientationTurnsTheScreenAndItsSafeAreaAsAPhoneTurns) {
    // Held in landscape left, the phone's top is on the left: a notch there.
    engine.SetScreenSize(2532, 1170);
    // Three sides have different insets and the fourth has none, so a turn in the wrong direction
    // or a mere swap of two sides would show.
    engine.SetSafeInsets({.left = 141, .top = 0, .right = 102, .bottom = 30});
    engine.SetOrientation(ScreenOrientation::Portrait);
    EXPECT_EQ(engine.Orientation(), ScreenOrientation::Portrait);
    EXPECT_EQ(engine.ScreenWidth(), 1170);
    EXPECT_EQ(engine.ScreenHeight(), 2532);
    // Each inset moves with its edge of the phone: left becomes top (141), right becomes bottom
    // (102), bottom becomes left (30) and top becomes right (0). Width and height change places as
    // well, without a step.
    EXPECT_EQ(engine.SafeInsets(),
              (ScreenInsets{.left = 30, .top = 141, .right = 0, .bottom = 102}));

    engine.SetOrientation(ScreenOrientation::Portrait);
    EXPECT_EQ(engine.ScreenWidth(), 1170) << "already upright: nothing turns";

    // The opposite turn: top goes back to left, bottom to right and left to bottom, which gives
    // the first values again.
    engine.SetOrientation(ScreenOrientation::LandscapeLeft);
    EXPECT_EQ(engine.ScreenWidth(), 2532);
    EXPECT_EQ(engine.ScreenHeight(), 1170);
    EXPECT_EQ(engine.SafeInsets(),
              (ScreenInsets{.left = 141, .top = 0, .right = 102, .bottom = 30}))
        << "turned back as it was";
}
