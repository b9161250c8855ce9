// The contract with the host: launch parameters on Android and iOS, scene navigation, the iOS
// hand-back, and the small scene-level components of the first scenes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include "platform/devices/HostBridge.h"
#include "platform/devices/desktop/DesktopHost.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/input/Input.h"
#include "platform/net/HttpClient.h"
#include "platform/net/MemoryTransport.h"
#include "platform/ui/Ui.h"
#include "scenes/Scenes.h"
#include "shell/DatatAcrossScenes.h"
#include "shell/DisplayNativeMessage.h"
#include "shell/IosBackTest.h"
#include "shell/SceneConfig.h"
#include "shell/SceneNavigator.h"
#include "shell/SplashScreenController.h"
#include "shell/UniyNativeStarter.h"
#include "support/SceneHarness.h"

using ::testing::ElementsAre;

namespace {

// The system as a host starts it, with every scene registered and requests answered in memory.
struct System : SceneHarness {
    // Prepares the engine but loads no scene, so a test can still set extras, replace a service or
    // register its own scene before it calls Launch. The members used here are already constructed
    // when this body runs.
    explicit System(RunPlatform platform) {
        engine.SetPlatform(platform);
        engine.Provide<HostBridge>(&host);
        engine.Provide<HttpClient>(&http);
        // Polls the client at the start of each frame, so the requests of a scene move on as a
        // test steps the engine.
        pollHook = engine.AddFrameStartHook([this] { http.Poll(); });
        RegisterScenes(engine.Scenes());
    }

    // Gives null when the path finds no object, so tests assert the result before they read its
    // text.
    TextLabel* Label(const char* path) {
        SceneObject* o = engine.FindPath(path);
        return o ? o->Get<TextLabel>() : nullptr;
    }

    DesktopHost host;
    Input input{engine};
    // Declared before the client, whose initializer takes this pointer. The test keeps its own
    // share so that it can ask which URLs were requested.
    std::shared_ptr<MemoryTransport> transport = std::make_shared<MemoryTransport>();
    HttpClient http{transport};
    // Declared last and therefore destroyed first, while the client that the hook's lambda uses
    // still exists.
    Registration pollHook;
};

// Copies the three shared values in the order in which SetData2Hold takes them, so one ElementsAre
// can check them together.
std::vector<std::string> Values() {
    return {DatatAcrossScenes::CompID, DatatAcrossScenes::MatchID, DatatAcrossScenes::BaseURL};
}

std::size_t WarningsAndErrors() {
    std::size_t n = 0;
    for (auto& line : Log::Lines()) {
        // The comparison adds one for each line of any level other than Info.
        n += line.level != LogLevel::Info;
    }
    return n;
}

class HostLaunchTest : public ::testing::Test {
protected:
    // The values are static and outlive each System, so without this reset one test would start
    // with what another left behind.
    void SetUp() override { DatatAcrossScenes::SetData2Hold("", "", ""); }
};

TEST_F(HostLaunchTest, OnAndroidTheLaunchIntentsScreenNameOpensOnlyAnExactlyKnownScene) {
    // A name must match in case and spacing: "matchstats" and "MatchStats " both leave the
    // Launcher open. The scene's own name, "StatsScene", is not a screen name either and opens
    // nothing.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"MatchStats", "StatsScene"}, {"CameraFilters", "CamFilter"},
        {"matchstats", "Launcher"},   {"MATCHSTATS", "Launcher"},
        {"Matchstats", "Launcher"},   {"cameraFilters", "Launcher"},
        {" MatchStats", "Launcher"},  {"MatchStats ", "Launcher"},
        {"StatsScene", "Launcher"},   {"", "Launcher"},
    };
    for (const auto& [screen, scene] : cases) {
        SCOPED_TRACE("SceneName=\"" + screen + "\"");
        System system(RunPlatform::Android);
        system.host.extras["SceneName"] = screen;
        system.engine.Launch("Launcher");
        // The scene change requested at launch is not immediate, so several frames pass before the
        // current scene is read.
        system.Step(5);
        EXPECT_EQ(system.engine.CurrentSceneName(), scene);
        if (scene == "Launcher") {
            auto* navigator = system.engine.FindFirst<SceneNavigator>();
            ASSERT_NE(navigator, nullptr);
            // The flag says that a screen name was present, not that it was known: it is true even
            // for the empty string in the last case.
            EXPECT_TRUE(navigator->hasExtras);
            EXPECT_EQ(WarningsAndErrors(), 0u) << "an unknown screen name is not reported";
        }
    }
}

