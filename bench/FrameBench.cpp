// The frame loop of loaded scenes: the cost of one frame (the engine's whole step, without
// drawing) and the heap allocations per frame, counted by the replaced operator new of this
// program.
//  - "StatsScene" showing the demo day's list, and showing a finished match's detail;
//  - "CamFilter" with its catalogue loaded and the strip at rest, and while the strip glides
//    (a tap on another button every 45 frames keeps it moving).
// Idle frames should not allocate at all. KLO_BENCH_TRACE_ALLOCATIONS=N prints the call stacks
// of up to N allocations of one more idle frame of each scene after its benchmark (pipe stderr
// through c++filt).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <optional>

#include "AllocationCounter.h"
#include "BenchSupport.h"
#include "SampleBackend.h"
#include "app/DesktopSystem.h"
#include "matchdata/DataLocator.h"
#include "platform/data/Files.h"
#include "platform/data/RunSettings.h"
#include "platform/engine/Log.h"
#include "platform/engine/RunContext.h"
#include "platform/ui/Ui.h"
#include "shell/AppStatesPublisher.h"

namespace {

using KLOAppStates::AppStates;

bool Active(Engine& engine, const std::string& path) {
    SceneObject* o = engine.FindPath(path);
    return o && o->ActiveInHierarchy();
}

struct Backend {
    SampleBackend server;
    Backend() {
        std::string error;
        if (!server.Start(&error)) {
            BenchFail("sample backend: " + error);
        }
    }
};

Backend& TheBackend() {
    static Backend backend;
    return backend;
}

// The statistics scene on Android with the demo day loaded and its list on screen.
struct StatsRun {
    DesktopSystem system{/*virtualTime=*/true};

    StatsRun() {
        DataLocator::matchesList.reset();
        system.engine.SetPlatform(RunPlatform::Android);
        system.host.extras = {{"SceneName", "MatchStats"},
                              {"CompId", "demo"},
                              {"BaseUrl", TheBackend().server.BaseUrl()}};
        system.Launch("Launcher");
        if (!system.StepUntil([this] { return State() == AppStates::MatchListing; }, 6000)) {
            BenchFail("the demo day's list did not show");
        }
        system.StepFrames(120);
    }
    std::optional<AppStates> State() {
        auto* publisher = system.engine.FindFirst<AppStatesPublisher>();
        if (system.engine.CurrentSceneName() != "StatsScene" || !publisher) {
            return std::nullopt;
        }
        return publisher->currentState;
    }
    // A tap on the first finished match, as a finger would do it.
    void OpenFinishedMatch() {
        if (State() == AppStates::MatchStats) {
            return;
        }
        SceneObject* item =
            system.engine.FindPath("Canvas/DataMenues/FinishedMatches/MatchMenuItem0");
        if (!item) {
            BenchFail("no finished match in the list");
        }
        const glm::vec2 c = item->Get<UiRect>()->WorldRect().Centre();
        system.input.TouchDown(0, c.x, c.y);
        system.Step();
        system.input.TouchUp(0, c.x, c.y);
        if (!system.StepUntil([this] { return State() == AppStates::MatchStats; }, 6000)) {
            BenchFail("the finished match did not open");
        }
        system.StepFrames(120);
    }
};

// One run serves both: the list first, then the detail opened from it (benchmarks run in the
// order they are registered).
StatsRun& Stats() {
    static StatsRun run;
    return run;
}

// The camera-filter scene with the demo catalogue downloaded into a temporary cache.
struct FilterRun {
    BenchFolder folders;
    // The run's settings go into its own context, which the system then takes.
    std::shared_ptr<RunContext> context = std::make_shared<RunContext>();
    std::unique_ptr<DesktopSystem> system;

