// The statistics screen against the live demo day, with the backend on the run's virtual
// clock: what the list shows depends on when the day is looked at.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <memory>

#include "SampleBackend.h"
#include "app/HostProgram.h"
#include "host/DesktopSystem.h"
#include "matchdata/DataLocator.h"
#include "platform/render/Material.h"
#include "shell/AppStatesPublisher.h"
#include "support/StatsScreen.h"

namespace {

// Every active label under `menu`, joined.
std::string ShownUnder(const nlohmann::json& dump, const std::string& menu) {
    std::string shown;
    for (const auto& o : dump["objects"]) {
        const std::string path = o["path"];
        if (path.rfind(menu + "/", 0) == 0 && o["active"] == true && o.contains("text")) {
            shown += o["text"].get<std::string>() + "|";
        }
    }
    return shown;
}

TEST(StatsLive, AMatchIsListedUnderWhatItIsWhenTheDayIsLookedAt) {
    // France - Germany is 45 minutes in when the day's clock starts and ends 90 s later, at
    // the demo's speed; Norway - Spain is 30 minutes in and runs on.
    struct Case {
        double launchAt;
        std::string finished, running;  // a team the menu shows, and one it does not
    };
    const Case cases[] = {{0, "Netherlands|", "France|"}, {95, "France|", "Norway|"}};
    for (const Case& c : cases) {
        SCOPED_TRACE("launched at " + std::to_string(c.launchAt));
        auto clock = std::make_shared<std::atomic<double>>(0.0);
        SampleBackend::Options options;
        options.liveSpeed = kDemoLiveSpeed;
        options.liveClock = [clock] { return clock->load(); };
        SampleBackend backend(options);
        ASSERT_TRUE(backend.Start());
        DesktopSystem system(true);
        const Registration publishClock =
            system.engine.AddFrameStartHook([&] { clock->store(system.virtualClock.Now()); });
        system.engine.SetPlatform(RunPlatform::Android);
        DataLocator::matchesList.reset();
        DataLocator::SelectedMatch.reset();

        system.StepSeconds(c.launchAt);
        system.host.extras = {
            {"SceneName", "MatchStats"}, {"CompId", "demo"}, {"BaseUrl", backend.BaseUrl()}};
        system.Launch("Launcher");
        ASSERT_TRUE(system.StepUntil([&] {
            auto* publisher = system.engine.FindFirst<AppStatesPublisher>();
            return publisher && publisher->currentState == KLOAppStates::AppStates::MatchListing;
        }));
        system.StepSeconds(1);
        const auto dump = nlohmann::json::parse(DumpScenes(system.engine));
        const std::string finished = ShownUnder(dump, "Canvas/DataMenues/FinishedMatches");
        const std::string running = ShownUnder(dump, "Canvas/DataMenues/RunningMatches");
        EXPECT_NE(finished.find(c.finished), std::string::npos) << finished;
        EXPECT_EQ(running.find(c.finished), std::string::npos) << running;
        EXPECT_NE(running.find(c.running), std::string::npos) << running;
        EXPECT_EQ(finished.find(c.running), std::string::npos) << finished;
    }
}

}  // namespace

namespace {

constexpr const char* kLive = "Canvas/DataMenues/RunningMatches";
constexpr const char* kDone = "Canvas/DataMenues/FinishedMatches";

// The live demo day on the run's virtual clock.
struct LiveDay {
    std::shared_ptr<std::atomic<double>> clock = std::make_shared<std::atomic<double>>(0.0);
    StatsScreen screen{StatsSetup::Serving(Options(clock))};
    Registration publishClock;

    static SampleBackend::Options Options(const std::shared_ptr<std::atomic<double>>& clock) {
        SampleBackend::Options options;
        options.liveSpeed = kDemoLiveSpeed;
        options.liveClock = [clock] { return clock->load(); };
        return options;
    }
    LiveDay() {
        publishClock = screen.engine().AddFrameStartHook(
            [this] { clock->store(screen.system.virtualClock.Now()); });
    }
    // Every entry of a list, page by page, each as "team A score-score status".
    std::vector<std::string> Entries(const std::string& list) {
        std::vector<std::string> out;
        const int pages = screen.Active(list + "/PageIndicator")
                              ? std::stoi(screen.Text(list + "/PageIndicator").substr(4))
                              : 1;
        for (int page = 0; page < pages; ++page) {
            for (int i = 0; i < 5; ++i) {
                const std::string entry = list + "/MatchMenuItem" + std::to_string(i);
                if (screen.Active(entry)) {
                    out.push_back(screen.Text(entry + "/TeamAname") + " " +
                                  screen.Text(entry + "/TeamAScore") + "-" +
                                  screen.Text(entry + "/TeamBScore") + " " +
                                  screen.Text(entry + "/Status"));
                }
            }
            if (page + 1 < pages) {
                screen.Tap(list + "/NextPage");
            }
        }
        for (int page = 1; page < pages; ++page) {
            screen.Tap(list + "/PreviousPage");
        }
        return out;
    }
};

bool Contains(const std::vector<std::string>& entries, const std::string& start) {
    return std::any_of(entries.begin(), entries.end(),
                       [&](const std::string& e) { return e.rfind(start, 0) == 0; });
}

}  // namespace

