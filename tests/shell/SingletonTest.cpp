// The single-instance component base. Each test uses its own component type, as the per-type
// values of one run live as long as its context.
#include "shell/Singleton.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "support/SceneHarness.h"

using ::testing::Contains;
using ::testing::IsEmpty;

namespace {

// The tests compare whole log lines with this text, so it has to match the logged message
// character for character.
const char* const kDestroyedError =
    "The singleton called for has already been destroyed due to application quitting.";

class Lonely final : public Singleton<Lonely> {};
class Fragile final : public Singleton<Fragile> {};
class Relaunched final : public Singleton<Relaunched> {};
class Twin final : public Singleton<Twin> {};
class Teardown final : public Singleton<Teardown> {};
class Outlasting final : public Singleton<Outlasting> {};
class Keeper final : public Singleton<Keeper> {
public:
    // Tells an instance that was carried over a scene load (still 1) from one whose creation step
    // ran again.
    int creations = 0;

protected:
    void OnCreate() override {
        // Counted before the base step, so a run counts whatever that step then does with the
        // instance.
        ++creations;
        Singleton<Keeper>::OnCreate();
    }
};
// Like the backend client: its own creation step replaces the base's, so only Instance
// registers it.
class Unregistered final : public Singleton<Unregistered> {
protected:
    void OnCreate() override {}
};

// Calls a function when destroyed.
class OnDestroyCall : public Component {
public:
    // Has to be set before the component is destroyed: calling an empty std::function throws.
    std::function<void()> call;

protected:
    void OnDestroy() override { call(); }
};

class SingletonTest : public ::testing::Test, public SceneHarness {
protected:
    void SetUp() override {
        // Registered for each test, so that Load("Empty") needs no builder and can serve as the
        // scene that replaces another.
        engine.Scenes().Register("Empty", [](SceneBuilder& s) { s.Object("Nothing"); });
    }
};

TEST_F(SingletonTest, InstanceCreatesAnObjectNamedAfterTheTypeWhenThereIsNone) {
    Load("Empty");
    Lonely* created = Lonely::Instance();
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->Object().Name(), "Lonely");
    EXPECT_EQ(engine.FindPath("Lonely"), &created->Object());
    EXPECT_TRUE(created->IsCreated()) << "its creation step ran at once";
    EXPECT_TRUE(created->destroyOnLoad);
    // The same pointer again, and a single component in the engine, show that the second call
    // found the first one's object instead of creating another.
    EXPECT_EQ(Lonely::Instance(), created);
    EXPECT_EQ(engine.FindAll<Lonely>().size(), 1u);
}

TEST_F(SingletonTest, InstanceFindsTheFirstActiveComponentOfTheType) {
    Unregistered* hidden = nullptr;
    Unregistered* shown = nullptr;
    Load("Scene", [&](SceneBuilder& s) {
        SceneObject& h = s.Object("Hidden");
        hidden = &h.Add<Unregistered>();
        // The inactive object is added first, so a lookup that ignored the active state would
        // return it and fail the test.
        h.SetActive(false);
        shown = &s.Object("Shown").Add<Unregistered>();
    });
    // The creation step of this type registers nothing, so this call has to find the component by
    // searching the scene.
    EXPECT_EQ(Unregistered::Instance(), shown);
    EXPECT_NE(Unregistered::Instance(), hidden);
    EXPECT_EQ(engine.FindPath("Unregistered"), nullptr) << "nothing new was created";
}

TEST_F(SingletonTest, AfterTheInstanceIsDestroyedInstanceYieldsNoneAndLogsEveryTime) {
    SceneObject* object = nullptr;
    Load("Scene", [&](SceneBuilder& s) {
        object = &s.Object("Fragile");
        object->Add<Fragile>();
    });
    ASSERT_NE(Fragile::Instance(), nullptr);
    EXPECT_FALSE(Fragile::ApplicationIsQuitting());
    // The object goes first and a frame follows, so the mark and the lookups below are checked
    // once the destruction has taken effect.
    engine.Destroy(*object);
    Step();
    EXPECT_TRUE(Fragile::ApplicationIsQuitting());
    // Two calls in a row and a third two frames later must add three errors: the message is
    // neither logged just once nor limited to one per frame.
    EXPECT_EQ(Fragile::Instance(), nullptr);
    EXPECT_EQ(Fragile::Instance(), nullptr);
    Step();
    Step();
    EXPECT_EQ(Fragile::Instance(), nullptr);
    EXPECT_EQ(Log::Count(kDestroyedError), 3u);
    for (auto& line : Log::Lines()) {
        if (line.text == kDestroyedError) {
            EXPECT_EQ(line.level, LogLevel::Error);
        }
    }
    EXPECT_EQ(engine.FindPath("Fragile"), nullptr) << "none was created again";

    // A scene load since then lets the type be found, or created, again.
    Load("Empty");
    // The load alone clears the mark, before Instance is called.
    EXPECT_FALSE(Fragile::ApplicationIsQuitting());
    Fragile* again = Fragile::Instance();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->Object().Name(), "Fragile");
    // Still the three errors from before the load, so the successful call logged nothing.
    EXPECT_EQ(Log::Count(kDestroyedError), 3u);
}

