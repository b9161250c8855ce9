// The statistics scene's loading, end to end: the real scene data, the backend client and the
// loading, back and message screens, against the sample backend over HTTP on 127.0.0.1 or a
// scripted transport, in virtual time.
#include <gtest/gtest.h>

#include "support/Touching.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "SampleBackend.h"
#include "host/DesktopSystem.h"
#include "matchdata/BackendModule.h"
#include "matchdata/DataLocator.h"
#include "platform/engine/Log.h"
#include "platform/net/MemoryTransport.h"
#include "platform/ui/Ui.h"
#include "shell/AppStatesPublisher.h"
#include "shell/DatatAcrossScenes.h"
#include "shell/LoadingScreenManager.h"
#include "support/StatsScreen.h"

using KLOAppStates::AppStates;

namespace {

// A path that leads nowhere counts as inactive. EXPECT_FALSE on this therefore also passes for a
// path that does not exist, so a path must match the scene data letter for letter, odd spellings
// included.
bool Active(Engine& engine, const char* path) {
    SceneObject* o = engine.FindPath(path);
    return o && o->ActiveInHierarchy();
}

std::string Text(Engine& engine, const char* path) {
    SceneObject* o = engine.FindPath(path);
    auto* label = o ? o->Get<TextLabel>() : nullptr;
    return label ? label->text : "<none>";
}

// Without a publisher this gives None, the same value a finished or failed load leaves behind.
// None alone therefore proves little, and the tests that expect it also check which message panel
// is active.
AppStates State(Engine& engine) {
    auto* publisher = engine.FindFirst<AppStatesPublisher>();
    return publisher ? publisher->currentState : AppStates::None;
}

// Builds the listing answer from (id, status) pairs, all under one fixed date. Ids and statuses go
// into the JSON unescaped, so they must not contain quotes or backslashes.
std::string Listing(const std::vector<std::pair<std::string, std::string>>& matches) {
    std::string list;
    for (auto& [id, status] : matches) {
        // The comma goes before every entry but the first, since JSON allows none after the last.
        if (!list.empty()) {
            list += ",";
        }
        list += R"({"match_id":")" + id + R"(","match_status":")" + status + R"("})";
    }
    return R"({"status":200,"message":"ok","result":[{"date":"2026-12-23","matches":[)" + list +
           "]}]}";
}

// Builds one match's details answer. Both teams carry just a name, and only the id and status vary
// between calls.
std::string Details(const std::string& id, const std::string& status) {
    return R"({"status":200,"message":"ok","result":{"match_id":")" + id + R"(","match_status":")" +
           status +
           R"(","match_date":"23/12/2026 18:30:00","team_a":{"team_name":"A"},"team_b":{"team_name":"B"}}})";
}

// The trailing slash belongs to the base, because competition and path are appended to it
// directly.
const std::string kBase = "http://backend.test/";

}  // namespace