TEST_F(HostLaunchTest, WithoutAScreenNameOrOffAndroidTheFirstSceneStays) {
    {
        System system(RunPlatform::Android);
        // A competition without a screen name does not count as extras for the navigator, so
        // hasExtras stays false below.
        system.host.extras["CompId"] = "42";
        system.engine.Launch("Launcher");
        system.Step(5);
        EXPECT_EQ(system.engine.CurrentSceneName(), "Launcher");
        EXPECT_FALSE(system.engine.FindFirst<SceneNavigator>()->hasExtras);
    }
    // The same extra that opens the statistics on Android is set here, so the platform alone makes
    // the difference.
    for (auto platform : {RunPlatform::IOS, RunPlatform::Editor}) {
        SCOPED_TRACE(std::string(RunPlatformName(platform)));
        System system(platform);
        system.host.extras["SceneName"] = "MatchStats";  // only Android reads the intent
        system.engine.Launch("Launcher");
        system.Step(5);
        EXPECT_EQ(system.engine.CurrentSceneName(), "Launcher");
    }
}

// A host that reached the system without an activity: neither the navigator nor the statistics
// client can read the launch intent; each says so and starts nothing.
TEST_F(HostLaunchTest, OnAndroidWithoutAnActivityNothingStartsAndTheLogSaysWhy) {
    const char* kNoActivity = "no Android activity: the launch intent cannot be read";
    for (const char* scene : {"Launcher", "StatsScene"}) {
        SCOPED_TRACE(scene);
        System system(RunPlatform::Android);
        // Replaces the bridge that the constructor provided. The extras are still filled in below,
        // but the engine no longer has a host to read them from.
        system.engine.Provide<HostBridge>(nullptr);
        system.host.extras["SceneName"] = "MatchStats";
        system.host.extras["CompId"] = "42";
        // Both passes of the loop look for the same message, so the count is taken first and one
        // more line is expected, whatever the log already held.
        const std::size_t before = Log::Count(kNoActivity);
        system.engine.Launch(scene);
        system.Step(5);
        EXPECT_EQ(system.engine.CurrentSceneName(), scene);
        EXPECT_EQ(Log::Count(kNoActivity), before + 1);
        EXPECT_TRUE(system.transport->StartedUrls().empty());
        // The check applies only where the scene has a navigator; the pointer may be null for the
        // other one.
        if (auto* navigator = system.engine.FindFirst<SceneNavigator>()) {
            EXPECT_FALSE(navigator->hasExtras);
        }
    }
}

// Follows the order a host has to keep: load the navigator's scene, send the three values, and ask
// for the screen last, because the statistics scene builds its first request from values that are
// already set.
TEST_F(HostLaunchTest, OnIosTheHostsMessagesOpenTheStatisticsInListModeForItsCompetition) {
    System system(RunPlatform::IOS);
    system.engine.Launch("Launcher");
    system.Step();
    EXPECT_TRUE(system.engine.SendMessage("SceneNavigator", "SetBaseUrl", "http://backend/api/"));
    EXPECT_TRUE(system.engine.SendMessage("SceneNavigator", "SetCompId", "42"));
    EXPECT_TRUE(system.engine.SendMessage("SceneNavigator", "SetMatchId", ""));
    EXPECT_THAT(Values(), ElementsAre("42", "", "http://backend/api/"));
    // Object and method are found by these strings, so the spelling must match the registered name
    // exactly.
    EXPECT_TRUE(system.engine.SendMessage("SceneNavigator", "LuanchSceneWithName", "MatchStats"));
    system.Step(3);
    EXPECT_EQ(system.engine.CurrentSceneName(), "StatsScene");
    EXPECT_THAT(Values(), ElementsAre("42", "", "http://backend/api/"))
        << "the values outlive the scene load";
    // List mode: today's matches of that competition.
    ASSERT_FALSE(system.transport->StartedUrls().empty());
    // rfind with position 0 tests only whether the URL starts with this text. The date after it is
    // left open because it changes with the day of the run.
    EXPECT_EQ(system.transport->StartedUrls()[0].rfind("http://backend/api/42/matches?date=", 0),
              0u)
        << system.transport->StartedUrls()[0];
}

// Tries a wrong case, a missing last letter, an empty name and the scene's own name. The valid
// name at the end shows that the navigator still answers, so the unchanged scene before it is the
// result of the names.
TEST_F(HostLaunchTest, OnIosOtherScreenNamesChangeNothing) {
    System system(RunPlatform::IOS);
    system.engine.Launch("Launcher");
    system.Step();
    for (const char* name : {"matchstats", "CameraFilter", "", "StatsScene"}) {
        system.engine.SendMessage("SceneNavigator", "LuanchSceneWithName", name);
    }
    system.Step(3);
    EXPECT_EQ(system.engine.CurrentSceneName(), "Launcher");
    system.engine.SendMessage("SceneNavigator", "LuanchSceneWithName", "CameraFilters");
    system.Step(2);
    EXPECT_EQ(system.engine.CurrentSceneName(), "CamFilter");
}

