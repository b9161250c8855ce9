// The system with its services, as every host runs it (the klo program, the C interface, the
// end-to-end tests): the engine on a real or a virtual clock, the desktop's services (or, for
// the gallery, the share sheet, the cameras and AR, the host's own), the scenes, and the frame
// step that keeps virtual time from racing ahead of the network.
//
//   DesktopSystem system(/*virtualTime=*/true);
//   system.host.extras["SceneName"] = "MatchStats";
//   system.engine.SetPlatform(RunPlatform::Android);
//   system.Launch("Launcher");
//   system.StepFrames(60);
//
// The services outlive the scenes: the system's end first ends its scenes, whose components
// may still save a key, drop a request or stop a sound as they go.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/audio/Mixer.h"
#include "platform/audio/SoundClips.h"
#include "platform/data/KeyValueStore.h"
#include "platform/devices/ArFramework.h"
#include "platform/devices/CameraDevices.h"
#include "platform/devices/Gallery.h"
#include "platform/devices/HostBridge.h"
#include "platform/devices/ShareSheet.h"
#include "platform/devices/desktop/ArSimulation.h"
#include "platform/devices/desktop/DesktopCameraDevices.h"
#include "platform/devices/desktop/DesktopGallery.h"
#include "platform/devices/desktop/DesktopHost.h"
#include "platform/devices/desktop/DesktopShareSheet.h"
#include "platform/engine/Engine.h"
#include "platform/input/Input.h"
#include "platform/net/HttpClient.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Renderer.h"
#include "platform/render/desktop/DesktopRenderer.h"

// Services a host brings in place of the desktop's; each must outlive the system. Null: the
// desktop's own.
struct HostProvidedServices {
    Gallery* gallery = nullptr;
    ShareSheet* shareSheet = nullptr;
    CameraDevices* cameras = nullptr;
    ArFramework* ar = nullptr;
};

class DesktopSystem {
public:
    // The engine takes `context` (the run's settings, filled by the host) or a fresh one.
    explicit DesktopSystem(bool virtualTime, std::shared_ptr<HttpTransport> transport = nullptr,
                           HttpSettings httpSettings = {},
                           std::shared_ptr<RunContext> context = nullptr,
                           HostProvidedServices given = {});
    ~DesktopSystem();
    DesktopSystem(const DesktopSystem&) = delete;
    DesktopSystem& operator=(const DesktopSystem&) = delete;

    void Launch(const std::string& scene);
    // One frame. In virtual time the clock moves 1/60 s first, and a pending request is waited
    // for, up to the client's longest time-out of wall time (kMaxRequestWaitMs without one), so
    // that virtual seconds never race ahead of it.
    void Step();
    void StepFrames(long frames);
    // Steps until the run's clock has advanced by `seconds`.
    void StepSeconds(double seconds);
    // Steps until `done` holds or `maxFrames` have passed; returns whether it held.
    bool StepUntil(const std::function<bool()>& done, long maxFrames = 6000);

    bool virtualTime;
    static constexpr double kFrameSeconds = 1.0 / 60.0;
    static constexpr int kMaxRequestWaitMs = 30000;

    RealClock realClock;
    VirtualClock virtualClock;
    Engine engine;
    DesktopHost host;
    Input input;
    HttpClient http;
    DesktopRenderer renderer;
    // In the folders of the run (AppFolders).
    KeyValueStore keyValueStore;
    // The desktop's gallery, synthetic cameras (on the real clock they play in real time; tests
    // may replace the list), share sheet (its log and outbox in the data folder of the run) and
    // simulated AR device: each there unless the host brought its own. Tests set the gallery's
    // permission answer.
    std::optional<DesktopGallery> gallery;
    std::optional<DesktopCameraDevices> cameras;
    std::optional<DesktopShareSheet> shareSheet;
    // Physics on scaled time and the AR device step at every frame's start.
    PhysicsWorld physics;
    std::optional<ArSimulation> ar;
    // Sound: the committed clips, mixed on the run's clock (the host adds the outputs).
    SoundClips soundClips;
    Mixer mixer;
    // Draw the screen at the end of every frame that shows something new (a window needs it;
    // tests that only look at the scene's state leave it off). An unchanged frame is not
    // drawn again: the engine steps, the picture stays.
    bool drawFrames = false;
    // ... and every frame drawn again even when nothing changed (for measuring).
    bool drawEveryFrame = false;

private:
    // A scripted transport decides itself when requests finish; only the network is waited for.
    bool waitForRequests;
    long frames = 0;
    Registration pollHook;
};
