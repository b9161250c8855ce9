// Live refresh of a running match and the data locator that stores and re-broadcasts match data.
#include <gtest/gtest.h>

#include <algorithm>

#include "matchdata/BackendModule.h"
#include "matchdata/DataLocator.h"
#include "matchdata/MatchUpdateCenter.h"
#include "matchdata/StatsUnitScene.h"
#include "matchui/MatchDataDisplay.h"
#include "matchui/MatchMenuItem.h"

using namespace statstest;

namespace {

// The refresh loop's parts: the centre, the backend client, the locator, one list entry to
// select a match with and the detail's team A score to see what the user sees.
struct LiveScene {
    // These pointers must be declared before s. Members are initialised in order of declaration,
    // and the constructor of s runs the builder that fills them in; declared after s, they would
    // be reset to nullptr. The scene holds the objects themselves.
    MatchUpdateCenter* center = nullptr;
    BackendModule* backend = nullptr;
    MatchMenuItem* entry = nullptr;
    TextLabel* scoreA = nullptr;
    // Shown while the last refresh could not reach the backend, and hidden again by a good refresh
    // or by leaving the detail.
    SceneObject* notUpdated = nullptr;
    ImageElement* indicator = nullptr;
    // The indicator's normal colour, different from the red of a failed refresh, so the tests can
    // see it being put back.
    static constexpr Colour kGreen{0.2f, 0.8f, 0.3f, 1};
    StatsUnitScene s{[this](SceneBuilder& scene) {
        // Before the backend client, whose first-frame step subscribes to the refresh event.
        center = &scene.Object("MatchUpdateCenter").Add<MatchUpdateCenter>();
        scene.Object("DataLocator").Add<DataLocator>();
        backend = &scene.Object("BackendModule").Add<BackendModule>();
        backend->BaseUrl = kBackend;
        auto& detail = scene.Object("MatchDisplay").Add<MatchDataDisplay>();
        scoreA = &scene.Object("TAScore").Add<TextLabel>();
        detail.TAScore = *scoreA;
        entry = &scene.Object("Entry").Add<MatchMenuItem>();
        notUpdated = &scene.Object("NotUpdated");
        center->NotUpdated = *notUpdated;
        indicator = &scene.Object("Indicator").Add<ImageElement>();
        // Given before the scene runs, so the centre finds green as the colour to return to.
        indicator->colour = kGreen;
        center->Indicator = *indicator;
    }};

    LiveScene() { backend->compId = "cup"; }  // set after creation: nothing loads by itself

    // Takes the user's way in: the tapped entry passes its match on, and the centre learns of it
    // from there. Showing the detail is a separate step, published by the test.
    void Select(const MatchStatsPtr& match) {
        entry->match = match;
        entry->OnTap(PointerEvent{});
    }
    // The "cup" must equal the compId set in the constructor, or the prepared answers would not
    // meet the requests.
    std::string Url(const std::string& id) const { return kBackend + "cup/matches/" + id; }
    // Counts requests that were started, so a held one counts before its answer arrives. The whole
    // address is compared, which leaves requests for other things out.
    std::size_t Requests(const std::string& id) const {
        const auto& urls = s.transport->StartedUrls();
        return static_cast<std::size_t>(std::count(urls.begin(), urls.end(), Url(id)));
    }
};

}  // namespace

TEST(MatchUpdateCenter, OnlyAMatchRunningWhenOpenedIsRefreshed) {
    struct Case {
        const char* status;
        bool fromHost;  // the single match the host asked for, rather than a tapped entry
        // How many refreshes are expected 31 seconds after the detail was shown.
        std::size_t requests;
    };
    // The lower-case "running" expects no request: the status is matched by its exact spelling.
    // The two cases from the host show that the status decides there as well.
    for (const Case& c :
         {Case{"Finished", false, 0}, Case{"Not started", false, 0}, Case{"running", false, 0},
          Case{"Finished", true, 0}, Case{"Running", false, 1}, Case{"Running", true, 1}}) {
        SCOPED_TRACE(std::string(c.status) + (c.fromHost ? " from the host" : " tapped"));
        LiveScene live;
        live.s.transport->Respond(live.Url("m1"), 200, DetailsJson("m1", "Running", "9"));
        auto match = MakeMatch("m1", c.status);
        if (c.fromHost) {
            // Stands in for the backend client finishing the load of the host's match, without any
            // tap.
            live.backend->MatchDetailsLoaded.Invoke(match);
        } else {
            live.Select(match);
        }
        live.s.Publish(AppStates::LoadingScreen);
        live.s.Publish(AppStates::MatchStats);
        // One second past the first wait of 30 and far short of a second, so the count can be 0 or
        // 1 but not 2.
        live.s.StepSeconds(31);
        EXPECT_EQ(live.Requests("m1"), c.requests);
    }
}