TEST(StatsLoad, ThreeMatchesCountUpToTheCompleteListInOrder) {
    StatsScreen run(StatsSetup::Scripted());
    auto& t = *run.transport;
    // The scripted URL must equal the requested one exactly, including the local date in the
    // query.
    t.Respond(kBase + "cup/matches?date=" + TodayLocal(), 200,
              Listing({{"m1", "Running"}, {"m2", "Finished"}, {"m3", "Not started"}}));
    // All details say "Finished" while the listing gave three different statuses, so the status
    // read back at the end shows which answer an entry came from.
    for (auto id : {"m1", "m2", "m3"}) {
        t.Respond(kBase + "cup/matches/" + id, 200, Details(id, "Finished"));
    }
    run.Launch({{"CompId", "cup"}, {"BaseUrl", kBase}});
    run.system.StepFrames(30);

    // One listing, then one request per match in listing order. The list is compared whole, so an
    // extra, missing or reordered request fails the test.
    EXPECT_EQ(t.StartedUrls(),
              (std::vector<std::string>{kBase + "cup/matches?date=" + TodayLocal(),
                                        kBase + "cup/matches/m1", kBase + "cup/matches/m2",
                                        kBase + "cup/matches/m3"}));
    // The details count up, then the list's flags (none scripted here: each fails and counts).
    EXPECT_EQ(run.progress, (std::vector<std::string>{
                                "Loading matches:33", "Loading matches:66", "Loading matches:100",
                                "preparing match list:16", "preparing match list:33",
                                "preparing match list:50", "preparing match list:66",
                                "preparing match list:83", "preparing match list:100"}));
    // The published list keeps the listing's order, so index 2 is m3, listed as "Not started" and
    // finished only according to its details.
    auto list = DataLocator::GetMatchListData();
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 3u);
    EXPECT_EQ((*list)[2]->match_status, "Finished");  // details replaced the listing's entries
    EXPECT_TRUE((*list)[0]->cvtdate.IsSet());
    EXPECT_TRUE(Log::Contains("competition Id is : cup"));
    EXPECT_TRUE(Log::Contains("Match Listing url:" + kBase + "cup/matches?date="));
}

// With 53 of 100 matches loaded, 53 / 100 as a float is slightly below 0.53, and times 100 it
// gives about 52.999996, which is cut to 52. The same happens at 59, which shows 58. Exact
// arithmetic or rounding to nearest would show 53 and 59, so a change to the calculation shows up
// here.
TEST(StatsLoad, ProgressIsRoundedDownInSinglePrecision) {
    std::vector<std::pair<std::string, std::string>> matches;
    for (int i = 1; i <= 100; ++i) {
        matches.emplace_back("m" + std::to_string(i), "Finished");
    }
    StatsScreen run(StatsSetup::Scripted());
    run.transport->Respond(kBase + "big/matches?date=" + TodayLocal(), 200, Listing(matches));
    for (auto& [id, status] : matches) {
        run.transport->Respond(kBase + "big/matches/" + id, 200, Details(id, status));
    }
    // Holding the next match's details shows the progress after the one before it.
    run.transport->Hold(kBase + "big/matches/m54");
    run.transport->Hold(kBase + "big/matches/m60");
    run.Launch({{"CompId", "big"}, {"BaseUrl", kBase}});
    // Enough frames for the listing and the first 53 details. The chain then waits on m54 however
    // many more frames run, so the exact number does not matter.
    run.system.StepFrames(80);
    EXPECT_EQ(Text(run.engine(), "Canvas/LoadingScreen/ProgressText"), "52");
    run.transport->Release(kBase + "big/matches/m54");
    // m54 to m59 now load one after another, and the chain stops again at the held m60 with 59
    // matches done.
    run.system.StepFrames(20);
    EXPECT_EQ(Text(run.engine(), "Canvas/LoadingScreen/ProgressText"), "58");
    run.transport->Release(kBase + "big/matches/m60");
    run.system.StepFrames(60);
    EXPECT_EQ(Text(run.engine(), "Canvas/LoadingScreen/ProgressText"), "100");
}

// Matches that have not started have nothing to load: the client asks for no details at all, hence
// the single started URL, and goes straight from the listing to the message.
TEST(StatsLoad, ADayWithoutRunningOrFinishedMatchesShowsTheNoMatchesMessage) {
    StatsScreen run(StatsSetup::Scripted());
    run.transport->Respond(kBase + "cup/matches?date=" + TodayLocal(), 200,
                           Listing({{"m1", "Not started"}, {"m2", "Not started"}}));
    run.Launch({{"CompId", "cup"}, {"BaseUrl", kBase}});
    run.system.StepFrames(10);
    EXPECT_EQ(run.transport->StartedUrls().size(), 1u);
    EXPECT_EQ(State(run.engine()), AppStates::None);
    EXPECT_TRUE(Active(run.engine(), "Canvas/DataMenues/NoMatchesToDesplay"));
    EXPECT_FALSE(Active(run.engine(), "Canvas/LoadingScreen"));
}

