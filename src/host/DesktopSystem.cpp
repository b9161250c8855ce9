/*
 * Builds the engine with its services and drives it frame by frame. The constructor registers each
 * service with the engine, taking the host's gallery, share sheet, cameras or AR where one is
 * given, then hooks in drawing, request polling and the scenes. The other stepping calls all come
 * down to Step, which in virtual time first waits for pending requests, then moves the clock, then
 * runs the engine.
 */
#include "host/DesktopSystem.h"

#include <chrono>

#include "scenes/Scenes.h"

namespace {
Clock& PickClock(bool virtualTime, RealClock& real, VirtualClock& virt) {
    return virtualTime ? static_cast<Clock&>(virt) : real;
}
}  // namespace

// The engine is handed a reference to one of the two clocks, which are declared before it and so
// are already built. A null transport means the real network, and only then does Step wait for
// requests.
DesktopSystem::DesktopSystem(bool theVirtualTime, std::shared_ptr<HttpTransport> transport,
                             HttpSettings httpSettings, std::shared_ptr<RunContext> context,
                             HostProvidedServices given)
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
    if (given.gallery) {
        engine.Provide<Gallery>(given.gallery);
    } else {
        engine.Provide<Gallery>(&gallery.emplace());
    }
    if (given.shareSheet) {
        engine.Provide<ShareSheet>(given.shareSheet);
    } else {
        engine.Provide<ShareSheet>(&shareSheet.emplace());
    }
    // Each installs itself in the engine (a frame-start hook and the service), in this order.
    if (given.cameras) {
        engine.Provide<CameraDevices>(given.cameras);
    } else {
        cameras.emplace(engine).realTimeFeeds = !virtualTime;
    }
    physics.Install(engine);
    if (given.ar) {
        engine.Provide<ArFramework>(given.ar);
    } else {
        ar.emplace().Install(engine);
    }
    engine.Provide<SoundClips>(&soundClips);
    mixer.Install(engine);
    engine.SetDrawCallback([this] {
        // drawEveryFrame has no effect by itself; drawFrames must be on as well.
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

// The scenes end before any service goes: a component's OnDestroy still reaches all of them.
DesktopSystem::~DesktopSystem() {
    engine.EndScenes();
}

void DesktopSystem::Launch(const std::string& scene) {
    engine.Launch(scene);
}

void DesktopSystem::Step() {
    if (virtualTime) {
        // The first step neither waits nor moves the clock, so after 61 steps the virtual clock
        // has moved 60 frames, one second.
        if (frames > 0 && waitForRequests) {
            // The transfers' own time-outs end a silent request within this bound.
            const double silence = http.LongestSilenceSeconds();
            const auto bound =
                std::chrono::duration<double>(silence > 0 ? silence : kMaxRequestWaitMs / 1000.0);
            // Measured on the steady clock, because the virtual one stands still during the wait.
            const auto start = std::chrono::steady_clock::now();
            while (http.PendingCount() > 0) {
                http.WaitForActivity(20);
                http.Poll();
                if (std::chrono::steady_clock::now() - start >= bound) {
                    break;
                }
            }
        }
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
    // The small slack absorbs rounding: sixty additions of 1/60 may end just short of 1.0, and
    // would otherwise cost one more frame.
    const double until = engine.Time().realTime + seconds - 1e-9;
    while (engine.Time().realTime < until) {
        Step();
    }
}

// `done` is asked before each step and once after the last, so with maxFrames 0 it is still asked
// once and no frame runs.
bool DesktopSystem::StepUntil(const std::function<bool()>& done, long maxFrames) {
    for (long i = 0; i < maxFrames; ++i) {
        if (done()) {
            return true;
        }
        Step();
    }
    return done();
}
