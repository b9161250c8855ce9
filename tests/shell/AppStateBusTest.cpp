// The app-state bus: publisher, setters and subscribers as the statistics scene's owners use
// them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "shell/AppStateSetter.h"
#include "shell/AppStateSubscriber.h"
#include "shell/AppStatesPublisher.h"
#include "support/SceneHarness.h"

using KLOAppStates::AppStateName;
using KLOAppStates::AppStates;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

using Trace = std::vector<std::string>;

// Subscribes when created, as the screens of the statistics scene do, and writes
// "name:do:State" or "name:undo:State" for every action it runs.
class Watcher : public Component {
public:
    // Keeps only a pointer to the trace, so the trace must outlive every publish that can reach
    // this watcher.
    Watcher(Trace& theTrace, std::string theName, AppStates theInterest)
        : trace(&theTrace), name(std::move(theName)), interest(theInterest) {}
    Trace* trace;
    std::string name;
    AppStates interest;
    Ref<AppStateSubscriber> subscriber;
    // Optional extra step for a test, empty by default. It runs after the trace line is written,
    // so whatever it publishes is logged behind the action that caused it.
    std::function<void(Watcher&)> alsoOnDo;

protected:
    void OnCreate() override {
        auto& s = Object().Add<AppStateSubscriber>();
        // The interest and both actions are set during creation, so they are in place when the
        // publisher later collects its subscribers.
        s.StateOfIntrest = interest;
        s.DoAction.Add(*this, &Watcher::Do);
        s.UnDoAction.Add(*this, &Watcher::Undo);
        subscriber = s;
    }

private:
    void Do() {
        // Logs the state held by the subscriber, not the interest, so the trace also shows that
        // the new state is stored before the action runs.
        trace->push_back(name + ":do:" + AppStateName(subscriber->CurrentAppState));
        // Calling an empty std::function would throw, and few tests set one.
        if (alsoOnDo) {
            alsoOnDo(*this);
        }
    }
    void Undo() { trace->push_back(name + ":undo:" + AppStateName(subscriber->CurrentAppState)); }
};

// Publishes through a setter of its own, as the loaders of the statistics scene do.
class Speaker : public Component {
public:
    // Only has an effect if it is set before OnCreate runs; a scene builder can do so right after
    // adding the component.
    std::optional<AppStates> publishWhenCreated;
    Ref<AppStateSetter> setter;
    void Publish(AppStates state) {
        // The setter takes no argument and publishes what this field holds, so the field has to be
        // written first.
        setter->StateToPublish = state;
        setter->SetAppState();
    }

protected:
    void OnCreate() override {
        // Must precede the publish below, which goes through this reference.
        setter = Object().Add<AppStateSetter>();
        if (publishWhenCreated) {
            Publish(*publishWhenCreated);
        }
    }
};

// The pointers do not own their objects and stay null until a scene has been loaded. Each test
// reads the shared trace to learn which actions ran and in which order.
class AppStateBusTest : public ::testing::Test, public SceneHarness {
protected:
    // The scene: the publisher, three screens and a loader.
    void LoadStats(std::function<void(SceneBuilder&)> more = nullptr) {
        Load("Stats", [this, more](SceneBuilder& s) {
            publisher = &s.Object("AppStatesPublisher").Add<AppStatesPublisher>();
            // The order of these three screens is the order in which the tests expect their
            // actions: loading, listing, stats.
            loading = &s.Object("Loading").Add<Watcher>(t, "loading", AppStates::LoadingScreen);
            listing = &s.Object("Listing").Add<Watcher>(t, "listing", AppStates::MatchListing);
            stats = &s.Object("Stats").Add<Watcher>(t, "stats", AppStates::MatchStats);
            speaker = &s.Object("Loader").Add<Speaker>();
            // Runs last, so a test's extra step can already use the publisher pointer, and its
            // objects come after the standard ones.
            if (more) {
                more(s);
            }
        });
    }

    Trace t;
    AppStatesPublisher* publisher = nullptr;
    Watcher* loading = nullptr;
    Watcher* listing = nullptr;
    Watcher* stats = nullptr;
    Speaker* speaker = nullptr;
};

// No watcher is interested in None, so none of them matches and each takes the undo branch.
TEST_F(AppStateBusTest, PublishingNoneRunsTheUndoActionOfEverySubscriber) {
    LoadStats();
    ASSERT_TRUE(publisher->Initialised());
    EXPECT_EQ(publisher->Subscribers.size(), 3u);
    speaker->Publish(AppStates::None);
    EXPECT_THAT(t, ElementsAre("loading:undo:None", "listing:undo:None", "stats:undo:None"));
    EXPECT_EQ(publisher->currentState, AppStates::None);
    // A subscriber stores the published state even when it is not the one it is interested in.
    for (auto* w : {loading, listing, stats}) {
        EXPECT_EQ(w->subscriber->CurrentAppState, AppStates::None);
    }
}

// The bus does not filter repeats: two equal publishes to three subscribers give six lines, not
// three.
TEST_F(AppStateBusTest, PublishingTheSameStateTwiceRunsTheSameActionsTwice) {
    LoadStats();
    speaker->Publish(AppStates::MatchListing);
    speaker->Publish(AppStates::MatchListing);
    EXPECT_THAT(t, ElementsAre("loading:undo:MatchListing", "listing:do:MatchListing",
                               "stats:undo:MatchListing",  //
                               "loading:undo:MatchListing", "listing:do:MatchListing",
                               "stats:undo:MatchListing"));
}