TEST(MatchUpdateCenter, RefreshesThirtySecondsAfterTheDetailOpensThenAfterEachResponse) {
    LiveScene live;
    auto& t = *live.s.transport;
    live.Select(MakeMatch("m1", "Running"));
    live.s.Publish(AppStates::LoadingScreen);
    live.s.StepSeconds(5);  // the photos download meanwhile
    live.s.Publish(AppStates::MatchStats);

    // The 5 seconds on the loading screen must not count. Had the wait begun with the selection,
    // the request would have gone out 25 seconds into this step.
    live.s.StepSeconds(29.8);
    EXPECT_EQ(live.Requests("m1"), 0u);
    // Holding the answer separates the start of the request from its arrival, so the test can tell
    // from which of the two the next wait runs.
    t.Hold(live.Url("m1"));
    live.s.StepSeconds(0.4);
    ASSERT_EQ(live.Requests("m1"), 1u);

    // The response takes 10 seconds; the next wait starts when it arrives.
    live.s.StepSeconds(10);
    // The answer is set while the request is already held; it is the one delivered on release.
    t.Respond(live.Url("m1"), 200, DetailsJson("m1", "Running", "12"));
    t.Release(live.Url("m1"));
    live.s.StepSeconds(0.1);
    EXPECT_EQ(live.scoreA->text, "12");
    ASSERT_TRUE(DataLocator::GetSelectedMatchData());
    EXPECT_EQ(DataLocator::GetSelectedMatchData()->team_a.score, "12");

    // A match that finished meanwhile is still refreshed while its detail is shown.
    t.Respond(live.Url("m1"), 200, DetailsJson("m1", "Finished", "13"));
    // The answer came up to 0.1 seconds ago, so this ends at about 29.7 seconds and the next 0.6
    // cross the 30. Counted from the request, the second refresh would have been due 10 seconds
    // earlier.
    live.s.StepSeconds(29.6);
    EXPECT_EQ(live.Requests("m1"), 1u);
    live.s.StepSeconds(0.6);
    EXPECT_EQ(live.Requests("m1"), 2u);
    live.s.StepSeconds(0.1);
    EXPECT_EQ(live.scoreA->text, "13");
    // The record just delivered says Finished, and still a third refresh follows.
    live.s.StepSeconds(30);
    EXPECT_EQ(live.Requests("m1"), 3u);
}

TEST(MatchUpdateCenter, GoingBackStopsTheTimerAndReopeningWaitsAFreshThirtySeconds) {
    LiveScene live;
    live.s.transport->Respond(live.Url("m1"), 200, DetailsJson("m1", "Running", "12"));
    auto match = MakeMatch("m1", "Running");
    live.Select(match);
    live.s.Publish(AppStates::MatchStats);
    live.s.StepSeconds(20);
    live.s.Publish(AppStates::MatchListing);
    // The first wait had 10 seconds left when the user went back; a timer still running would have
    // fired in this time.
    live.s.StepSeconds(60);
    EXPECT_EQ(live.Requests("m1"), 0u);

    live.Select(match);
    live.s.Publish(AppStates::LoadingScreen);
    live.s.Publish(AppStates::MatchStats);
    // If the 20 seconds from before were remembered, the request would go out after 10 seconds and
    // the check below would fail.
    live.s.StepSeconds(29.8);
    EXPECT_EQ(live.Requests("m1"), 0u);
    live.s.StepSeconds(0.4);
    EXPECT_EQ(live.Requests("m1"), 1u);
}

TEST(MatchUpdateCenter, AResponseArrivingAfterLeavingUpdatesTheDisplaysButStartsNoTimer) {
    LiveScene live;
    auto& t = *live.s.transport;
    // Held so that the user can leave while the request is on its way.
    t.Hold(live.Url("m1"));
    live.Select(MakeMatch("m1", "Running"));
    live.s.Publish(AppStates::MatchStats);
    live.s.StepSeconds(30.2);
    ASSERT_EQ(live.Requests("m1"), 1u);

    live.s.Publish(AppStates::LoadingScreen);  // the user picked another match meanwhile
    t.Respond(live.Url("m1"), 200, DetailsJson("m1", "Running", "17"));
    t.Release(live.Url("m1"));
    live.s.StepSeconds(0.1);
    ASSERT_TRUE(DataLocator::GetSelectedMatchData());
    EXPECT_EQ(DataLocator::GetSelectedMatchData()->team_a.score, "17");
    EXPECT_EQ(live.scoreA->text, "17");
    // The centre must point at the very record the locator stored, not at the match selected at
    // first.
    EXPECT_EQ(live.center->TobeUpdated, DataLocator::GetSelectedMatchData());

    // Long enough for three waits, so a timer started by the late answer would show.
    live.s.StepSeconds(90);
    EXPECT_EQ(live.Requests("m1"), 1u);
}

