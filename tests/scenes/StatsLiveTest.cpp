// The statistics screen against the live demo day, with the backend on the run's virtual
// clock: what the list shows depends on when the day is looked at.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <memory>

#include "SampleBackend.h"
#include "app/DesktopSystem.h"
#include "app/HostProgram.h"
#include "matchdata/DataLocator.h"
#include "shell/AppStatesPublisher.h"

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