// The interest is read afresh on each publish. The first MatchListing matches and switches the
// interest to MatchStats, so the second MatchListing runs undo and the final MatchStats runs do.
TEST_F(AppStateBusTest, ASubscriberComparesWithItsStateOfInterestAtTheTimeOfThePublish) {
    LoadStats();
    // Like the back controls: the do action switches the state of interest.
    listing->alsoOnDo = [](Watcher& w) { w.subscriber->StateOfIntrest = AppStates::MatchStats; };
    speaker->Publish(AppStates::MatchListing);
    speaker->Publish(AppStates::MatchListing);
    speaker->Publish(AppStates::MatchStats);
    Trace mine;
    for (auto& line : t) {
        // True only for lines that begin with the prefix, which leaves out the other two watchers.
        if (line.rfind("listing:", 0) == 0) {
            mine.push_back(line);
        }
    }
    EXPECT_THAT(mine, ElementsAre("listing:do:MatchListing", "listing:undo:MatchListing",
                                  "listing:do:MatchStats"));
}

TEST_F(AppStateBusTest, ASubscriberAddedAfterThePublisherInitialisedNeverRuns) {
    SceneObject* late = nullptr;
    LoadStats([&](SceneBuilder& s) {
        late = &s.Object("Late");
        late->Add<Watcher>(t, "late", AppStates::MatchListing);
        late->SetActive(false);  // inactive while the publisher collects
    });
    // By now the load has finished and the publisher has its list. One watcher is activated late
    // and another is created late, and the step gives both a frame in which they could have
    // joined.
    late->SetActive(true);
    engine.CreateObject("New").Add<Watcher>(t, "new", AppStates::MatchListing);
    Step();
    speaker->Publish(AppStates::MatchListing);
    speaker->Publish(AppStates::None);
    for (auto& line : t) {
        EXPECT_EQ(line.rfind("late:", 0), std::string::npos) << line;
        EXPECT_EQ(line.rfind("new:", 0), std::string::npos) << line;
    }
    // Three collected watchers times two publishes; a line from any further subscriber would raise
    // the count.
    EXPECT_EQ(t.size(), 6u);
    EXPECT_EQ(publisher->Subscribers.size(), 3u);
}

// An early publish is lost, not queued: the trace is still empty after the load, although the
// publisher has initialised by then, and neither its state nor that of the subscribers has moved.
TEST_F(AppStateBusTest, APublishBeforeThePublisherInitialisedDeliversNothing) {
    Speaker* early = nullptr;
    int wired = 0;
    LoadStats([&](SceneBuilder& s) {
        // Publishes in its creation step, before the publisher's first frame.
        early = &s.Object("Early").Add<Speaker>();
        early->publishWhenCreated = AppStates::MatchStats;
        // A listener that scene data puts on the publisher's output is replaced at set-up.
        publisher->publishCurrentAppState.Add([&](AppStates) { ++wired; });
    });
    EXPECT_THAT(t, IsEmpty());
    EXPECT_EQ(publisher->currentState, AppStates::LoadingScreen) << "unchanged";
    EXPECT_EQ(loading->subscriber->CurrentAppState, AppStates::LoadingScreen);
    EXPECT_EQ(stats->subscriber->CurrentAppState, AppStates::LoadingScreen);

    // The same setter works once the publisher has initialised.
    early->Publish(AppStates::MatchStats);
    EXPECT_THAT(t, ElementsAre("loading:undo:MatchStats", "listing:undo:MatchStats",
                               "stats:do:MatchStats"));
    // Still zero after a publish that did reach the subscribers, so the listener was really
    // dropped and not merely waiting for a first delivery.
    EXPECT_EQ(wired, 0);
}

// Builds its own scene instead of using LoadStats, because that one always includes a publisher.
// The listing watcher is there to show that no action reaches it.
TEST_F(AppStateBusTest, ASetterThatFoundNoPublisherPublishesNothing) {
    engine.Scenes().Register("Bare", [&](SceneBuilder& s) {
        s.Object("Listing").Add<Watcher>(t, "listing", AppStates::MatchListing);
        speaker = &s.Object("Loader").Add<Speaker>();
    });
    engine.LoadScene("Bare");
    Step();
    // The empty reference is the precondition of this test; the publish below must cope with it
    // and return without effect.
    EXPECT_FALSE(speaker->setter->statePublisher);
    speaker->Publish(AppStates::MatchListing);
    EXPECT_THAT(t, IsEmpty());
}

TEST_F(AppStateBusTest, ANestedPublishFinishesBeforeTheOuterOneGoesOn) {
    LoadStats();
    // The nested publish gives this watcher MatchListing, which runs its undo action. The hook
    // belongs to the do action only, so the recursion ends after one level.
    loading->alsoOnDo = [this](Watcher&) { speaker->Publish(AppStates::MatchListing); };
    speaker->Publish(AppStates::LoadingScreen);
    EXPECT_THAT(t, ElementsAre("loading:do:LoadingScreen",
                               // the nested publish, complete
                               "loading:undo:MatchListing", "listing:do:MatchListing",
                               "stats:undo:MatchListing",
                               // the rest of the outer one
                               "listing:undo:LoadingScreen", "stats:undo:LoadingScreen"));
    // The outer publish goes on handing out LoadingScreen, as the last two trace lines show, but
    // does not write the publisher's state again. The nested value therefore remains, although two
    // screens heard LoadingScreen last.
    EXPECT_EQ(publisher->currentState, AppStates::MatchListing);
}

TEST_F(AppStateBusTest, ASubscriberWhoseOwnerIsDestroyedDropsOutOfTheBus) {
    LoadStats();
    // The listing pointer must not be used from here on. The step lets the engine carry out the
    // destruction before the next publish.
    engine.Destroy(listing->Object());
    Step();
    speaker->Publish(AppStates::MatchListing);
    // The two remaining subscribers still run, in their former order.
    EXPECT_THAT(t, ElementsAre("loading:undo:MatchListing", "stats:undo:MatchListing"));
}

}  // namespace