TEST(MatchUpdateCenter, APausedTimeScaleDoesNotDelayTheRefresh) {
    LiveScene live;
    live.s.transport->Respond(live.Url("m1"), 200, DetailsJson("m1", "Running", "12"));
    // With a time scale of 0 the scaled clock stands still, so the wait has to run on unscaled
    // time. The last check proves that the clock really stood still.
    live.s.engine.SetTimeScale(0);
    live.Select(MakeMatch("m1", "Running"));
    live.s.Publish(AppStates::MatchStats);
    live.s.StepSeconds(30.2);
    EXPECT_EQ(live.Requests("m1"), 1u);
    EXPECT_EQ(live.s.engine.Time().scaledTime, 0);
}

// A refresh that cannot reach the backend leaves the detail as it was and says so; the next
// one follows after the usual wait, and its record puts everything back.
TEST(MatchUpdateCenter, ARefreshWithoutAConnectionKeepsTheDetailAndTriesAgain) {
    LiveScene live;
    auto& t = *live.s.transport;
    t.FailConnection(live.Url("m1"), "connection refused");
    // Counts the client's general event for a lost connection. A failed live refresh must not
    // raise it, so the count has to stay 0.
    int noConnection = 0;
    live.backend->NoInternetCOnnection.Add([&] { ++noConnection; });
    live.Select(MakeMatch("m1", "Running"));
    live.s.Publish(AppStates::MatchStats);
    EXPECT_FALSE(live.notUpdated->ActiveSelf());
    live.s.StepSeconds(30.2);
    ASSERT_EQ(live.Requests("m1"), 1u);
    // The failure publishes no state of its own, so the user stays on the detail.
    EXPECT_EQ(live.s.States(), (std::vector<AppStates>{AppStates::MatchStats}));
    EXPECT_TRUE(live.notUpdated->ActiveSelf());
    EXPECT_EQ(live.indicator->colour, (Colour{1, 0, 0, 1}));
    EXPECT_EQ(noConnection, 0);
    EXPECT_TRUE(Log::Contains("live refresh failed: connection refused"));

    // Still no connection 30 seconds later; then the backend is back.
    live.s.StepSeconds(29.6);
    EXPECT_EQ(live.Requests("m1"), 1u);
    live.s.StepSeconds(0.6);
    EXPECT_EQ(live.Requests("m1"), 2u);
    EXPECT_TRUE(live.notUpdated->ActiveSelf());
    // Replaces the failure set up for the same address, so the third request succeeds.
    t.Respond(live.Url("m1"), 200, DetailsJson("m1", "Running", "12"));
    live.s.StepSeconds(30.2);
    EXPECT_EQ(live.Requests("m1"), 3u);
    EXPECT_EQ(live.scoreA->text, "12");
    // One good refresh undoes both signs of the failure, the line and the red indicator.
    EXPECT_FALSE(live.notUpdated->ActiveSelf());
    EXPECT_EQ(live.indicator->colour, LiveScene::kGreen);
    live.s.StepSeconds(30.2);
    EXPECT_EQ(live.Requests("m1"), 4u) << "the refresh goes on as before";
}

// Leaving the detail while its refresh fails: the line goes with it and nothing is tried again.
TEST(MatchUpdateCenter, ARefreshFailingAfterLeavingTheDetailIsDropped) {
    struct Case {
        const char* name;
        // Whether the user leaves while the request is still held or after its failure was shown;
        // both must end in the same way.
        bool leaveBeforeTheAnswer;
    };
    for (const Case& c : {Case{"left after the failure", false}, Case{"left before it", true}}) {
        SCOPED_TRACE(c.name);
        LiveScene live;
        auto& t = *live.s.transport;
        t.FailConnection(live.Url("m1"), "connection refused");
        // The failure too is kept back until the release.
        t.Hold(live.Url("m1"));
        live.Select(MakeMatch("m1", "Running"));
        live.s.Publish(AppStates::MatchStats);
        live.s.StepSeconds(30.2);
        ASSERT_EQ(live.Requests("m1"), 1u);
        if (c.leaveBeforeTheAnswer) {
            live.s.Publish(AppStates::MatchListing);
        }
        t.Release(live.Url("m1"));
        live.s.StepSeconds(0.1);
        if (!c.leaveBeforeTheAnswer) {
            // Proves that the line was shown first; otherwise finding it hidden below would say
            // nothing about leaving.
            EXPECT_TRUE(live.notUpdated->ActiveSelf());
            live.s.Publish(AppStates::MatchListing);
        }
        EXPECT_FALSE(live.notUpdated->ActiveSelf());
        EXPECT_EQ(live.indicator->colour, LiveScene::kGreen);
        live.s.StepSeconds(90);
        EXPECT_EQ(live.Requests("m1"), 1u);
    }
}

