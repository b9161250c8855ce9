// Match statistics: the loading screen, the messages, the back controls and the backend client.
// The backend client's object starts inactive and is switched on by an early component once the
// app-state publisher has collected its subscribers, so that its first publish reaches them.
#include "matchdata/BackendModule.h"
#include "matchdata/DataLocator.h"
#include "matchdata/MatchUpdateCenter.h"
#include "platform/engine/ActivateObjects.h"
#include "platform/ui/Ui.h"
#include "scenes/Scenes.h"
#include "shell/AppStatesPublisher.h"
#include "shell/BackButtonManager.h"
#include "shell/DataVisualizerManager.h"
#include "shell/IosBackTest.h"
#include "shell/LoadingScreenManager.h"
#include "shell/SceneConfig.h"

namespace {

const Colour kWhite{1, 1, 1, 1};
const Colour kNavy{0.06f, 0.16f, 0.38f, 1};

SceneObject& Message(SceneObject& parent, const char* name, const char* text) {
    SceneObject& panel = MakeRect(parent, name, 0, 0, 900, 300);
    panel.Add<ImageElement>().colour = Colour{1, 1, 1, 0.95f};
    MakeLabel(panel, "Text", text, 0, 0, 860, 260, 48);
    panel.SetActive(false);
    return panel;
}

SceneObject& Control(SceneObject& parent, const char* name, const char* text, float x, float y) {
    SceneObject& control = MakeRect(parent, name, x, y, 220, 110);
    control.Add<ImageElement>().colour = kWhite;
    control.Add<Button>();
    MakeLabel(control, "Label", text, 0, 0, 220, 110, 40);
    return control;
}

}  // namespace

void BuildStatsScene(SceneBuilder& scene) {
    scene.Object("SceneConfig").Add<SceneConfig>().PortraitMode = true;
    scene.Object("AppStatesPublisher").Add<AppStatesPublisher>();

    SceneObject& canvas = MakeCanvas(scene);
    SceneObject& background = MakeRect(canvas, "Background", 0, 0, 0, 0);
    background.Get<UiRect>()->stretch = true;
    background.Add<ImageElement>().colour = kNavy;

    SceneObject& header = MakeRect(canvas, "Header", 0, 880, 1080, 160);
    header.Get<UiRect>()->anchor = {0.5f, 0.5f};
    auto& title = MakeLabel(header, "Title", "Today's matches", 0, 0, 700, 120, 60);
    title.colour = kWhite;
    title.bold = true;
    SceneObject& indicator = MakeRect(header, "Indecator", 480, 0, 40, 40);
    auto& indicatorImage = indicator.Add<ImageElement>();
    indicatorImage.colour = Colour{0.2f, 0.8f, 0.3f, 1};

    // The data screens, swapped for the no-connection message on a connection error.
    SceneObject& dataMenus = MakeRect(canvas, "DataMenues", 0, 0, 0, 0);
    dataMenus.Get<UiRect>()->stretch = true;
    SceneObject& noMatches =
        Message(dataMenus, "NoMatchesToDesplay", "No matches to display today");
    SceneObject& notStarted =
        Message(dataMenus, "MatchNotStarted", "The match has not started yet");
    SceneObject& unreadable =
        Message(dataMenus, "ErrorMessage", "Something went wrong. Please try again later.");
    SceneObject& noInternet = Message(canvas, "NoIntrnetMaessage", "No internet connection");

    // Back controls: from the detail to the list, and on iOS back to the host app.
    SceneObject& backControls = canvas.Child("BackControls");
    SceneObject& back = Control(backControls, "Backbutton", "Back", -400, 880);
    SceneObject& iosBack = Control(backControls, "IOSBAck", "Close", -400, 880);
    auto& backManager = backControls.Add<BackButtonManager>();
    backManager.Backbutton = back;
    backManager.IOSBAck = iosBack;
    auto& iosBackTest = iosBack.Add<IosBackTest>();
    iosBack.Get<Button>()->onClick.Add(iosBackTest, &IosBackTest::OnBackClicked);

    // The loading screen, shown while the app state is LoadingScreen.
    SceneObject& loading = MakeRect(canvas, "LoadingScreen", 0, 0, 0, 0);
    loading.Get<UiRect>()->stretch = true;
    loading.Add<ImageElement>().colour = kNavy;
    auto& progress = MakeLabel(loading, "ProgressText", "0", 0, 60, 600, 200, 140);
    progress.colour = kWhite;
    progress.bold = true;
    auto& caption = MakeLabel(loading, "LoadingText", "", 0, -120, 900, 100, 48);
    caption.colour = kWhite;
    auto& loadingManager = scene.Object("LoadingScreenManager").Add<LoadingScreenManager>();
    loadingManager.LoadingScreen = loading;
    loadingManager.ProgressText = progress;
    loadingManager.LoadingText = caption;
    loading.SetActive(false);

    auto& visualizer = scene.Object("DataVisualizerManager").Add<DataVisualizerManager>();
    visualizer.DataMenues = dataMenus;
    visualizer.NoIntrnetMaessage = noInternet;

    scene.Object("MatchUpdateCenter").Add<MatchUpdateCenter>();
    scene.Object("DataLocator").Add<DataLocator>();

    // The backend client: its object is switched on after the publisher has initialised.
    SceneObject& backendObject = scene.Object("BackendModule");
    auto& backend = backendObject.Add<BackendModule>();
    backend.NoMatchesToDesplay = noMatches;
    backend.MatchNotStarted = notStarted;
    backend.UnreadableResponse = unreadable;
    backend.Indecator = indicatorImage;
    backend.BaseUrl = "http://127.0.0.1:8080/";
    backend.Logtext = MakeLabel(canvas, "Logtext", "", 0, -880, 1000, 120, 24);
    backend.NoInternetCOnnection.Add(visualizer, &DataVisualizerManager::OnNoInternetConnection);
    backendObject.SetActive(false);

    auto& startup = scene.Object("Startup").Add<ActivateObjects>();
    startup.Targets.emplace_back(backendObject);
}
