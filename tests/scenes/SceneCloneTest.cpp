// Cloning the real scenes: every reference a component holds (fields, lists, records, events,
// callback slots) points into the copy where the original pointed into the original, and stays
// where it was otherwise.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/DesktopSystem.h"
#include "platform/engine/Log.h"

namespace {

// Original-to-copy pairs of two trees of the same shape.
struct Counterparts {
    // Keys and values are borrowed addresses, so both trees must stay alive while the maps are in
    // use.
    std::unordered_map<const SceneObject*, const SceneObject*> objects;
    std::unordered_map<const Component*, const Component*> components;
};

::testing::AssertionResult Pair(const SceneObject& original, const SceneObject& copy,
                                Counterparts& out) {
    // Both counts are compared before anything is indexed, because the loops below use the
    // original's sizes to index the copy. The failure names the object where the two shapes first
    // differ.
    if (original.Components().size() != copy.Components().size() ||
        original.Children().size() != copy.Children().size()) {
        return ::testing::AssertionFailure() << original.Path() << " was not copied whole";
    }
    out.objects[&original] = &copy;
    for (std::size_t i = 0; i < original.Components().size(); ++i) {
        out.components[original.Components()[i].get()] = copy.Components()[i].get();
    }
    for (std::size_t i = 0; i < original.Children().size(); ++i) {
        // Children are matched by position. The first mismatch is passed up unchanged, and pairs
        // recorded before it stay in `out`.
        if (auto r = Pair(*original.Children()[i], *copy.Children()[i], out); !r) {
            return r;
        }
    }
    return ::testing::AssertionSuccess();
}

// Text for failure messages. A component wins over an object when both are set, and a component
// without an object is still named by its type.
std::string Describe(const ReferenceTarget& t) {
    if (t.component) {
        return t.component->TypeName() + " of " +
               (t.component->HasObject() ? t.component->Object().Path() : "nothing");
    }
    return t.object ? t.object->Path() : "nothing";
}

// Targets of all holders pile up in one vector, so a single non-empty holder is enough for true.
bool HoldsTargets(const Component& c) {
    std::vector<ReferenceTarget> targets;
    for (auto* holder : c.References()) {
        holder->CollectTargets(targets);
    }
    return !targets.empty();
}

// Totals add up over successive `Run` calls, so one instance can cover many clones.
struct CloneCheck {
    std::set<std::string> typesChecked;
    std::size_t targetsChecked = 0;

    // Clones `original` and compares every holder of every component of the two trees.
    void Run(Engine& engine, SceneObject& original) {
        SceneObject& copy = engine.Clone(original);
        Counterparts pairs;
        // The ASSERT macros return from `Run` alone, so the caller goes on with its next object.
        ASSERT_TRUE(Pair(original, copy, pairs));
        for (auto& [from, to] : pairs.components) {
            ASSERT_EQ(from->References().size(), to->References().size()) << from->TypeName();
            for (std::size_t h = 0; h < from->References().size(); ++h) {
                std::vector<ReferenceTarget> before, after;
                from->References()[h]->CollectTargets(before);
                to->References()[h]->CollectTargets(after);
                ASSERT_EQ(before.size(), after.size()) << from->TypeName() << " holder " << h;
                for (std::size_t i = 0; i < before.size(); ++i) {
                    // The expectation starts as the original's target and is translated only if
                    // that target lies inside the cloned tree. A field pointing at a child must
                    // point at the child's copy, while one pointing at another root must keep the
                    // same address.
                    ReferenceTarget expected = before[i];
                    if (expected.object && pairs.objects.count(expected.object)) {
                        expected.object = pairs.objects.at(expected.object);
                    }
                    if (expected.component && pairs.components.count(expected.component)) {
                        expected.component = pairs.components.at(expected.component);
                    }
                    EXPECT_EQ(after[i], expected)
                        << from->TypeName() << " of " << from->Object().Path() << ", holder " << h
                        << ": the copy points at " << Describe(after[i]) << ", not at "
                        << Describe(expected);
                    ++targetsChecked;
                }
                if (!before.empty()) {
                    typesChecked.insert(from->TypeName());
                }
            }
        }
    }
};

class SceneClone : public ::testing::TestWithParam<const char*> {};

// The scene is built, and before anything in it is created, every root and every object that
// holds references is cloned; then all of it is switched off so that nothing runs.
TEST_P(SceneClone, EveryReferenceOfEveryCloneStaysInsideTheCloneWhereItWasInside) {
    Log::Clear();
    DesktopSystem system{true};
    Engine& engine = system.engine;
    const SceneBuilderFunction* real = engine.Scenes().Find(GetParam());
    // The builder below dereferences this pointer, so an unknown scene name has to stop the test
    // here.
    ASSERT_NE(real, nullptr);
    CloneCheck check;
    engine.Scenes().Register("Probe", [&](SceneBuilder& builder) {
        (*real)(builder);
        std::vector<SceneObject*> holders;
        // A copy of the list, so clones that become roots during the loops are not cloned in turn.
        const auto roots = engine.Roots();
        for (auto* root : roots) {
            WalkTree(*root, [&](SceneObject& o) {
                for (auto& c : o.Components()) {
                    if (HoldsTargets(*c)) {
                        holders.push_back(&o);
                        // One holding component is enough, and stopping here lists each object
                        // once.
                        break;
                    }
                }
            });
        }
        for (auto* root : roots) {
            check.Run(engine, *root);
        }
        // Cloning a holder without its surroundings turns references to parents and siblings into
        // outside ones, which covers targets that must stay where they were.
        for (auto* object : holders) {
            check.Run(engine, *object);
        }
        // The roots are fetched again so that clones added since the first call are switched off
        // too.
        for (auto* root : engine.Roots()) {
            root->SetActive(false);
        }
    });
    engine.LoadScene("Probe");
    engine.Step();
    // Without this, a scene in which no targets were found would pass with nothing compared.
    EXPECT_GT(check.targetsChecked, 0u);
    EXPECT_FALSE(Log::Contains("cannot be copied"));
    std::string types;
    for (auto& t : check.typesChecked) {
        types += t + " ";
    }
    RecordProperty("types", types);
}

INSTANTIATE_TEST_SUITE_P(RealScenes, SceneClone,
                         ::testing::Values("Launcher", "screen1", "StatsScene", "CamFilter",
                                           "MiniGame"));

}  // namespace