// A 404 still brings an answer, so it is not treated as a lost connection. The body is read as
// usual, and its empty result leads to the same message as a day without matches.
TEST(StatsLoad, AnErrorStatusIsReadAsAResponse) {
    StatsScreen run(StatsSetup::Scripted());
    run.transport->Respond(kBase + "cup/matches?date=" + TodayLocal(), 404,
                           R"({"status":404,"message":"not found","result":[]})");
    run.Launch({{"CompId", "cup"}, {"BaseUrl", kBase}});
    run.system.StepFrames(10);
    EXPECT_TRUE(Active(run.engine(), "Canvas/DataMenues/NoMatchesToDesplay"));
    EXPECT_FALSE(Active(run.engine(), "Canvas/NoIntrnetMaessage"));
}

// The chain is all or nothing. The details of a arrive, b fails, and neither a partial list nor
// the lists' panel appears.
TEST(StatsLoad, AConnectionErrorInTheChainStopsItAndShowsNoConnection) {
    StatsScreen run(StatsSetup::Scripted());
    auto& t = *run.transport;
    t.Respond(kBase + "cup/matches?date=" + TodayLocal(), 200,
              Listing({{"a", "Running"},
                       {"b", "Running"},
                       {"c", "Running"},
                       {"d", "Running"},
                       {"e", "Running"}}));
    t.Respond(kBase + "cup/matches/a", 200, Details("a", "Running"));
    t.FailConnection(kBase + "cup/matches/b", "refused");
    // c would succeed if it were asked for, so its absence from the started URLs comes from the
    // chain stopping.
    t.Respond(kBase + "cup/matches/c", 200, Details("c", "Running"));
    // The list outlives a single run. One left by an earlier test would make the last check below
    // fail, although this load published nothing.
    DataLocator::matchesList.reset();
    run.Launch({{"CompId", "cup"}, {"BaseUrl", kBase}});
    run.system.StepFrames(20);
    EXPECT_EQ(t.StartedUrls().size(), 3u);  // the listing, a and b; never c, d or e
    EXPECT_EQ(State(run.engine()), AppStates::None);
    EXPECT_TRUE(Active(run.engine(), "Canvas/NoIntrnetMaessage"));
    EXPECT_FALSE(Active(run.engine(), "Canvas/DataMenues"));
    EXPECT_FALSE(DataLocator::GetMatchListData());
}

// The backend answered the details of the second match with more than the client takes: the
// chain stops there with the error message, not the no-connection one.
TEST(StatsLoad, ARefusedDetailsAnswerStopsTheChainWithTheErrorMessage) {
    // The log is shared by the whole process, so an entry from an earlier test could otherwise
    // satisfy the search at the end.
    Log::Clear();
    StatsScreen run(StatsSetup::Scripted());
    auto& t = *run.transport;
    t.Respond(kBase + "cup/matches?date=" + TodayLocal(), 200,
              Listing({{"a", "Running"}, {"b", "Running"}, {"c", "Running"}}));
    t.Respond(kBase + "cup/matches/a", 200, Details("a", "Running"));
    // One byte over the client's limit and with status 200, so size alone is what gets this answer
    // refused.
    t.Respond(kBase + "cup/matches/b", 200, std::string(HttpClient::kMaxBodyBytes + 1, ' '));
    DataLocator::matchesList.reset();
    run.Launch({{"CompId", "cup"}, {"BaseUrl", kBase}});
    run.system.StepFrames(20);
    EXPECT_EQ(t.StartedUrls().size(), 3u);  // the listing, a and b; never c
    EXPECT_EQ(State(run.engine()), AppStates::None);
    EXPECT_TRUE(Active(run.engine(), "Canvas/DataMenues/ErrorMessage"));
    EXPECT_FALSE(Active(run.engine(), "Canvas/NoIntrnetMaessage"));
    EXPECT_FALSE(Active(run.engine(), "Canvas/LoadingScreen"));
    EXPECT_FALSE(DataLocator::GetMatchListData());
    EXPECT_TRUE(Log::Contains("the details answer was refused: response body larger than"));
}

