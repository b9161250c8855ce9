// Requests on the real clock: the real scenes against the sample backend over loopback, stepped
// as klo steps them in a window (60 frames a second, the wait between frames spent on the
// transfers' sockets), counting the frames a request keeps the screen waiting against the one
// frame the design allows:
//
//  1. the demo day's list from the launch (the listing, each match's details, the teams' flags),
//     and the launch to the list against its floor: one frame per request plus the 0.5 s the
//     load waits before it shows the list (target at most 1.2x);
//  2. a finished match's players' photos, from the tap on it to its detail;
//  3. a cold catalogue of 10 filters (three documents, an icon and an overlay per filter).
//
// A request's frames are those that end with it still pending: a request answered within its
// frame's wait counts one.
//
//   klo_bench_requests [--repeats N]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "BenchData.h"
#include "BenchScenes.h"
#include "BenchSupport.h"
#include "SampleBackend.h"
#include "host/DesktopSystem.h"
#include "matchdata/DataLocator.h"
#include "platform/data/Files.h"
#include "platform/data/RunSettings.h"
#include "platform/engine/Log.h"
#include "platform/engine/RunContext.h"
#include "platform/net/CurlTransport.h"

namespace fs = std::filesystem;
using WallClock = std::chrono::steady_clock;
using KLOAppStates::AppStates;

namespace {

// libcurl underneath, counting what the scenes ask of it.
class CountingTransport final : public HttpTransport {
public:
    void Start(TransferId id, const TransferSpec& params) override {
        ++started;
        curl.Start(id, params);
    }
    void Cancel(TransferId id) override { curl.Cancel(id); }
    void Poll(const FinishedHandler& onFinished) override { curl.Poll(onFinished); }
    bool WaitForActivity(int maxMilliseconds) override {
        return curl.WaitForActivity(maxMilliseconds);
    }
    void WaitUntil(WallClock::time_point deadline) override { curl.WaitUntil(deadline); }

    long started = 0;

private:
    CurlTransport curl;
};

struct Run {
    double seconds = 0;
    long frames = 0;
    long requests = 0;
    long waitingFrames = 0;  // frames that ended with a request pending
    double FramesPerRequest() const {
        return requests > 0 ? static_cast<double>(waitingFrames) / requests : 0;
    }
};

// One run of the system on the real clock, in its own folders.
struct RealRun {
    BenchFolder folders;
    std::shared_ptr<RunContext> context = std::make_shared<RunContext>();
    std::shared_ptr<CountingTransport> transport = std::make_shared<CountingTransport>();
    std::unique_ptr<DesktopSystem> system;

    explicit RealRun(const std::string& base) {
        std::optional<RunContext::Use> inUse(std::in_place, *context);
        AppFolders::SetTemporaryCacheFolder((folders.Path() / "cache").string());
        AppFolders::SetDataFolder((folders.Path() / "data").string());
        AppFolders::SetPicturesFolder((folders.Path() / "pictures").string());
        if (!RunSettings::SetBackendBaseUrl(base)) {
            BenchFail("the backend URL was refused");
        }
        inUse.reset();
        system = std::make_unique<DesktopSystem>(/*virtualTime=*/false, transport, HttpSettings{},
                                                 context);
    }

    // Frames at 60 a second, as klo runs them, until `done` holds.
    Run FramesUntil(const std::function<bool()>& done, const char* what) {
        Run run;
        const long before = transport->started;
        const auto start = WallClock::now();
        auto next = start;
        while (!done()) {
            system->Step();
            ++run.frames;
            if (system->http.PendingCount() > 0) {
                ++run.waitingFrames;
            }
            next += std::chrono::microseconds(1000000 / 60);
            system->http.WaitUntil(next);
            if (WallClock::now() - start > std::chrono::seconds(60)) {
                BenchFail(std::string(what) + " did not happen within a minute");
            }
        }
        run.seconds = std::chrono::duration<double>(WallClock::now() - start).count();
        run.requests = transport->started - before;
        return run;
    }