TEST_F(SingletonTest, AfterAnUnloadAndALaunchInTheSameProcessInstanceWorksAgain) {
    Relaunched* first = nullptr;
    // The registered builder keeps a reference to first and runs again at the launch below, which
    // overwrites it. The second half therefore compares with the object at path R and not with
    // first.
    Load("Scene", [&](SceneBuilder& s) { first = &s.Object("R").Add<Relaunched>(); });
    ASSERT_EQ(Relaunched::Instance(), first);
    engine.Unload();
    Step();
    ASSERT_TRUE(engine.Unloaded());
    EXPECT_EQ(Relaunched::Instance(), nullptr);

    engine.Launch("Scene");
    Step();
    Relaunched* second = Relaunched::Instance();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(&second->Object(), engine.FindPath("R")) << "the new scene's own instance";
}

TEST_F(SingletonTest, ComponentsTornDownWithTheInstanceDoNotBringItBack) {
    std::vector<bool> found;
    Load("Scene", [&](SceneBuilder& s) {
        s.Object("Teardown").Add<Teardown>();
        // The callback runs during the next load, while the old scene is torn down, so it refers
        // to a vector that outlives that load.
        s.Object("Caller").Add<OnDestroyCall>().call = [&] {
            found.push_back(Teardown::Instance() != nullptr);
        };
    });
    Load("Empty");
    // One element shows that the callback ran exactly once, and false that it got no instance.
    // That single refused call accounts for the one error counted next.
    EXPECT_THAT(found, ::testing::ElementsAre(false));
    EXPECT_EQ(Log::Count(kDestroyedError), 1u);
    EXPECT_THAT(engine.FindAll<Teardown>(), IsEmpty());
    // The new scene may have its own again.
    EXPECT_NE(Teardown::Instance(), nullptr);
}

TEST_F(SingletonTest, ASecondInstanceWarnsAndIsDestroyed) {
    Twin* first = nullptr;
    Load("Scene", [&](SceneBuilder& s) {
        // The order matters: the component added first is the one that stays, and the later one is
        // the duplicate.
        first = &s.Object("First").Add<Twin>();
        s.Object("Second").Add<Twin>();
    });
    EXPECT_EQ(Log::Count("An instance of Twin already exists in the current context."), 1u);
    EXPECT_EQ(engine.FindPath("Second"), nullptr);
    ASSERT_EQ(engine.FindAll<Twin>().size(), 1u);
    EXPECT_EQ(engine.FindAll<Twin>()[0], first);
    for (auto& line : Log::Lines()) {
        // Searching backwards from position 0 can only match at the start of the line, so this is
        // a prefix test.
        if (line.text.rfind("An instance of", 0) == 0) {
            EXPECT_EQ(line.level, LogLevel::Warning);
        }
    }
    // The destroyed duplicate was a Twin too: its destruction step marks the type as quitting
    // until the next scene load.
    EXPECT_TRUE(Twin::ApplicationIsQuitting());
    // Null even though first is still in the scene: the quitting mark outweighs a living instance.
    EXPECT_EQ(Twin::Instance(), nullptr);
}

TEST_F(SingletonTest, AnInstanceNotDestroyedOnLoadSurvivesSceneLoads) {
    Keeper* built = nullptr;
    Load("Scene", [&](SceneBuilder& s) {
        built = &s.Object("Keeper").Add<Keeper>();
        // Set while the scene is being built, so it already holds when the next load decides what
        // to destroy.
        built->destroyOnLoad = false;
        s.Object("Plain");
    });
    // Loading "Scene" again at the end reruns the builder, which points built at the duplicate.
    // This copy keeps the address of the original for the comparisons after that.
    Keeper* const keeper = built;
    ASSERT_EQ(Keeper::Instance(), keeper);
    Load("Empty");
    Load("Empty");
    EXPECT_EQ(engine.FindPath("Plain"), nullptr);
    ASSERT_EQ(engine.FindPath("Keeper"), &keeper->Object());
    EXPECT_FALSE(keeper->IsDestroyed());
    EXPECT_TRUE(keeper->IsActiveAndEnabled());
    // The creation step ran once in three loads, so the component was kept and not built anew.
    EXPECT_EQ(keeper->creations, 1);
    EXPECT_EQ(Keeper::Instance(), keeper);
    EXPECT_THAT(engine.LoadedSceneNames(), Contains("KeepAlive"));

    // Loading the scene that holds it again finds a duplicate, which goes.
    Log::Clear();
    // Without a builder, Load uses the one registered above. The log was cleared first, so the
    // warning counted belongs to this load.
    Load("Scene");
    EXPECT_EQ(Log::Count("An instance of Keeper already exists in the current context."), 1u);
    EXPECT_EQ(engine.FindAll<Keeper>().size(), 1u);
    EXPECT_EQ(engine.FindAll<Keeper>()[0], keeper);
}

TEST_F(SingletonTest, AfterASecondEngineOfTheRunEndsInstanceStillFindsTheFirstOnes) {
    Load("Empty");
    {
        // Declared before the engine that uses it, so it is destroyed after it.
        VirtualClock otherClock;
        Engine second(otherClock);  // joins this run's context
        EXPECT_EQ(second.Get<RunContext>(), engine.Get<RunContext>());
    }
    // The first request for this type comes after the second engine has ended, so it has to be
    // served by the engine that is left.
    Outlasting* made = Outlasting::Instance();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(engine.FindPath("Outlasting"), &made->Object()) << "made in the engine still running";
}

}  // namespace
