/*
 * Joins the engine with the desktop's services and steps it frame by frame on a real or a virtual
 * clock. The constructor provides each service to the engine before the scenes are registered;
 * afterwards Launch names a scene and every stepping method goes through Step. Finished transfers
 * are taken by a hook at the start of each frame.
 */
#include "app/DesktopSystem.h"

#include <chrono>

#include "scenes/Scenes.h"

namespace {
// The two clocks have different types, so one arm is cast to Clock& to give the conditional a
// common type.
Clock& PickClock(bool virtualTime, RealClock& real, VirtualClock& virt) {
    return virtualTime ? static_cast<Clock&>(virt) : real;
}
}  // namespace

DesktopSystem::DesktopSystem(bool theVirtualTime, std::shared_ptr<HttpTransport> transport,
                             HttpSettings httpSettings, std::shared_ptr<RunContext> context)
    : virtualTime(theVirtualTime),
      engine(PickClock(theVirtualTime, realClock, virtualClock), std::move(context)),
      input(engine),
      http(transport ? HttpClient(transport, httpSettings) : HttpClient(httpSettings)),
      waitForRequests(!transport) {
    engine.Provide<HostBridge>(&host);
    http.UseClock(&engine.GetClock());
    engine.Provide<HttpClient>(&http);
    engine.Provide<Renderer>(&renderer);
    engine.Provide<KeyValueStore>(&keyValueStore);
    engine.Provide<Gallery>(&gallery);
    engine.Provide<ShareSheet>(&shareSheet);
    physics.Install(engine);  // each provides itself to the engine
    ar.Install(engine);
    engine.Provide<SoundClips>(&soundClips);
    mixer.Install(engine);
    engine.SetDrawCallback([this] {
        if (drawFrames && drawEveryFrame) {
            renderer.DrawScreen(engine);
        } else if (drawFrames) {
            renderer.ShowScreen(engine);
        }
    });
    // Finished transfers are picked up at the start of a frame; their routines resume in it.
    pollHook = engine.AddFrameStartHook([this] { http.Poll(); });
    RegisterScenes(engine.Scenes());
}

DesktopSystem::~DesktopSystem() = default;

void DesktopSystem::Launch(const std::string& scene) {
    engine.Launch(scene);
}

void DesktopSystem::Step() {
    if (virtualTime) {
        // The virtual clock stands still while requests are pending, so an answer lands in the
        // same frame however long the transfer really took. A transport passed in by the caller is
        // not waited for.
        if (frames > 0 && waitForRequests) {
            // The transfers' own time-outs end a silent request within this bound.
            const double silence = http.LongestSilenceSeconds();
            const auto bound =
                std::chrono::duration<double>(silence > 0 ? silence : kMaxRequestWaitMs / 1000.0);
            const auto start = std::chrono::steady_clock::now();
            // The bound is measured on the steady clock, because the run's own clock does not move
            // in this loop.
            while (http.PendingCount() > 0) {
                http.WaitForActivity(20);
                http.Poll();
                if (std::chrono::steady_clock::now() - start >= bound) {
                    break;
                }
            }
        }
        // The first frame runs at the clock's starting time; each later one advances it first.
        if (frames > 0) {
            virtualClock.Advance(kFrameSeconds);
        }
    }
    engine.Step();
    ++frames;
}

void DesktopSystem::StepFrames(long count) {
    for (long i = 0; i < count; ++i) {
        Step();
    }
}

void DesktopSystem::StepSeconds(double seconds) {
    // The tolerance keeps a sum of frame steps that rounds just short of the end from costing an
    // extra frame.
    const double until = engine.Time().realTime + seconds - 1e-9;
    while (engine.Time().realTime < until) {
        Step();
    }
}

// The condition is asked before each step and once after the last, so maxFrames 0 still asks it
// once.
bool DesktopSystem::StepUntil(const std::function<bool()>& done, long maxFrames) {
    for (long i = 0; i < maxFrames; ++i) {
        if (done()) {
            return true;
        }
        Step();
    }
    return done();
}
