// The statistics scene's screen furniture: back controls, loading screen, messages, error
// panel, canvas size and billboards.
#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "platform/engine/Log.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "shell/AppStateSetter.h"
#include "shell/AppStatesPublisher.h"
#include "shell/BackButtonManager.h"
#include "shell/BillBoardLabel.h"
#include "shell/CanvasAdjustment.h"
#include "shell/DataVisualizerManager.h"
#include "shell/ErrorMessagePanel.h"
#include "shell/LoadingScreenManager.h"
#include "support/SceneHarness.h"

using KLOAppStates::AppStates;

namespace {

// Builds a small scene by hand with a state publisher, the back controls and the loading screen,
// for tests that send states through it. A test calls Publish and then reads with Shown which
// objects are active, or looks at a manager through the pointers kept here. These pointers are set
// while the scene loads and are valid only as long as that scene is.
struct Screens : SceneHarness {
    Input input{engine};
    BackButtonManager* back = nullptr;
    LoadingScreenManager* loading = nullptr;
    AppStateSetter* setter = nullptr;

    explicit Screens(RunPlatform platform) {
        engine.SetPlatform(platform);
        engine.Scenes().Register("Screens", [this](SceneBuilder& scene) {
            scene.Object("Publisher").Add<AppStatesPublisher>();
            auto& manager = scene.Object("Back").Add<BackButtonManager>();
            // The fields are filled after Add has returned, so a manager can use them from its
            // first frame but not in its constructor.
            manager.Backbutton = scene.Object("Backbutton");
            manager.IOSBAck = scene.Object("IOSBAck");
            back = &manager;
            SceneObject& screen = scene.Object("LoadingScreen");
            auto& l = scene.Object("Loading").Add<LoadingScreenManager>();
            l.LoadingScreen = screen;
            l.ProgressText = screen.Child("ProgressText").Add<TextLabel>();
            l.LoadingText = screen.Child("LoadingText").Add<TextLabel>();
            loading = &l;
        });
        engine.LoadScene("Screens");
        // The first frame lets the components start before a test publishes anything. The setter
        // is created only afterwards, so no state is sent during the start.
        engine.Step();
        setter = &engine.CreateObject("Setter").Add<AppStateSetter>();
    }
    // The state must be stored first, since SetAppState takes no argument and sends what the field
    // holds. Subscribers react within the call, so tests check the result without another frame.
    void Publish(AppStates s) {
        setter->StateToPublish = s;
        setter->SetAppState();
    }
    // Reads the object's own switch and finds hidden objects as well. The name must exist in the
    // scene, because the result is used without a null check.
    bool Shown(const char* name) { return engine.FindPath(name)->ActiveSelf(); }
};

}  // namespace

// The manager waits for one state at a time. It first waits for the list; seeing that makes it
// wait for the detail, and only then does a detail show the in-app control. None in that phase
// also shows it, and sets the manager waiting for the list again. In each row exactly one of the
// two controls is visible.
TEST(BackButtonManager, FollowsTheStateMachineOnIos) {
    struct Step {
        AppStates publish;
        bool backShown;
        bool iosShown;
        AppStates interestAfter;
    };
    using S = AppStates;
    // The steps of a flow build on each other: each row starts from what the row before it left,
    // so they cannot be reordered.
    struct Flow {
        const char* name;
        std::vector<Step> steps;
    };
    const std::vector<Flow> flows = {
        {"list, select, detail, back",
         {{S::LoadingScreen, false, true, S::MatchListing},
          {S::MatchListing, false, true, S::MatchStats},
          {S::LoadingScreen, false, true, S::MatchStats},
          {S::MatchStats, true, false, S::MatchStats},
          {S::MatchListing, false, true, S::MatchStats}}},
        {"a failing selection shows the in-app back control",
         {{S::MatchListing, false, true, S::MatchStats},
          {S::LoadingScreen, false, true, S::MatchStats},
          {S::None, true, false, S::MatchListing},
          {S::MatchListing, false, true, S::MatchStats},
          {S::MatchStats, true, false, S::MatchStats}}},
        {"from (true, MatchListing) a detail shows it and None or loading hide it",
         {{S::MatchListing, false, true, S::MatchStats},
          {S::None, true, false, S::MatchListing},
          {S::MatchStats, true, false, S::MatchListing},
          {S::LoadingScreen, false, true, S::MatchListing}}},
        {"single match: the list never shows, so neither does the in-app back",
         {{S::LoadingScreen, false, true, S::MatchListing},
          {S::MatchStats, false, true, S::MatchListing},
          {S::None, false, true, S::MatchListing}}},
    };
    for (const Flow& flow : flows) {
        SCOPED_TRACE(flow.name);
        // A new scene for each flow, so that each one begins with the in-app control hidden and
        // the iOS control shown.
        Screens s(RunPlatform::IOS);
        EXPECT_FALSE(s.Shown("Backbutton"));
        EXPECT_TRUE(s.Shown("IOSBAck"));
        for (std::size_t i = 0; i < flow.steps.size(); ++i) {
            SCOPED_TRACE(i);
            const Step& step = flow.steps[i];
            s.Publish(step.publish);
            EXPECT_EQ(s.Shown("Backbutton"), step.backShown);
            EXPECT_EQ(s.Shown("IOSBAck"), step.iosShown);
            // This shows why a row behaves as it does. In the single-match flow it stays at
            // MatchListing, so the published MatchStats is not the awaited state and the in-app
            // control stays hidden.
            EXPECT_EQ(s.back->stateSubscriber->StateOfIntrest, step.interestAfter);
        }
    }
}

