// The statistics screen end to end, as the tests drive it: the system with its desktop services
// on a virtual clock, launched as a phone's host launches it, against the sample backend over
// HTTP on 127.0.0.1 (the demo data, or the data and faults the setup names) or a transport the
// test scripts; stepped to a state, looked at, touched and drawn. Every progress update the
// loading screen is told is kept in `progress`.
//
//   StatsScreen screen;                                   // Android, the demo data
//   ASSERT_TRUE(screen.started) << screen.error;
//   screen.Launch({{"CompId", "demo"}});
//   ASSERT_TRUE(screen.WaitFor(AppStates::MatchListing));
//   screen.Touch("Canvas/DataMenues/RunningMatches/MatchMenuItem0");
//   const Texture& picture = screen.Draw();
//
//   StatsScreen run(StatsSetup::Scripted());              // the test answers every request
//   run.transport->Respond(url, 200, body);
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "SampleBackend.h"
#include "host/DesktopSystem.h"
#include "matchdata/KLOStatsData.h"
#include "platform/net/HttpClient.h"
#include "platform/net/MemoryTransport.h"
#include "platform/ui/Ui.h"
#include "shell/KLOAppStates.h"

struct FreshRunContext;

struct StatsSetup {
    RunPlatform platform = RunPlatform::Android;
    // A scripted transport (StatsScreen::transport) in place of the sample backend.
    bool scripted = false;
    SampleBackendOptions backend;
    HttpSettings http;
    // When set, the display culture and time zone of a run context of the screen's own.
    std::string culture;
    std::string timeZone;

    static StatsSetup Scripted(RunPlatform platform = RunPlatform::Android);
    static StatsSetup Serving(SampleBackendOptions backend);
};

class StatsScreen {
public:
    explicit StatsScreen(StatsSetup setup = {});
    ~StatsScreen();
    StatsScreen(const StatsScreen&) = delete;
    StatsScreen& operator=(const StatsScreen&) = delete;

    // Android: the host's launch intent names the screen and its parameters (the backend's URL
    // unless `extras` names one).
    void Launch(std::map<std::string, std::string> extras);
    // iOS: the host loads the system, then sends the parameters and the screen name.
    void LaunchOnIos(const std::string& comp, const std::string& baseUrl = "");

    Engine& engine() { return system.engine; }
    // The statistics scene's last published state; none before the scene has loaded.
    std::optional<KLOAppStates::AppStates> State();
    bool WaitFor(KLOAppStates::AppStates state, double seconds = 120);
    // WaitFor, then two frames more, so that what the state shows has had its first frame.
    bool WaitForShown(KLOAppStates::AppStates state);
    bool WaitForScene();
    // Until the load has ended one way or the other: a list, a message, or nothing more
    // happening for a (virtual) while.
    void Settle();

    SceneObject* Object(const std::string& path);
    // The object at `path`; throws when there is none.
    SceneObject& At(const std::string& path);
    // The first object called `name` anywhere under `under`.
    SceneObject* Named(const std::string& under, const std::string& name);
    bool Active(const std::string& path);
    std::string Text(const std::string& path);
    std::string TextNamed(const std::string& under, const std::string& name);
    // The "_MainTex" of a surface's material.
    TexturePtr Picture(SceneObject* object, std::size_t material = 0);
    TexturePtr Picture(const std::string& path, std::size_t material = 0);
    ScreenRect Rect(const std::string& path);
    // The day's record of the match `id`, if the list has one.
    KLOStatsData::MatchStatsPtr Match(const std::string& id);

    // Through the hit test at what the user sees at `path`, then two frames.
    void Tap(const std::string& path);
    // A finger down, a frame, and up at the centre of `path`, then two frames.
    void Touch(const std::string& path);
    const Texture& Draw();

    // The backend's access-log lines, once `count` of them have arrived.
    std::vector<std::string> AccessLog(std::size_t count);
    // Lines that are `line`, that start with `prefix`, that contain `part`.
    std::size_t Count(const std::string& line);
    std::size_t CountStarting(const std::string& prefix);
    std::size_t Requests(const std::string& part);

    std::unique_ptr<FreshRunContext> ownContext;
    std::shared_ptr<MemoryTransport> transport;  // scripted only
    std::unique_ptr<SampleBackend> backend;      // none when scripted
    bool started = false;
    std::string error;
    DesktopSystem system;
    std::vector<std::string> progress;  // "text:percent"

private:
    Registration progressHook;
};