    FilterRun() {
        std::optional<RunContext::Use> inUse(std::in_place, *context);
        AppFolders::SetTemporaryCacheFolder((folders.Path() / "cache").string());
        AppFolders::SetDataFolder((folders.Path() / "data").string());
        AppFolders::SetPicturesFolder((folders.Path() / "pictures").string());
        if (!RunSettings::SetBackendBaseUrl(TheBackend().server.BaseUrl())) {
            BenchFail("the backend URL was refused");
        }
        inUse.reset();
        system =
            std::make_unique<DesktopSystem>(/*virtualTime=*/true, nullptr, HttpSettings{}, context);
        system->Launch("CamFilter");
        system->Step();
        if (!system->StepUntil([this] { return !Active(system->engine, "Canvas/ProgressPanel"); },
                               6000) ||
            Active(system->engine, "Canvas/MessagePanel")) {
            BenchFail("the filter catalogue did not load");
        }
        system->StepFrames(600);  // the strip comes to rest
    }
    Button& FilterButton(int index) {
        SceneObject* o = system->engine.FindPath(
            "Canvas/CategoryScroller/trophy/ContentPanel/FilterButton" + std::to_string(index));
        Button* button = o ? o->Get<Button>() : nullptr;
        if (!button) {
            BenchFail("no filter button " + std::to_string(index));
        }
        return *button;
    }
};

FilterRun& Filters() {
    static FilterRun run;
    return run;
}

void TraceOneFrame(DesktopSystem& system, const char* what) {
    const char* wanted = std::getenv("KLO_BENCH_TRACE_ALLOCATIONS");
    if (!wanted || std::atoi(wanted) <= 0) {
        return;
    }
    std::fprintf(stderr, "=== allocations of one idle frame: %s\n", what);
    allocations::TraceNext(std::atoi(wanted));
    system.Step();
    allocations::StopTracing();
}

void IdleFrames(benchmark::State& state, DesktopSystem& system, const char* what) {
    Log::Clear();
    const std::uint64_t before = allocations::Count();
    for (auto _ : state) {
        system.Step();
    }
    const std::uint64_t allocated = allocations::Count() - before;
    state.counters["allocs/frame"] =
        static_cast<double>(allocated) / static_cast<double>(state.iterations());
    TraceOneFrame(system, what);
}

void StatsListIdle(benchmark::State& state) {
    if (Stats().State() != AppStates::MatchListing) {
        state.SkipWithError("the list is measured before the detail is opened");
        return;
    }
    IdleFrames(state, Stats().system, "StatsScene list");
}

void StatsDetailIdle(benchmark::State& state) {
    Stats().OpenFinishedMatch();
    IdleFrames(state, Stats().system, "StatsScene detail");
}

void FilterIdle(benchmark::State& state) {
    IdleFrames(state, *Filters().system, "CamFilter");
}

void FilterGliding(benchmark::State& state) {
    FilterRun& run = Filters();
    long frame = 0;
    int target = 1;
    const std::uint64_t before = allocations::Count();
    for (auto _ : state) {
        if (frame++ % 45 == 0) {
            target = target == 1 ? 2 : 1;
            run.FilterButton(target).Click();
        }
        run.system->Step();
    }
    const std::uint64_t allocated = allocations::Count() - before;
    state.counters["allocs/frame"] =
        static_cast<double>(allocated) / static_cast<double>(state.iterations());
    run.system->StepFrames(600);  // at rest again for whatever runs next
}

}  // namespace

int main(int argc, char** argv) {
    using benchmark::RegisterBenchmark;
    RegisterBenchmark("frame/StatsScene/list_idle", StatsListIdle)->Unit(benchmark::kMicrosecond);
    RegisterBenchmark("frame/StatsScene/detail_idle", StatsDetailIdle)
        ->Unit(benchmark::kMicrosecond);
    RegisterBenchmark("frame/CamFilter/idle", FilterIdle)->Unit(benchmark::kMicrosecond);
    RegisterBenchmark("frame/CamFilter/strip_gliding", FilterGliding)
        ->Unit(benchmark::kMicrosecond);
    const int status = RunBenchmarks(
        argc, argv,
        {{"CamFilter: gliding / idle", "frame/CamFilter/strip_gliding", "frame/CamFilter/idle"}});
    // The scenes go down before the backend they talk to.
    Filters().system.reset();
    return status;
}
