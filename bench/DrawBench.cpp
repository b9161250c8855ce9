// Drawing whole screens at the phone's 1080 x 1920 headless on Mesa's llvmpipe: one
// renderer.DrawScreen (the scene's passes and the one read-back into the screen picture) per
// iteration, against one full-screen textured quad and glFinish drawn in the same process (a
// frame's floor). The screens, reached with the embedded sample backend in virtual time:
//  - "StatsScene": the demo day's list, a finished match's detail with its cards, and one
//    player's enlarged card;
//  - "CamFilter": the live test feed with the strip gliding (a tap on another button every 45
//    frames), the engine stepped between draws with the clock paused;
//  - "MiniGame": a ball in flight after a shot, the same moment drawn again.
// LP_NUM_THREADS is read when a GL context starts, so after the run with llvmpipe's default
// threads the program runs itself again with LP_NUM_THREADS=2.
#include <benchmark/benchmark.h>
#include <glad/gles2.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "BenchScenes.h"
#include "BenchSupport.h"
#include "ar/Tap2Place.h"
#include "minigame/HandBall.h"
#include "platform/devices/ArSession.h"
#include "platform/devices/PlaneDetection.h"
#include "platform/engine/Log.h"
#include "platform/engine/RunContext.h"
#include "platform/render/ScreenCapture.h"
#include "platform/render/desktop/gl/GlDevice.h"
#include "platform/render/desktop/gl/GlQuadPass.h"
#include "platform/render/desktop/gl/GlTarget.h"
#include "platform/render/desktop/gl/GlTexture.h"
#include "platform/ui/Ui.h"

namespace {

using KLOAppStates::AppStates;

constexpr int kWidth = 1080, kHeight = 1920;
constexpr const char* kSecondRun = "KLO_BENCH_DRAW_TWO_THREADS";

// One setup at a time: the screen picture follows the current engine, and each setup has its
// own GL context.
struct Run {
    virtual ~Run() = default;
};

std::unique_ptr<Run>& Current() {
    static std::unique_ptr<Run> current;
    return current;
}

template <class R>
R& Use() {
    auto& current = Current();
    if (!dynamic_cast<R*>(current.get())) {
        current.reset();
        current = std::make_unique<R>();
    }
    return static_cast<R&>(*current);
}

// The floor: a camera-like picture drawn over the whole target, as the GL benchmark does.
struct QuadRun : Run {
    GlDevice device;
    std::unique_ptr<GlTarget> target;
    std::unique_ptr<GlTexture> texture;
    std::unique_ptr<GlQuadPass> quads;

    QuadRun() {
        if (!device.Start()) {
            BenchFail(device.Error());
        }
        Texture picture(kWidth, kHeight);
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                picture.SetPixel(x, y,
                                 Rgba{static_cast<std::uint8_t>(x * 255 / kWidth),
                                      static_cast<std::uint8_t>(y * 255 / kHeight), 0, 255});
            }
        }
        target = std::make_unique<GlTarget>(device, kWidth, kHeight);
        texture = std::make_unique<GlTexture>(device, picture, GlTexture::Mipmaps::No);
        quads = std::make_unique<GlQuadPass>(device);
    }
    ~QuadRun() override {
        quads.reset();
        texture.reset();
        target.reset();
    }
};

// The scenes as the frame benchmark has them; each setup has its own GL context.
struct StatsRun final : Run, StatsScreen {};
struct FilterRun final : Run, FilterScreen {};

// The mini-game on the simulated AR device: the field placed, the game started and a ball shot.
struct MiniGameRun : Run {
    DesktopSystem system{/*virtualTime=*/true};

    MiniGameRun() {
        Tap2Place::onPlacedObject.Reset();
        system.ar->availability = ArSessionState::Ready;
        system.engine.SetPlatform(RunPlatform::Editor);
        system.Launch("MiniGame");
        system.Step();
        if (!system.StepUntil(
                [this] {
                    auto* planes = system.engine.FindFirst<PlaneDetection>();
                    return planes && planes->TrackedPlaneCount() > 0;
                },
                300)) {
            BenchFail("the floor was not found");
        }
        system.ar->sway = 0;
        system.ar->SetDevicePose({0, 1.4f, 0}, 0, 30);
        system.StepFrames(2);
        TouchAt(system, {kWidth / 2.0f, kHeight / 2.0f});
        SceneObject* start = system.engine.FindPath("Canvas/StartButton");
        if (!start || !start->ActiveInHierarchy()) {
            BenchFail("the field was not placed");
        }
        system.input.Tap(*start);
        system.Step();
        const glm::vec2 ball{kWidth / 2.0f, 100};
        system.input.TouchDown(0, ball.x, ball.y);
        system.StepSeconds(0.6);
        system.input.TouchUp(0, ball.x, ball.y);
        system.StepFrames(10);
        bool flying = false;
        for (auto* b : system.engine.FindAll<HandBall>(false)) {
            flying = flying || b->Shot();
        }
        if (!flying) {
            BenchFail("no ball in flight");
        }
    }
    ~MiniGameRun() override { Tap2Place::onPlacedObject.Reset(); }
};

// A drawn screen has more than a few colours.
void CheckPicture(const char* what) {
    const Texture& picture = ScreenPicture::Current();
    std::set<std::uint32_t> colours;
    for (int y = 0; y < picture.Height(); y += 7) {
        for (int x = 0; x < picture.Width(); x += 7) {
            const Rgba c = picture.GetPixel(x, y);
            colours.insert(c.r | c.g << 8 | c.b << 16);
        }
    }
    if (picture.Width() != kWidth || picture.Height() != kHeight || colours.size() < 8) {
        BenchFail(std::string(what) + ": the screen picture is not a drawn screen (" +
                  std::to_string(picture.Width()) + " x " + std::to_string(picture.Height()) +
                  ", " + std::to_string(colours.size()) + " colours)");
    }
}