TEST_F(HostLaunchTest, ValuesSentBeforeTheNavigatorsSceneLoadedAreCleared) {
    System system(RunPlatform::IOS);
    // Set directly, because a message finds no receiver until the scene with the navigator is
    // loaded.
    DatatAcrossScenes::SetData2Hold("7", "8", "http://early/");
    EXPECT_FALSE(system.engine.SendMessage("SceneNavigator", "SetCompId", "9"))
        << "no navigator yet";
    system.engine.Launch("Launcher");
    system.Step();
    // Loading the navigator wipes even the values that were set directly, so a host must send its
    // values after the Launcher is up.
    EXPECT_THAT(Values(), ElementsAre("", "", ""));

    // Each activation of the navigator clears them again.
    system.engine.SendMessage("SceneNavigator", "SetCompId", "42");
    SceneObject* navigator = system.engine.FindPath("SceneNavigator");
    ASSERT_NE(navigator, nullptr);
    navigator->SetActive(false);
    // Switching the navigator off leaves the values alone; it is switching it on again that clears
    // them.
    EXPECT_EQ(DatatAcrossScenes::CompID, "42");
    navigator->SetActive(true);
    EXPECT_EQ(DatatAcrossScenes::CompID, "");
}

TEST_F(HostLaunchTest, TheIosHandBackClearsTheValuesAndUnloadsAndASecondLaunchStartsEmpty) {
    System system(RunPlatform::IOS);
    // Filled in when the builder runs during Launch. The builder captures it by reference, so it
    // has to outlive that call.
    IosBackTest* back = nullptr;
    system.engine.Scenes().Register("Host", [&](SceneBuilder& s) {
        SceneObject& control = s.Object("IOSBAck");
        auto& rect = control.Add<UiRect>();
        rect.size = {200, 100};
        back = &control.Add<IosBackTest>();
        control.Add<Button>().onClick.Add(*back, &IosBackTest::OnBackClicked);
    });
    system.engine.Launch("Host");
    system.Step();
    DatatAcrossScenes::SetData2Hold("42", "7", "http://backend/");
    system.input.Tap(*system.engine.FindPath("IOSBAck"));
    system.Step();
    EXPECT_THAT(Values(), ElementsAre("", "", ""));
    // One tap must clear the values once, so exactly one line is expected.
    EXPECT_EQ(Log::Count("Reset parameters to empty strings"), 1u);
    EXPECT_TRUE(system.engine.Unloaded());
    // No scene object is left after the unload, so pointers taken from the scene, such as back,
    // must not be used from here on.
    EXPECT_TRUE(system.engine.Roots().empty());
    EXPECT_FALSE(system.engine.QuitRequested()) << "iOS hands back; it does not quit";

    // The host loads the system again in the same process.
    system.engine.Launch("Launcher");
    system.Step();
    EXPECT_EQ(system.engine.CurrentSceneName(), "Launcher");
    EXPECT_THAT(Values(), ElementsAre("", "", ""));
    system.engine.SendMessage("SceneNavigator", "SetCompId", "43");
    // The navigator of the second launch receives messages like the first one did, so the unload
    // leaves nothing behind that blocks it.
    EXPECT_EQ(DatatAcrossScenes::CompID, "43");
}

TEST_F(HostLaunchTest, DisplayNativeMessageRunsTheThreeLabelsTogether) {
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"", "", ""}, "CompID =matchID =baseURL ="},
        {{"42", "", "http://b/"}, "CompID =42matchID =baseURL =http://b/"},
    };
    for (const auto& [values, text] : cases) {
        SCOPED_TRACE(text);
        System system(RunPlatform::IOS);
        // The values are set before the launch because the label's text is read after a single
        // frame.
        DatatAcrossScenes::SetData2Hold(values[0], values[1], values[2]);
        system.engine.Launch("screen1");
        system.Step();
        ASSERT_NE(system.Label("Canvas/LogScreen"), nullptr);
        EXPECT_EQ(system.Label("Canvas/LogScreen")->text, text);
    }
}