    std::optional<AppStates> State() {
        auto* publisher = system->engine.FindFirst<AppStatesPublisher>();
        if (system->engine.CurrentSceneName() != "StatsScene" || !publisher) {
            return std::nullopt;
        }
        return publisher->currentState;
    }
};

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

struct Figures {
    std::vector<double> seconds, framesPerRequest, floors;
    long requests = 0;
    void Add(const Run& run, double floorSeconds = 0) {
        seconds.push_back(run.seconds);
        framesPerRequest.push_back(run.FramesPerRequest());
        floors.push_back(floorSeconds);
        requests = run.requests;
    }
    void Print(const char* what) const {
        const double perRequest = Median(framesPerRequest);
        std::printf("   %-34s %8ld %9.3f s %14.2f %7.2fx\n", what, requests, Median(seconds),
                    perRequest, perRequest / 1.0);
    }
};

}  // namespace

int main(int argc, char** argv) {
    int repeats = 3;
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (name.starts_with("--benchmark")) {
            continue;  // scripts/bench.sh passes the Google Benchmark flags to every program
        }
        if (name == "--repeats" && i + 1 < argc) {
            repeats = std::max(1, std::atoi(argv[++i]));
        } else {
            BenchFail("unknown option " + name);
        }
    }
    SampleBackend& demo = TheBackend();
    BenchFolder catalogueData;
    WriteCatalogue(catalogueData.Path(), 10);
    SampleBackend::Options catalogueOptions;
    catalogueOptions.dataDir = catalogueData.Path();
    SampleBackend catalogue(catalogueOptions);
    std::string error;
    if (!catalogue.Start(&error)) {
        BenchFail("sample backend: " + error);
    }

    Figures list, photos, filters;
    for (int r = 0; r < repeats; ++r) {
        {
            Log::Clear();
            DataLocator::matchesList.reset();
            RealRun run(demo.BaseUrl());
            DesktopSystem& system = *run.system;
            system.engine.SetPlatform(RunPlatform::Android);
            system.host.extras = {
                {"SceneName", "MatchStats"}, {"CompId", "demo"}, {"BaseUrl", demo.BaseUrl()}};
            system.Launch("Launcher");
            const Run shown =
                run.FramesUntil([&] { return run.State() == AppStates::MatchListing; }, "the list");
            list.Add(shown, static_cast<double>(shown.requests) / 60.0 + 0.5);
            TouchObject(system, "Canvas/DataMenues/FinishedMatches/MatchMenuItem0");
            photos.Add(run.FramesUntil([&] { return run.State() == AppStates::MatchStats; },
                                       "the detail"));
        }
        {
            Log::Clear();
            RealRun run(catalogue.BaseUrl());
            run.system->Launch("CamFilter");
            run.system->Step();
            auto active = [&](const char* path) {
                SceneObject* o = run.system->engine.FindPath(path);
                return o && o->ActiveInHierarchy();
            };
            filters.Add(
                run.FramesUntil([&] { return !active("Canvas/ProgressPanel"); }, "the catalogue"));
            if (active("Canvas/MessagePanel")) {
                BenchFail("the catalogue failed to load");
            }
        }
    }

    std::printf("Requests on the real clock, 60 frames a second (%d runs, medians)\n", repeats);
    std::printf("   %-34s %8s %11s %14s %8s\n", "", "requests", "wall time", "frames/request",
                "/ one");
    list.Print("the demo day's list, from launch");
    photos.Print("a finished match's photos");
    filters.Print("a cold catalogue of 10 filters");
    const double launch = Median(list.seconds);
    const double floor = Median(list.floors);
    const double ratio = launch / floor;
    std::printf(
        "   launch to the list %.3f s, floor %.3f s (%ld requests at one frame each + 0.5 s): "
        "%.2fx (target at most 1.2x: %s)\n",
        launch, floor, list.requests, ratio, ratio <= 1.2 ? "met" : "missed");
    catalogue.Stop();
    demo.Stop();
    return 0;
}