// A screen that does not change draws without allocating (counted: our own operator new).
void Draw(benchmark::State& state, DesktopSystem& system, const char* what) {
    Log::Clear();
    // The first frame of a screen uploads its pictures and sets its labels: not the steady state.
    if (!system.renderer.DrawScreen(system.engine)) {
        BenchFail(std::string(what) + ": no GL to draw with");
    }
    const std::uint64_t before = allocations::Count();
    for (auto _ : state) {
        if (!system.renderer.DrawScreen(system.engine)) {
            BenchFail(std::string(what) + ": no GL to draw with");
        }
    }
    state.counters["allocs/frame"] = static_cast<double>(allocations::Count() - before) /
                                     static_cast<double>(state.iterations());
    CheckPicture(what);
    state.SetLabel(what);
}

void Quad(benchmark::State& state) {
    QuadRun& run = Use<QuadRun>();
    run.target->Clear({0, 0, 0, 1});
    for (auto _ : state) {
        run.quads->Draw(*run.target, {.transform = GlQuad::Rect({0, 0}, {kWidth, kHeight}),
                                      .texture = run.texture.get()});
        glFinish();
    }
    const Texture picture = run.target->Read();
    const Rgba corner = picture.GetPixel(kWidth - 1, kHeight - 1);
    if (corner.r < 250 || corner.g < 250) {
        BenchFail("quad: the picture read back is not the quad drawn");
    }
    state.SetLabel(run.device.RendererName());
}

void StatsList(benchmark::State& state) {
    StatsRun& run = Use<StatsRun>();
    if (run.State() != AppStates::MatchListing) {
        state.SkipWithError("the list is measured before the detail is opened");
        return;
    }
    Draw(state, run.system, "the demo day's list");
}

void StatsDetail(benchmark::State& state) {
    StatsRun& run = Use<StatsRun>();
    run.OpenFinishedMatch();
    if (Active(run.system.engine, "Canvas/DataMenues/MatchDisplay/BigCardB/BigDisplay")) {
        state.SkipWithError("the detail is measured before the card is opened");
        return;
    }
    Draw(state, run.system, "a finished match, 28 cards");
}

void StatsCard(benchmark::State& state) {
    StatsRun& run = Use<StatsRun>();
    run.OpenCard();
    Draw(state, run.system, "the enlarged card");
}

void FilterGliding(benchmark::State& state) {
    FilterRun& run = Use<FilterRun>();
    DesktopSystem& system = *run.system;
    system.renderer.DrawScreen(system.engine);
    long frame = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (frame++ % 45 == 0) {
            run.NeighbourOfTheSelected().Click();
        }
        system.Step();
        state.ResumeTiming();
        if (!system.renderer.DrawScreen(system.engine)) {
            BenchFail("CamFilter: no GL to draw with");
        }
    }
    CheckPicture("CamFilter");
    state.SetLabel("the feed, the strip gliding");
}

void MiniGameShot(benchmark::State& state) {
    MiniGameRun& run = Use<MiniGameRun>();
    Draw(state, run.system, "a ball in flight");
}

// Runs this program again with two llvmpipe threads; its exit status, or 1.
int RunWithTwoThreads(std::vector<std::string> arguments) {
    std::vector<char*> argv;
    for (std::string& a : arguments) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    std::fflush(stdout);
    const pid_t child = fork();
    if (child < 0) {
        return 1;
    }
    if (child == 0) {
        setenv("LP_NUM_THREADS", "2", 1);
        setenv(kSecondRun, "1", 1);
        execv("/proc/self/exe", argv.data());
        std::perror("exec");
        _exit(127);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        return 1;
    }
    return WEXITSTATUS(status);
}

}  // namespace

int main(int argc, char** argv) {
    const bool second = std::getenv(kSecondRun) != nullptr;
    if (!second) {
        unsetenv("LP_NUM_THREADS");
    }
    // Google Benchmark takes its flags out of argv; the second run gets them all again.
    const std::vector<std::string> arguments(argv, argv + argc);
    const std::string threads = second ? "threads:2" : "threads:default";
    const std::string quad = "draw/quad_1080x1920/" + threads;
    const std::pair<const char*, void (*)(benchmark::State&)> screens[] = {
        {"StatsScene/list", StatsList},          {"StatsScene/detail", StatsDetail},
        {"StatsScene/enlarged_card", StatsCard}, {"CamFilter/feed_strip_gliding", FilterGliding},
        {"MiniGame/shot", MiniGameShot},
    };
    // Medians of five: llvmpipe's times wander by a third from run to run on a shared machine.
    const auto measured = [](benchmark::internal::Benchmark* b) {
        b->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
    };
    measured(benchmark::RegisterBenchmark(quad.c_str(), Quad));
    std::vector<Comparison> comparisons;
    for (auto [name, function] : screens) {
        const std::string full = std::string("draw/") + name + "/" + threads;
        measured(benchmark::RegisterBenchmark(full.c_str(), function));
        comparisons.push_back(
            {std::string(name) + " (" + threads + ") / quad", full, quad, Target::AtMost, 2.0});
    }
    if (!second) {
        std::printf("llvmpipe with its default threads\n");
    } else {
        std::printf("\nllvmpipe with LP_NUM_THREADS=2\n");
    }
    int status = RunBenchmarks(argc, argv, comparisons);
    // The scenes go down before the backend they talk to.
    Current().reset();
    if (!second) {
        const int two = RunWithTwoThreads(arguments);
        status = status != 0 ? status : two;
    }
    return status;
}
