/*
 * Brings the engine to a wanted screen by launching a scene, touching controls and stepping until
 * a condition holds, then steps on so that animations settle before anything is measured. A
 * condition that is not reached ends the program through BenchFail, so a benchmark does not time
 * the wrong screen. Both screens fetch their data from one shared backend, whose URL must be
 * handed over before Launch.
 */
#include "BenchScenes.h"

#include <vector>

#include "camerafilters/FilterSnapButton.h"
#include "matchdata/DataLocator.h"
#include "platform/data/Files.h"
#include "platform/data/RunSettings.h"

using KLOAppStates::AppStates;

namespace {

struct Backend {
    SampleBackend server;
    Backend() {
        std::string error;
        if (!server.Start(&error)) {
            BenchFail("sample backend: " + error);
        }
    }
};

}  // namespace

SampleBackend& TheBackend() {
    // Started by the first call. A static screen whose constructor calls this finishes
    // construction after the backend and is therefore destroyed before it.
    static Backend backend;
    return backend.server;
}

bool Active(Engine& engine, const std::string& path) {
    SceneObject* o = engine.FindPath(path);
    // A path that finds nothing counts as inactive, the same as a hidden object.
    return o && o->ActiveInHierarchy();
}

void TouchAt(DesktopSystem& system, glm::vec2 at) {
    system.input.TouchDown(0, at.x, at.y);
    // Press and release get a frame each, so the engine steps once with the finger down.
    system.Step();
    system.input.TouchUp(0, at.x, at.y);
    system.Step();
}

void TouchObject(DesktopSystem& system, const std::string& path) {
    SceneObject* o = system.engine.FindPath(path);
    UiRect* rect = o ? o->Get<UiRect>() : nullptr;
    if (!rect) {
        BenchFail("nothing to touch at " + path);
    }
    TouchAt(system, rect->WorldRect().Centre());
}

StatsScreen::StatsScreen() {
    // The list is static and outlives a screen, so it is emptied before the launch.
    DataLocator::matchesList.reset();
    system.engine.SetPlatform(RunPlatform::Android);
    system.host.extras = {
        {"SceneName", "MatchStats"}, {"CompId", "demo"}, {"BaseUrl", TheBackend().BaseUrl()}};
    system.Launch("Launcher");
    if (!system.StepUntil([this] { return State() == AppStates::MatchListing; }, 6000)) {
        BenchFail("the demo day's list did not show");
    }
    system.StepFrames(120);
}

std::optional<AppStates> StatsScreen::State() {
    auto* publisher = system.engine.FindFirst<AppStatesPublisher>();
    // Until the scene and its publisher exist the result is empty, which equals no state, so waits
    // that compare it simply go on.
    if (system.engine.CurrentSceneName() != "StatsScene" || !publisher) {
        return std::nullopt;
    }
    return publisher->currentState;
}

void StatsScreen::OpenFinishedMatch() {
    // Benchmark functions can be entered repeatedly; a second call must not touch the list again.
    if (State() == AppStates::MatchStats) {
        return;
    }
    TouchObject(system, "Canvas/DataMenues/FinishedMatches/MatchMenuItem0");
    if (!system.StepUntil([this] { return State() == AppStates::MatchStats; }, 6000)) {
        BenchFail("the finished match did not open");
    }
    system.StepFrames(120);
}

void StatsScreen::OpenCard() {
    OpenFinishedMatch();
    const std::string big = "Canvas/DataMenues/MatchDisplay/BigCardB/BigDisplay";
    if (Active(system.engine, big)) {
        return;
    }
    TouchObject(system, "Canvas/DataMenues/MatchDisplay/TeamBDisplay/PlayerCard5");
    system.StepFrames(120);  // the card has grown
    if (!Active(system.engine, big)) {
        BenchFail("the enlarged card did not open");
    }
}

FilterScreen::FilterScreen() {
    // The static setters below write into the context this makes current; it is released before
    // the system takes that context.
    std::optional<RunContext::Use> inUse(std::in_place, *context);
    AppFolders::SetTemporaryCacheFolder((folders.Path() / "cache").string());
    AppFolders::SetDataFolder((folders.Path() / "data").string());
    AppFolders::SetPicturesFolder((folders.Path() / "pictures").string());
    if (!RunSettings::SetBackendBaseUrl(TheBackend().BaseUrl())) {
        BenchFail("the backend URL was refused");
    }
    inUse.reset();
    system =
        std::make_unique<DesktopSystem>(/*virtualTime=*/true, nullptr, HttpSettings{}, context);
    system->Launch("CamFilter");
    // A panel not yet shown also counts as inactive, so without this frame the wait could end at
    // once.
    system->Step();
    if (!system->StepUntil([this] { return !Active(system->engine, "Canvas/ProgressPanel"); },
                           6000) ||
        Active(system->engine, "Canvas/MessagePanel")) {
        BenchFail("the filter catalogue did not load");
    }
    system->StepFrames(600);  // the strip comes to rest
}

Button& FilterScreen::NeighbourOfTheSelected() {
    std::vector<FilterSnapButton*> buttons;
    for (int i = 0;; ++i) {
        SceneObject* o = system->engine.FindPath(
            "Canvas/CategoryScroller/trophy/ContentPanel/FilterButton" + std::to_string(i));
        if (!o) {
            break;
        }
        // May be null; it is kept so that indexes still match the button numbers.
        buttons.push_back(o->Get<FilterSnapButton>());
    }
    for (std::size_t i = 0; i < buttons.size() && buttons.size() > 1; ++i) {
        if (buttons[i] && buttons[i]->Selected) {
            // Takes the next button, or the previous one at the end: of three, 0 gives 1 and 2
            // gives 1. The size check above keeps i - 1 from going below zero.
            FilterSnapButton* next = buttons[i + 1 < buttons.size() ? i + 1 : i - 1];
            if (Button* button = next ? next->Object().Get<Button>() : nullptr) {
                return *button;
            }
        }
    }
    BenchFail("no selected filter with a neighbour");
}