TEST(StatsLoad, AFailedListingTurnsTheIndicatorRed) {
    StatsScreen run(StatsSetup::Scripted());
    // Nothing scripted: the listing cannot connect.
    run.Launch({{"CompId", "cup"}, {"BaseUrl", kBase}});
    run.system.StepFrames(10);
    auto* indicator = run.engine().FindPath("Canvas/Header/Indecator")->Get<ImageElement>();
    // Opaque red, given as red, green, blue and alpha from 0 to 1.
    EXPECT_EQ(indicator->colour, (Colour{1, 0, 0, 1}));
    EXPECT_TRUE(Active(run.engine(), "Canvas/NoIntrnetMaessage"));
    EXPECT_EQ(State(run.engine()), AppStates::None);
}

// A base URL that cannot be fetched fails the listing before any transfer, yet like any failed
// request in a later frame than the start: the loading screen the start published gives way to
// the no-connection message, with the iOS back-to-host control usable on top of it.
TEST(StatsLoad, ABaseUrlThatCannotBeFetchedEndsTheLoadingScreenTwoFramesLater) {
    // Three kinds of unusable base, each on both platforms: an empty one, a scheme other than
    // HTTP, and one with a space in it.
    for (const char* base : {"", "ftp://x/", "http://backend.test/a b/"}) {
        for (const RunPlatform platform : {RunPlatform::Android, RunPlatform::IOS}) {
            const bool ios = platform == RunPlatform::IOS;
            SCOPED_TRACE(std::string("\"") + base + "\" on " + (ios ? "iOS" : "Android"));
            // Each of the six runs must log its own failure. Without clearing, the first run's
            // entry would satisfy the log check in the other five.
            Log::Clear();
            auto transport = std::make_shared<MemoryTransport>();
            DesktopSystem system(true, transport);
            Engine& engine = system.engine;
            engine.SetPlatform(platform);
            // Android gets its parameters from the launch extras, which have to be in place before
            // Launch. The iOS host sends them as messages after the launch instead.
            if (!ios) {
                system.host.extras = {
                    {"SceneName", "MatchStats"}, {"CompId", "cup"}, {"BaseUrl", base}};
            }
            system.Launch("Launcher");
            if (ios) {
                // One frame lets the launcher scene come up, so that the messages find their
                // SceneNavigator.
                system.Step();
                // The base URL and the competition go first, because the third message opens the
                // scene that loads with them.
                engine.SendMessage("SceneNavigator", "SetBaseUrl", base);
                engine.SendMessage("SceneNavigator", "SetCompId", "cup");
                engine.SendMessage("SceneNavigator", "LuanchSceneWithName", "MatchStats");
            }
            // The frame in which the backend client started the load.
            ASSERT_TRUE(
                system.StepUntil([&] { return engine.FindFirst<BackendModule>() != nullptr; }, 20));
            EXPECT_EQ(State(engine), AppStates::LoadingScreen);
            // The loading screen was published in the frame just checked. The failure takes effect
            // within the next two frames, not in the same one, so the start cannot overwrite it.
            system.StepFrames(2);
            EXPECT_EQ(State(engine), AppStates::None);
            EXPECT_FALSE(Active(engine, "Canvas/LoadingScreen"));
            EXPECT_TRUE(Active(engine, "Canvas/NoIntrnetMaessage"));
            EXPECT_TRUE(Log::Contains("listing request failed: ")) << "the log says why";
            // The URL was turned down before the transport saw it, so no transfer was even
            // started.
            EXPECT_TRUE(transport->StartedUrls().empty());
            // A second's worth of further frames would expose a late update that brings the
            // loading screen back.
            system.StepFrames(60);
            EXPECT_FALSE(Active(engine, "Canvas/LoadingScreen")) << "and it stays so";
            if (ios) {
                // The tap goes through the input system at the control's place on screen, so a
                // panel still lying over the control would keep it from working.
                ASSERT_TRUE(TapOn(system.input, *engine.FindPath("Canvas/BackControls/IOSBAck")));
                system.StepFrames(2);
                EXPECT_TRUE(engine.Unloaded()) << "the user can go back to the host";
            } else {
                EXPECT_FALSE(Active(engine, "Canvas/BackControls/IOSBAck"));
            }
        }
    }
}

