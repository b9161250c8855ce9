// The statistics screen on Android against the sample backend (the demo data, or what the
// options give it), stepped to a state, tapped and drawn on request.
//
//   StatsOnScreen screen;
//   ASSERT_TRUE(screen.started) << screen.error;
//   screen.Launch("demo");
//   ASSERT_TRUE(screen.WaitFor(AppStates::MatchListing));
//   const Texture& picture = screen.Draw();
#pragma once

#include <stdexcept>
#include <string>
#include <utility>

#include "SampleBackend.h"
#include "app/DesktopSystem.h"
#include "matchdata/DataLocator.h"
#include "platform/render/ScreenCapture.h"
#include "platform/ui/Ui.h"
#include "shell/AppStatesPublisher.h"

struct StatsOnScreen {
    explicit StatsOnScreen(SampleBackendOptions options = {}) : backend(std::move(options)) {}

    SampleBackend backend;
    std::string error;
    bool started = backend.Start(&error);
    DesktopSystem system{true};

    void Launch(const std::string& comp, const std::string& baseUrl = "") {
        system.engine.SetPlatform(RunPlatform::Android);
        system.host.extras = {{"SceneName", "MatchStats"},
                              {"CompId", comp},
                              {"BaseUrl", baseUrl.empty() ? backend.BaseUrl() : baseUrl}};
        DataLocator::matchesList.reset();
        system.Launch("Launcher");
    }
    // Also steps two frames more, so that what the state showed has had its first frame.
    bool WaitFor(KLOAppStates::AppStates state) {
        const bool reached = system.StepUntil(
            [&] {
                auto* publisher = system.engine.FindFirst<AppStatesPublisher>();
                return publisher && system.engine.CurrentSceneName() == "StatsScene" &&
                       publisher->currentState == state;
            },
            6000);
        system.StepFrames(2);
        return reached;
    }
    SceneObject& At(const std::string& path) {
        SceneObject* o = system.engine.FindPath(path);
        if (!o) {
            throw std::runtime_error("no object at " + path);
        }
        return *o;
    }
    ScreenRect Rect(const std::string& path) { return At(path).Get<UiRect>()->WorldRect(); }
    void Tap(const std::string& path) {
        system.input.Tap(At(path));
        system.StepFrames(2);
    }
    const Texture& Draw() {
        system.renderer.DrawScreen(system.engine);
        return ScreenPicture::Current();
    }
};