// Runs through list and detail, the sequence that shows the in-app control, and checks the iOS
// control both before and after it.
TEST(BackButtonManager, TheIosControlStaysHiddenElsewhere) {
    Screens s(RunPlatform::Android);
    EXPECT_FALSE(s.Shown("IOSBAck"));
    s.Publish(AppStates::MatchListing);
    s.Publish(AppStates::MatchStats);
    EXPECT_TRUE(s.Shown("Backbutton"));
    EXPECT_FALSE(s.Shown("IOSBAck"));
}

TEST(BackButtonManager, TheAndroidBackKeyQuitsInEveryState) {
    using S = AppStates;
    // Each case lists the states to publish in order, because the manager's condition depends on
    // the path and not just on the last state.
    struct Case {
        const char* state;
        std::vector<AppStates> published;  // how the screen got there
    };
    const Case cases[] = {
        {"before any state", {}},
        {"loading", {S::LoadingScreen}},
        {"the list", {S::LoadingScreen, S::MatchListing}},
        {"a match's detail", {S::MatchListing, S::LoadingScreen, S::MatchStats}},
        {"a single match's detail", {S::LoadingScreen, S::MatchStats}},
        {"none after a failing selection", {S::MatchListing, S::LoadingScreen, S::None}},
        {"none", {S::None}},
    };
    for (RunPlatform platform : {RunPlatform::Android, RunPlatform::IOS}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(RunPlatformName(platform)) + ", " + c.state);
            Screens s(platform);
            for (AppStates state : c.published) {
                s.Publish(state);
            }
            s.engine.Step();
            // Checked before the key is pressed, so that a quit seen afterwards can only come from
            // the key.
            ASSERT_FALSE(s.engine.QuitRequested()) << "not before the key";
            s.input.KeyDown(Key::Escape);
            s.engine.Step();
            // The same key in the same state must do nothing on iOS, so the expected value follows
            // the platform.
            EXPECT_EQ(s.engine.QuitRequested(), platform == RunPlatform::Android);
        }
    }
}

TEST(LoadingScreenManager, ShowsProgressAndKeepsTheCaption) {
    Screens s(RunPlatform::Android);
    s.Publish(AppStates::LoadingScreen);
    EXPECT_TRUE(s.Shown("LoadingScreen"));
    s.loading->UpdateProgress(66, "Loading matches");
    EXPECT_EQ(s.loading->ProgressText->text, "66");
    EXPECT_EQ(s.loading->LoadingText->text, "Loading matches");
    s.Publish(AppStates::MatchListing);
    EXPECT_FALSE(s.Shown("LoadingScreen"));
    s.loading->UpdateProgress(-5, "hidden");  // only the texts change while hidden
    // The number is written as given, with no lower limit, so a negative value appears with its
    // sign.
    EXPECT_EQ(s.loading->ProgressText->text, "-5");
    EXPECT_FALSE(s.Shown("LoadingScreen"));
    s.Publish(AppStates::LoadingScreen);
    // Showing the screen again sets the number back to 0 but leaves the caption, so the text sent
    // while it was hidden is what appears.
    EXPECT_EQ(s.loading->ProgressText->text, "0");
    EXPECT_EQ(s.loading->LoadingText->text, "hidden");
}