// The day's list stays on screen while the live matches end one after the other and the first
// upcoming one starts: each refresh moves them silently, and flags are fetched only for the
// match that had none.
TEST(StatsLive, TheListShownOverTheDaysEndFollowsEveryMatchWithinOneRefresh) {
    LiveDay day;
    ASSERT_TRUE(day.screen.started) << day.screen.error;
    day.screen.Launch({{"CompId", "demo"}});
    ASSERT_TRUE(day.screen.WaitForShown(KLOAppStates::AppStates::MatchListing));
    EXPECT_EQ(day.Entries(kLive).size(), 7u);
    const std::size_t flags = day.screen.CountStarting("GET /flags/");
    EXPECT_EQ(flags, 44u);

    // Never the loading screen again, nor any other state, while the list refreshes.
    bool loadingShown = false;
    bool leftTheList = false;
    const Registration watch = day.screen.engine().AddFrameStartHook([&] {
        loadingShown = loadingShown || day.screen.Active("Canvas/LoadingScreen");
        auto* publisher = day.screen.engine().FindFirst<AppStatesPublisher>();
        leftTheList = leftTheList || !publisher ||
                      publisher->currentState != KLOAppStates::AppStates::MatchListing;
    });

    // France - Germany ends at 90 s: by one refresh later it is listed as finished, with the
    // final score the backend gives.
    day.screen.system.StepSeconds(90 - day.clock->load() + 31);
    auto live = day.Entries(kLive);
    auto done = day.Entries(kDone);
    EXPECT_FALSE(Contains(live, "France")) << ::testing::PrintToString(live);
    ASSERT_TRUE(Contains(done, "France")) << ::testing::PrintToString(done);
    EXPECT_TRUE(Contains(live, "Brazil")) << ::testing::PrintToString(live);

    // Every live match ends by 360 s: one refresh later all eleven are finished, in the
    // backend's order, and the list has pages for them.
    day.screen.system.StepSeconds(360 - day.clock->load() + 31);
    live = day.Entries(kLive);
    done = day.Entries(kDone);
    EXPECT_TRUE(live.empty()) << ::testing::PrintToString(live);
    ASSERT_EQ(done.size(), 11u) << ::testing::PrintToString(done);
    EXPECT_EQ(done[0].rfind("Netherlands 31-27 ", 0), 0u) << done[0];
    EXPECT_EQ(done[4].rfind("France ", 0), 0u) << done[4];
    EXPECT_EQ(done[10].rfind("Egypt ", 0), 0u) << done[10];
    EXPECT_EQ(day.screen.Text(std::string(kDone) + "/PageIndicator"), "1 / 3");
    EXPECT_FALSE(day.screen.Active(std::string(kLive) + "/Header"));
    EXPECT_EQ(day.screen.CountStarting("GET /flags/"), flags) << "no flag fetched again";

    // Switzerland - North Macedonia kicks off at 630 s: it comes under the live matches with
    // the flags it never had, fetched behind the list's back.
    day.screen.system.StepSeconds(630 - day.clock->load() + 31);
    live = day.Entries(kLive);
    ASSERT_EQ(live.size(), 1u) << ::testing::PrintToString(live);
    EXPECT_EQ(live[0].rfind("Switzerland ", 0), 0u) << live[0];
    EXPECT_EQ(live[0].substr(live[0].size() - 5), " Live");
    day.screen.system.StepFrames(30);
    const std::string entry = std::string(kLive) + "/MatchMenuItem0";
    auto* flag = day.screen.At(entry + "/FlagA").Get<RenderedSurface>();
    ASSERT_TRUE(flag->FirstMaterial()->MainTexture());
    EXPECT_EQ(flag->FirstMaterial()->MainTexture()->GetPixel(64, 64), (Rgba{255, 255, 255, 255}));
    EXPECT_EQ(day.screen.CountStarting("GET /flags/sui_"), 2u);
    EXPECT_EQ(day.screen.CountStarting("GET /flags/"), flags + 4);

    EXPECT_FALSE(loadingShown);
    EXPECT_FALSE(leftTheList);
    EXPECT_EQ(day.screen.CountStarting("GET /photos/"), 0u);
}
