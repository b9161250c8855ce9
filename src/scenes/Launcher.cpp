// The first scene: the navigator that opens the host's screen, and a splash that stays on
// screen when no known screen name arrives.
#include "platform/engine/ActivateObjects.h"
#include "platform/ui/Ui.h"
#include "scenes/Scenes.h"
#include "shell/SceneConfig.h"
#include "shell/SceneNavigator.h"
#include "shell/SplashScreenController.h"
#include "shell/UniyNativeStarter.h"

// Builds the launcher with the starter object first, because the button's switch needs it as a
// target, and then the canvas from back to front. A press on the button runs the switch, which
// activates the starter object and so lets its component run. The splash lies over all of this
// until its own timer calls the controller.
void BuildLauncher(SceneBuilder& scene) {
    scene.Object("SceneConfig").Add<SceneConfig>().PortraitMode = true;
    scene.Object("SceneNavigator").Add<SceneNavigator>();

    SceneObject& starter = scene.Object("UniyNativeStarter");
    starter.Add<UniyNativeStarter>();
    // Inactive from the start, so that the sample start waits for the button.
    starter.SetActive(false);

    SceneObject& canvas = MakeCanvas(scene);
    SceneObject& background = MakeRect(canvas, "Background", 0, 0, 0, 0);
    // The zero size passed above is a placeholder; stretching fits the rectangle to the canvas.
    background.Get<UiRect>()->Stretch();
    background.Add<ImageElement>().colour = Colour{0.06f, 0.16f, 0.38f, 1};
    auto& title = MakeLabel(canvas, "Title", "KLO Handball", 0, 200, 900, 160, 96);
    title.colour = Colour{1, 1, 1, 1};
    title.bold = true;
    MakeLabel(canvas, "Hint", "Waiting for the host app", 0, 0, 900, 80, 40).colour =
        Colour{0.85f, 0.9f, 1, 1};

    // Starts the system without a host, with sample parameters.
    SceneObject& standalone = MakeRect(canvas, "StartWithoutHost", 0, -300, 600, 120);
    standalone.Add<ImageElement>().colour = Colour{0.95f, 0.6f, 0.1f, 1};
    auto& starterSwitch = standalone.Add<ActivateObjects>();
    // Leaves the switch to the click; it must not activate the starter when the scene starts.
    starterSwitch.OnStart = false;
    starterSwitch.Targets.emplace_back(starter);
    standalone.Add<Button>().onClick.Add(starterSwitch, &ActivateObjects::ActivateAll);
    MakeLabel(standalone, "Label", "Start without host", 0, 0, 600, 120, 40);

    // Created last on the canvas, so it is drawn over the title, hint and button.
    SceneObject& splash = MakeRect(canvas, "SplashScreen", 0, 0, 0, 0);
    splash.Get<UiRect>()->Stretch();
    splash.Add<ImageElement>().colour = Colour{1, 1, 1, 1};
    MakeLabel(splash, "Logo", "KLO", 0, 0, 600, 300, 160).bold = true;
    auto& controller = splash.Add<SplashScreenController>();
    auto& timer = splash.Add<DelayedEvent>();
    timer.Seconds = 1.5;
    timer.Elapsed.Add(controller, &SplashScreenController::EndSplashScreen);
}