TEST_F(HostLaunchTest, TheStandAloneStarterSetsSampleValuesAndOpensScreen1) {
    System system(RunPlatform::Editor);
    system.engine.Launch("Launcher");
    system.Step();
    SceneObject* start = system.engine.FindPath("Canvas/StartWithoutHost");
    ASSERT_NE(start, nullptr);
    // The tap goes to a screen position and not to the object, so whatever lies on top at that
    // point can take it. That is what lets the splash block the first tap.
    const glm::vec2 centre = start->Get<UiRect>()->WorldPosition();
    auto tap = [&] {
        system.input.TouchDown(0, centre.x, centre.y);
        // A frame passes between press and release so that the engine sees them as two events. The
        // three frames after the release leave time for the scene change.
        system.Step();
        system.input.TouchUp(0, centre.x, centre.y);
        system.Step(3);
    };

    // The splash covers the control until it ends.
    tap();
    EXPECT_EQ(system.engine.CurrentSceneName(), "Launcher");
    // Two seconds are enough for the splash to end, after which the same tap at the same point
    // reaches the control.
    system.StepSeconds(2);
    EXPECT_FALSE(system.engine.FindPath("Canvas/SplashScreen")->ActiveSelf());
    tap();
    EXPECT_EQ(system.engine.CurrentSceneName(), "screen1");
    EXPECT_THAT(Values(), ElementsAre("1234", "5678", "baseurl"));
    ASSERT_NE(system.Label("Canvas/LogScreen"), nullptr);
    EXPECT_EQ(system.Label("Canvas/LogScreen")->text, "CompID =1234matchID =5678baseURL =baseurl");
}

// After one frame the sample values are set but the old scene is still current; the requested
// scene takes over in the next frame. The two checks pin that order.
TEST_F(HostLaunchTest, UniyNativeStarterStartsBeforeItsFirstFrame) {
    System system(RunPlatform::Editor);
    system.engine.Scenes().Register(
        "Start", [](SceneBuilder& s) { s.Object("Starter").Add<UniyNativeStarter>(); });
    system.engine.Launch("Start");
    system.Step();
    EXPECT_THAT(Values(), ElementsAre("1234", "5678", "baseurl"));
    EXPECT_EQ(system.engine.CurrentSceneName(), "Start");
    system.Step();
    EXPECT_EQ(system.engine.CurrentSceneName(), "screen1");
}

TEST_F(HostLaunchTest, SceneConfigSetsTheOrientationWhenCreated) {
    for (bool portrait : {true, false}) {
        SCOPED_TRACE(portrait ? "portrait" : "landscape");
        System system(RunPlatform::Android);
        // Starts from the opposite orientation, so the check can pass only if the component really
        // changes it.
        system.engine.SetOrientation(portrait ? ScreenOrientation::LandscapeLeft
                                              : ScreenOrientation::Portrait);
        system.engine.Scenes().Register("Config", [&](SceneBuilder& s) {
            // PortraitMode is assigned after Add returns, so the component has to read it later
            // than in its constructor for both cases to pass.
            s.Object("SceneConfig").Add<SceneConfig>().PortraitMode = portrait;
        });
        system.engine.Launch("Config");
        system.Step();
        EXPECT_EQ(system.engine.Orientation(),
                  portrait ? ScreenOrientation::Portrait : ScreenOrientation::LandscapeLeft);
    }
}

TEST_F(HostLaunchTest, EndingTheSplashTellsItsListenersThenHidesIt) {
    System system(RunPlatform::Editor);
    SplashScreenController* controller = nullptr;
    std::vector<bool> shownWhenTold;
    system.engine.Scenes().Register("Splash", [&](SceneBuilder& s) {
        SceneObject& splash = s.Object("Splash");
        controller = &splash.Add<SplashScreenController>();
        // The listener records whether the splash is still shown at the moment it is told. It
        // keeps its own pointer to the object because the builder's local names are gone when the
        // event fires.
        controller->OnSplashScreenEnded.Add(
            [&, o = &splash] { shownWhenTold.push_back(o->ActiveSelf()); });
    });
    system.engine.Launch("Splash");
    system.Step();
    controller->EndSplashScreen();
    // Exactly one entry, and it is true: the listener ran once, before the object was hidden.
    EXPECT_THAT(shownWhenTold, ElementsAre(true));
    EXPECT_FALSE(system.engine.FindPath("Splash")->ActiveSelf());
}

// The two waits put the end of the splash between one and two seconds after the first frame,
// without fixing the exact moment.
TEST_F(HostLaunchTest, TheLaunchersSplashEndsByItselfAfterAMoment) {
    System system(RunPlatform::Editor);
    system.engine.Launch("Launcher");
    system.Step();
    SceneObject* splash = system.engine.FindPath("Canvas/SplashScreen");
    ASSERT_NE(splash, nullptr);
    system.StepSeconds(1);
    EXPECT_TRUE(splash->ActiveSelf());
    system.StepSeconds(1);
    EXPECT_FALSE(splash->ActiveSelf());
}

}  // namespace
