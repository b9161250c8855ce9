// The frame loop of loaded scenes: the cost of one frame (the engine's whole step, without
// drawing) and the heap allocations per frame, counted by the replaced operator new of this
// program.
//  - "StatsScene" showing the demo day's list, and showing a finished match's detail;
//  - "CamFilter" with its catalogue loaded and the strip at rest, and while the strip glides
//    (a tap on another button every 45 frames keeps it moving);
//  - the two statistics screens again as the window's frame loop steps them, drawn only on
//    change: each idle frame the renderer (headless, on Mesa's llvmpipe) gathers what it would
//    draw, finds it the same as what it last showed and draws nothing ("drawn" counts the
//    frames it did draw).
// Idle frames should not allocate at all. KLO_BENCH_TRACE_ALLOCATIONS=N prints the call stacks
// of up to N allocations of one more idle frame of each scene after its benchmark (pipe stderr
// through c++filt).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <optional>

#include "AllocationCounter.h"
#include "BenchScenes.h"
#include "BenchSupport.h"
#include "platform/engine/Log.h"

namespace {

using KLOAppStates::AppStates;

// One run serves both: the list first, then the detail opened from it (benchmarks run in the
// order they are registered).
StatsScreen& Stats() {
    static StatsScreen run;
    return run;
}

FilterScreen& Filters() {
    static FilterScreen run;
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

// The same frames with the renderer deciding each frame whether to draw, as in the window.
void IdleFramesShownOnChange(benchmark::State& state, DesktopSystem& system, const char* what) {
    system.drawFrames = true;
    system.Step();  // the screen shown once
    const long before = system.renderer.Shown();
    IdleFrames(state, system, what);
    state.counters["drawn"] = static_cast<double>(system.renderer.Shown() - before);
    system.drawFrames = false;
}

void StatsListIdle(benchmark::State& state) {
    if (Stats().State() != AppStates::MatchListing) {
        state.SkipWithError("the list is measured before the detail is opened");
        return;
    }
    IdleFrames(state, Stats().system, "StatsScene list");
}

void StatsListShownOnChange(benchmark::State& state) {
    if (Stats().State() != AppStates::MatchListing) {
        state.SkipWithError("the list is measured before the detail is opened");
        return;
    }
    IdleFramesShownOnChange(state, Stats().system, "StatsScene list, shown on change");
}

void StatsDetailIdle(benchmark::State& state) {
    Stats().OpenFinishedMatch();
    IdleFrames(state, Stats().system, "StatsScene detail");
}

void StatsDetailShownOnChange(benchmark::State& state) {
    IdleFramesShownOnChange(state, Stats().system, "StatsScene detail, shown on change");
}

void FilterIdle(benchmark::State& state) {
    IdleFrames(state, *Filters().system, "CamFilter");
}

void FilterGliding(benchmark::State& state) {
    FilterScreen& run = Filters();
    long frame = 0;
    const std::uint64_t before = allocations::Count();
    for (auto _ : state) {
        if (frame++ % 45 == 0) {
            run.NeighbourOfTheSelected().Click();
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
    RegisterBenchmark("frame/StatsScene/list_idle_shown_on_change", StatsListShownOnChange)
        ->Unit(benchmark::kMicrosecond);
    RegisterBenchmark("frame/StatsScene/detail_idle", StatsDetailIdle)
        ->Unit(benchmark::kMicrosecond);
    RegisterBenchmark("frame/StatsScene/detail_idle_shown_on_change", StatsDetailShownOnChange)
        ->Unit(benchmark::kMicrosecond);
    RegisterBenchmark("frame/CamFilter/idle", FilterIdle)->Unit(benchmark::kMicrosecond);
    RegisterBenchmark("frame/CamFilter/strip_gliding", FilterGliding)
        ->Unit(benchmark::kMicrosecond);
    const int status = RunBenchmarks(
        argc, argv,
        {{"CamFilter: gliding / idle", "frame/CamFilter/strip_gliding", "frame/CamFilter/idle"},
         {"StatsScene list: shown on change / the engine's step alone",
          "frame/StatsScene/list_idle_shown_on_change", "frame/StatsScene/list_idle"},
         {"StatsScene detail: shown on change / the engine's step alone",
          "frame/StatsScene/detail_idle_shown_on_change", "frame/StatsScene/detail_idle"}});
    // The scenes go down before the backend they talk to.
    Filters().system.reset();
    return status;
}