TEST(DataVisualizerManager, SwapsTheMenusForTheNoConnectionMessage) {
    SceneHarness scene;
    Engine& engine = scene.engine;
    auto& menus = engine.CreateObject("Menus");
    auto& message = engine.CreateObject("Message");
    // Starts hidden, the opposite of the expected result, so the check proves that the call
    // switched it on.
    message.SetActive(false);
    auto& v = engine.CreateObject("V").Add<DataVisualizerManager>();
    v.DataMenues = menus;
    v.NoIntrnetMaessage = message;
    v.OnNoInternetConnection();
    EXPECT_TRUE(message.ActiveSelf());
    EXPECT_FALSE(menus.ActiveSelf());
}

TEST(ErrorMessagePanel, ListensFromItsFirstFrameOn) {
    SceneHarness scene;
    Engine& engine = scene.engine;
    auto& panelObject = engine.CreateObject("Panel");
    auto& panel = engine.CreateObject("Error").Add<ErrorMessagePanel>();
    panel.MessagePanel = panelObject;
    panel.SomethingWentWrong.Invoke();  // before its first frame: nobody listens yet
    EXPECT_TRUE(panelObject.ActiveSelf());
    // The first frame does two things the next checks depend on: it hides the panel, and it starts
    // listening to the event.
    engine.Step();
    EXPECT_FALSE(panelObject.ActiveSelf());
    panel.SomethingWentWrong.Invoke();
    EXPECT_TRUE(panelObject.ActiveSelf());
}

TEST(CanvasAdjustment, SizesItsRectangleToTheScreenAndLogsIt) {
    SceneHarness scene;
    Engine& engine = scene.engine;
    // Set before the first frame, in which the component reads the screen size.
    engine.SetScreenSize(720, 1280);
    auto& o = engine.CreateObject("Canvas");
    o.Add<UiRect>();
    o.Add<CanvasAdjustment>();
    engine.Step();
    EXPECT_EQ(o.Get<UiRect>()->size, glm::vec2(720, 1280));
    // The log has the width first, then one space, then the height.
    EXPECT_TRUE(Log::Contains("720 1280"));
}

// A label takes the camera's turn about the vertical axis and ignores its tilt. Looking straight
// up or down is the hard case, because the camera's forward direction then has no horizontal part
// from which a heading could be taken.
TEST(BillBoardLabel, StandsUprightWithTheCamerasHeadingAtAnyPitch) {
    SceneHarness scene;
    Engine& engine = scene.engine;
    auto& cameraObject = engine.CreateObject("Camera");
    cameraObject.Add<Camera>();
    auto& label = engine.CreateObject("Label");
    label.Add<BillBoardLabel>();
    for (float yaw : {0.0f, 35.0f, -120.0f, 180.0f}) {
        for (float pitch : {-90.0f, -60.0f, 0.0f, 45.0f, 90.0f}) {
            SCOPED_TRACE(std::to_string(yaw) + " " + std::to_string(pitch));
            // The product applies the pitch first and then the yaw, so the tilt is about the
            // camera's own sideways axis and the yaw remains the heading.
            cameraObject.localRotation = glm::angleAxis(glm::radians(yaw), glm::vec3(0, 1, 0)) *
                                         glm::angleAxis(glm::radians(pitch), glm::vec3(1, 0, 0));
            engine.Step();
            const glm::quat q = label.localRotation;
            // A calculation that normalizes a zero-length vector gives NaN, so this stops the test
            // before the direction checks.
            ASSERT_FALSE(std::isnan(q.w) || std::isnan(q.y));
            const glm::vec3 up = label.Up();
            // The up vector has length one, so a y close to 1 leaves nothing for x and z: the
            // label stands upright.
            EXPECT_NEAR(up.y, 1.0f, 1e-4f);
            const glm::vec3 f = label.Forward();
            // Forward is +Z at yaw 0, so the heading is (sin, cos) in x and z. A yaw of -120
            // degrees gives about -0.866 and -0.5.
            EXPECT_NEAR(f.x, std::sin(glm::radians(yaw)), 1e-4f);
            EXPECT_NEAR(f.z, std::cos(glm::radians(yaw)), 1e-4f);
        }
    }
}
