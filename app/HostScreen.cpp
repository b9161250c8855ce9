/*
 * Builds the scene that stands in for the host app, with a button that launches the system again,
 * and echoes a run's progress to standard output. Scene loads are printed from a log sink as they
 * are logged. App states are polled, so they and the hook-up to loading progress depend on calls
 * to Report.
 */
#include "app/HostScreen.h"

#include <iostream>

#include "platform/engine/Log.h"
#include "platform/ui/Ui.h"
#include "scenes/Scenes.h"
#include "shell/AppStatesPublisher.h"
#include "shell/LoadingScreenManager.h"

namespace {

// The host screen's control: launches the system again, as the host app would.
class HostRelaunch final : public Component {
public:
    void Relaunch() {
        Log::Info("the host launches the system again");
        GetEngine().Launch("Launcher");
    }
};

void BuildHostScreen(SceneBuilder& scene) {
    SceneObject& canvas = MakeCanvas(scene);
    SceneObject& background = MakeRect(canvas, "Background", 0, 0, 0, 0);
    // The rect is created with zero size, so its extent comes from this call.
    background.Get<UiRect>()->Stretch();
    background.Add<ImageElement>().colour = Colour{0.93f, 0.93f, 0.95f, 1};
    MakeLabel(canvas, "Title", "Host app", 0, 300, 900, 120, 72).bold = true;
    MakeLabel(canvas, "Hint", "The handball screens have handed control back.", 0, 150, 900, 100,
              36);
    SceneObject& launch = MakeRect(canvas, "LaunchAgain", 0, -100, 600, 140);
    launch.Add<ImageElement>().colour = Colour{0.06f, 0.16f, 0.38f, 1};
    auto& relaunch = launch.Add<HostRelaunch>();
    launch.Add<Button>().onClick.Add(relaunch, &HostRelaunch::Relaunch);
    MakeLabel(launch, "Label", "Open the handball screens", 0, 0, 600, 140, 36).colour =
        Colour{1, 1, 1, 1};
}

}  // namespace

void RegisterHostScreen(SceneRegistry& registry) {
    registry.Register(kHostScreen, BuildHostScreen);
}

HostConsole::HostConsole(Engine& e) : engine(e) {
    sink = Log::AddSink([](const LogLine& line) {
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test.
        if (line.text.rfind("scene loaded: ", 0) == 0) {
            std::cout << line.text << std::endl;
        }
    });
}

void HostConsole::Report() {
    auto* publisher = engine.FindFirst<AppStatesPublisher>();
    if (publisher != watchedPublisher) {
        watchedPublisher = publisher;
        // -1 means no state seen yet: a new publisher's first state is recorded but not printed.
        // States 2, 2, 3 over three reports print once, at 3.
        lastState = -1;
    }
    if (publisher && publisher->Initialised()) {
        const int state = static_cast<int>(publisher->currentState);
        if (state != lastState && lastState != -1) {
            std::cout << "app state: " << KLOAppStates::AppStateName(publisher->currentState)
                      << std::endl;
        }
        lastState = state;
    }
    auto* loading = engine.FindFirst<LoadingScreenManager>();
    // Subscribes once per manager; without the comparison each report would add another handler.
    if (loading && loading != watchedLoading) {
        watchedLoading = loading;
        loading->ProgressUpdated.Add(
            *loading, "console", [loading](std::int32_t progress, const std::string& text) {
                // Tested at every update, so progress made while the loading screen is hidden
                // prints nothing.
                if (loading->LoadingScreen && loading->LoadingScreen->ActiveInHierarchy()) {
                    std::cout << "loading: " << text << " " << progress << std::endl;
                }
            });
    }
}