// The transfer itself succeeds with status 200, but the body is not JSON. This gives the error
// message, as opposed to the no-connection one for a failed transfer.
TEST(StatsLoad, AnUnreadableListingEndsTheLoadWithTheErrorMessage) {
    StatsScreen run(StatsSetup::Scripted());
    run.transport->Respond(kBase + "cup/matches?date=" + TodayLocal(), 200, "<html>oops");
    run.Launch({{"CompId", "cup"}, {"BaseUrl", kBase}});
    run.system.StepFrames(10);
    EXPECT_EQ(State(run.engine()), AppStates::None);
    EXPECT_FALSE(Active(run.engine(), "Canvas/LoadingScreen"));
    EXPECT_TRUE(Active(run.engine(), "Canvas/DataMenues/ErrorMessage"));
}

TEST(StatsLoad, SingleMatchModeOnAndroid) {
    struct Case {
        const char* status;
        bool notStartedShown;
        bool loaded;
    };
    for (const Case& c : {Case{"Not started", true, false}, Case{"Running", false, true}}) {
        SCOPED_TRACE(c.status);
        StatsScreen run(StatsSetup::Scripted());
        // The match id is one path segment, whatever it holds.
        run.transport->Respond(kBase + "cup/matches/m%207%2Fx", 200, Details("m 7/x", c.status));
        run.Launch({{"CompId", "cup"}, {"MatchId", "m 7/x"}, {"BaseUrl", kBase}});
        bool loaded = false;
        // StepUntil serves as a hook that runs with the frames here, so its result is ignored. The
        // backend client does not exist until its scene has loaded, so the probe is attached as
        // soon as the client is found, before the details arrive.
        run.system.StepUntil(
            [&] {
                // The Has check keeps the probe from being added again in each later frame.
                if (auto* backend = run.engine().FindFirst<BackendModule>();
                    backend && !backend->MatchDetailsLoaded.Has(*backend, "probe")) {
                    backend->MatchDetailsLoaded.Add(
                        *backend, "probe",
                        [&](const KLOStatsData::MatchStatsPtr&) { loaded = true; });
                }
                // Never reports success, so the full ten frames run and the details have time to
                // arrive.
                return false;
            },
            10);
        // With a match id there is no listing request, just the one for the details.
        EXPECT_EQ(run.transport->StartedUrls(),
                  (std::vector<std::string>{kBase + "cup/matches/m%207%2Fx"}));
        EXPECT_EQ(Active(run.engine(), "Canvas/DataMenues/MatchNotStarted"), c.notStartedShown);
        // The loaded event is raised for a running match only. One that has not started shows its
        // message instead and raises nothing.
        EXPECT_EQ(loaded, c.loaded);
        EXPECT_TRUE(Log::Contains("Match Id is : m 7/x"));
    }
}

// The presence of the MatchId extra selects the mode, not its content. The empty id leaves the URL
// ending after "matches/", without the listing's date query.
TEST(StatsLoad, AnEmptyMatchIdExtraStillSelectsSingleMatchMode) {
    StatsScreen run(StatsSetup::Scripted());
    run.Launch({{"CompId", "cup"}, {"MatchId", ""}, {"BaseUrl", kBase}});
    run.system.StepFrames(5);
    EXPECT_EQ(run.transport->StartedUrls(), (std::vector<std::string>{kBase + "cup/matches/"}));
}