// The backend answered, with nothing the detail can use: the refresh is lost and the cycle ends.
TEST(MatchUpdateCenter, AnUnusableRefreshEndsTheCycleUntilTheDetailIsShownAgain) {
    struct Case {
        const char* name;
        // A std::string because the second case builds a body one byte over the limit.
        std::string body;
        const char* logged;
    };
    const Case cases[] = {
        {"an unreadable body", "<html>busy</html>", "live refresh response could not be read"},
        {"a body over the limit", std::string(HttpClient::kMaxBodyBytes + 1, ' '),
         "live refresh answer was refused: response body larger than"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The log is shared between cases and tests, and an old line could satisfy Contains.
        Log::Clear();
        LiveScene live;
        auto& t = *live.s.transport;
        t.Respond(live.Url("m1"), 200, c.body);
        live.Select(MakeMatch("m1", "Running"));
        live.s.Publish(AppStates::MatchStats);
        live.s.StepSeconds(30.2);
        EXPECT_EQ(live.Requests("m1"), 1u);
        EXPECT_EQ(live.s.States(), (std::vector<AppStates>{AppStates::MatchStats}));
        EXPECT_FALSE(live.notUpdated->ActiveSelf()) << "the backend was reached";
        EXPECT_TRUE(Log::Contains(c.logged));
        // Time for two more waits: unlike a failed connection, an unusable answer is not tried
        // again.
        live.s.StepSeconds(60);
        EXPECT_EQ(live.Requests("m1"), 1u);

        // Showing the detail again starts a new cycle.
        t.Respond(live.Url("m1"), 200, DetailsJson("m1", "Running", "12"));
        // Publishing the same state again is enough to start a new wait; the detail need not be
        // left first.
        live.s.Publish(AppStates::MatchStats);
        live.s.StepSeconds(30.2);
        EXPECT_EQ(live.Requests("m1"), 2u);
    }
}

TEST(DataLocator, KeepsTheLatestListAndBroadcastsEachArrival) {
    LiveScene live;
    auto* locator = live.s.engine.FindFirst<DataLocator>();
    int broadcasts = 0;
    KLOStatsData::MatchList seen;
    // Reads the list through the locator during the broadcast, which shows that a list is stored
    // before its listeners run. A refreshed match is handled the other way round, as the next test
    // shows.
    locator->BroadcastMatchListData.Add([&] {
        ++broadcasts;
        seen = DataLocator::GetMatchListData();
    });
    auto first = ListOf({MakeMatch("m1", "Running")});
    auto second = ListOf({MakeMatch("m2", "Finished"), MakeMatch("m3", "Running")});
    // The backend client hands each completed list to the locator through its callback slot.
    live.backend->MatchesListRecieved.Invoke(first);
    EXPECT_EQ(seen, first);
    live.backend->MatchesListRecieved.Invoke(second);
    EXPECT_EQ(broadcasts, 2);
    EXPECT_EQ(seen, second);
    EXPECT_EQ(DataLocator::GetMatchListData(), second);  // the same array, not a copy
}

TEST(DataLocator, ARefreshedMatchIsStoredAfterItsListenersRan) {
    LiveScene live;
    auto* locator = live.s.engine.FindFirst<DataLocator>();
    // Both records have the same id and status, so the comparisons below can tell them apart by
    // identity alone.
    auto earlier = MakeMatch("m1", "Running");
    auto later = MakeMatch("m1", "Running");
    // Sent before the listener is added, so that the locator already holds a record when the
    // second one arrives.
    live.backend->MatchDataUpdated.Invoke(earlier);
    MatchStatsPtr storedDuringBroadcast;
    MatchStatsPtr broadcast;
    locator->BroadcastMatchData.Add([&](const MatchStatsPtr& m) {
        broadcast = m;
        storedDuringBroadcast = DataLocator::GetSelectedMatchData();
    });
    live.backend->MatchDataUpdated.Invoke(later);
    EXPECT_EQ(broadcast, later);
    // During the broadcast the locator still gives the previous record, so a listener has to use
    // its argument to see the new one, and can compare it with the old.
    EXPECT_EQ(storedDuringBroadcast, earlier);
    EXPECT_EQ(DataLocator::GetSelectedMatchData(), later);
}