TEST(StatsLoad, WithoutACompetitionIdNothingIsRequested) {
    StatsScreen run(StatsSetup::Scripted());
    run.Launch({{"BaseUrl", kBase}});
    run.system.StepFrames(5);
    EXPECT_TRUE(run.transport->StartedUrls().empty());
    // The spaces at both ends are part of the logged text.
    EXPECT_TRUE(Log::Contains(" No competition Id Recived "));
    EXPECT_EQ(Text(run.engine(), "Canvas/Logtext"), "");  // a phone: the log only
    EXPECT_TRUE(Active(run.engine(), "Canvas/NoIntrnetMaessage"));
    // The base URL is taken over even though the missing competition ends the load.
    EXPECT_EQ(run.engine().FindFirst<BackendModule>()->BaseUrl, kBase);
}

TEST(StatsLoad, TheDiagnosticLinesShowOnScreenOnlyInTheEditor) {
    struct Case {
        const char* name;
        RunPlatform platform;
        std::map<std::string, std::string> extras;  // Android's launch intent
        const char* line;
        const char* onScreen;
    };
    const std::vector<Case> cases = {
        {"Android with a competition",
         RunPlatform::Android,
         {{"SceneName", "MatchStats"}, {"CompId", "cup"}, {"BaseUrl", kBase}},
         "competition Id is : cup",
         ""},
        {"Android without one",
         RunPlatform::Android,
         {{"SceneName", "MatchStats"}, {"BaseUrl", kBase}},
         " No competition Id Recived ",
         ""},
        {"iOS without one", RunPlatform::IOS, {}, " No competition Id Recived ", ""},
        {"the editor without one",
         RunPlatform::Editor,
         {},
         " No competition Id Recived ",
         " No competition Id Recived \n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto transport = std::make_shared<MemoryTransport>();
        DesktopSystem system(true, transport);
        system.engine.SetPlatform(c.platform);
        system.host.extras = c.extras;
        system.Launch("Launcher");
        system.Step();
        // On Android the launch extras name the scene. The other platforms wait in the launcher
        // until a message opens it.
        if (c.platform != RunPlatform::Android) {
            system.engine.SendMessage("SceneNavigator", "LuanchSceneWithName", "MatchStats");
            // The scene has to be up before the next message, whose receiver, BackendModule, lives
            // in it.
            system.StepFrames(2);
            // Outside iOS the host starts the load itself.
            if (c.platform == RunPlatform::Editor) {
                system.engine.SendMessage("BackendModule", "IOSNativesStartPoint", "");
            }
        }
        system.StepFrames(5);
        // Makes sure the label read below belongs to the statistics scene.
        ASSERT_EQ(system.engine.CurrentSceneName(), "StatsScene");
        EXPECT_TRUE(Log::Contains(c.line));
        // On screen the editor's line ends in a line break, which the log search does not need.
        EXPECT_EQ(Text(system.engine, "Canvas/Logtext"), c.onScreen);
    }
}

TEST(StatsLoad, DeactivatingTheClientAbandonsTheLoad) {
    StatsScreen run(StatsSetup::Scripted());
    const std::string listing = kBase + "cup/matches?date=" + TodayLocal();
    run.transport->Respond(listing, 200, Listing({{"m1", "Running"}}));
    // Keeps the listing in flight, so that the client is deactivated in the middle of a request.
    run.transport->Hold(listing);
    run.Launch({{"CompId", "cup"}, {"BaseUrl", kBase}});
    run.system.StepFrames(5);
    run.engine().FindPath("BackendModule")->SetActive(false);
    // The held answer is let go only after the deactivation, to show that it no longer sets off a
    // details request.
    run.transport->ReleaseAll();
    run.system.StepFrames(10);
    EXPECT_EQ(run.transport->StartedUrls().size(), 1u);  // no details were requested
    EXPECT_EQ(run.transport->CancelledUrls(), (std::vector<std::string>{listing}));
    // Abandoning a load publishes no state, neither a result nor an error, so the loading screen's
    // state remains.
    EXPECT_EQ(State(run.engine()), AppStates::LoadingScreen);
}

TEST(StatsLoad, IosStartsFromTheHostsMessagesAndRelaunchesInTheSameProcess) {
    StatsScreen run(StatsSetup::Scripted(RunPlatform::IOS));
    MemoryTransport* transport = run.transport.get();
    DesktopSystem& system = run.system;
    const std::string listing = kBase + "ios/matches?date=" + TodayLocal();
    transport->Respond(listing, 200, Listing({{"m1", "Finished"}}));
    transport->Respond(kBase + "ios/matches/m1", 200, Details("m1", "Finished"));
    for (int launch = 1; launch <= 2; ++launch) {
        SCOPED_TRACE(launch);
        run.LaunchOnIos("ios", kBase);
        Engine& engine = system.engine;
        system.StepFrames(20);
        EXPECT_EQ(engine.CurrentSceneName(), "StatsScene");
        // The transport is shared by both launches and its record keeps growing: a listing and one
        // details request make 2 after the first launch and 4 after the second. The relaunch
        // therefore loads everything anew.
        EXPECT_EQ(transport->StartedUrls().size(), 2u * launch);
        auto* backend = BackendModule::Instance();
        ASSERT_NE(backend, nullptr);
        EXPECT_EQ(backend->compId, "ios");
        // The iOS back control hands control back to the host, once the loading screen over
        // it has gone.
        ASSERT_TRUE(Active(engine, "Canvas/BackControls/IOSBAck"));
        system.StepFrames(60);
        ASSERT_TRUE(TapOn(system.input, *engine.FindPath("Canvas/BackControls/IOSBAck")));
        system.StepFrames(2);
        EXPECT_TRUE(engine.Unloaded());
        // The competition id is static and would survive into the next launch in the same process,
        // so leaving for the host has to clear it.
        EXPECT_EQ(DatatAcrossScenes::CompID, "");
    }
}

// Against the real sample backend: one listing request, then one details request per match of
// the demo day in listing order.
TEST(StatsLoad, TheDemoDayLoadsOverHttp) {
    StatsScreen screen;
    ASSERT_TRUE(screen.started) << screen.error;
    SampleBackend& backend = *screen.backend;
    DesktopSystem& system = screen.system;
    screen.Launch({{"CompId", "demo"}});
    // Real HTTP takes an unknown number of frames, so this steps until the list is published, with
    // 600 frames as the limit.
    ASSERT_TRUE(system.StepUntil([] { return DataLocator::GetMatchListData() != nullptr; }, 600));
    auto list = DataLocator::GetMatchListData();
    // The server writes its log on its own time, so the client having the list does not mean every
    // entry is there yet. One entry is for the listing and one for each match.
    ASSERT_TRUE(backend.WaitForAccessLog(1 + list->size(), std::chrono::seconds(5)));
    // The flags' downloads start once the list is in and may already show in the log.
    std::vector<std::string> log;
    for (const std::string& line : backend.AccessLog()) {
        // Finding the prefix at position 0 keeps the competition's own requests and drops the
        // flags' downloads, which would upset the count and the order.
        if (line.rfind("GET /demo/", 0) == 0) {
            log.push_back(line);
        }
    }
    ASSERT_EQ(log.size(), 1 + list->size());
    EXPECT_EQ(log[0], "GET /demo/matches?date=" + TodayLocal() + " 200");
    // Entry 0 is the listing, so match i is at i + 1.
    for (std::size_t i = 0; i < list->size(); ++i) {
        EXPECT_EQ(log[i + 1], "GET /demo/matches/" + (*list)[i]->match_id + " 200");
        EXPECT_GE((*list)[i]->team_a.players_statistics.size(), 13u);  // the details arrived
    }
}
