// The three screens on every device preset, in each of their states, looked at as a user looks
// at them: every active control and every visible label lies on the screen, the controls inside
// the safe area and not covered by another element, and every label's text fits its box (where
// it shrinks, at worst at its smallest size with an ellipsis).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "SampleBackend.h"
#include "ar/Tap2Place.h"
#include "host/DesktopSystem.h"
#include "matchui/BackToMatchList.h"
#include "matchui/BigCardClose.h"
#include "matchui/ListNavigationButton.h"
#include "matchui/MatchMenuItem.h"
#include "matchui/PlayerCard.h"
#include "platform/data/Files.h"
#include "platform/data/RunSettings.h"
#include "platform/devices/PlaneDetection.h"
#include "platform/devices/desktop/DevicePresets.h"
#include "platform/render/desktop/TextDraw.h"
#include "platform/ui/Ui.h"
#include "shell/AppStatesPublisher.h"
#include "support/FreshRunContext.h"
#include "support/TempFolder.h"

namespace {

using KLOAppStates::AppStates;

// Says whether an object takes touches, going by its components. A disabled component doesn't
// count, so an object whose only Button is switched off is no control. Walk uses this to choose
// what to check, and CheckControl to tell a covering control from a mere panel.
bool IsControl(const SceneObject& o) {
    for (const auto& c : o.Components()) {
        if (!c->IsActiveAndEnabled()) {
            continue;
        }
        const Component* p = c.get();
        if (dynamic_cast<const Button*>(p) || dynamic_cast<const Toggle*>(p) ||
            dynamic_cast<const MatchMenuItem*>(p) || dynamic_cast<const PlayerCard*>(p) ||
            dynamic_cast<const BackToMatchList*>(p) ||
            dynamic_cast<const ListNavigationButton*>(p) || dynamic_cast<const BigCardClose*>(p)) {
            return true;
        }
    }
    return false;
}

std::string Describe(const ScreenRect& r) {
    std::ostringstream out;
    out << "[" << r.x << ", " << r.y << ", " << r.width << " x " << r.height << "]";
    return out.str();
}

// Edges count as inside, with half a pixel of slack on each side: on a screen 1080 wide, a box
// ending at 1080.4 passes and one ending at 1080.6 fails. The y axis runs upwards, so `bottom` is
// the smaller value.
bool Inside(const ScreenRect& r, float left, float bottom, float right, float top) {
    const float e = 0.5f;  // a rounding's worth
    return r.x >= left - e && r.y >= bottom - e && r.x + r.width <= right + e &&
           r.y + r.height <= top + e;
}

// What a user sees of the screen now, checked; `where` names the device, scene and state.
class ScreenLook {
public:
    ScreenLook(Engine& theEngine, Input& theInput) : engine(theEngine), input(theInput) {}

    // The counters are not cleared here, so a second call on the same object would add to the
    // first; DeviceRun::Look makes a new ScreenLook for each state.
    void Check() {
        for (auto* root : engine.Roots()) {
            if (root->ActiveInHierarchy()) {
                Walk(*root, false);
            }
        }
    }
    int controls = 0;
    // Controls whose visible centre takes its own touch. One that lies behind a panel is counted
    // in `controls` but not here, without failing.
    int reachable = 0;
    int labels = 0;

private:
    // Goes down the tree depth first and stops at an inactive object. An object with no enabled
    // UiRect is not checked itself, but its children still are. `scrolled` is true for everything
    // below a scroll view's content.
    void Walk(const SceneObject& o, bool scrolled) {
        if (!o.ActiveInHierarchy()) {
            return;
        }
        const auto* rect = o.Get<UiRect>();
        if (rect && rect->IsActiveAndEnabled()) {
            if (IsControl(o) && !scrolled) {
                CheckControl(o, *rect);
            }
            // An empty or fully transparent label shows nothing, so its box doesn't matter. Labels
            // in scrolled content are still checked; only the control check is left out there.
            if (const auto* label = o.Get<TextLabel>(); label && label->IsActiveAndEnabled() &&
                                                        !label->text.empty() &&
                                                        label->colour.a > 0) {
                CheckLabel(o, *rect, *label);
            }
        }
        // A scroll view's content moves past its edges by design (an endless strip of filters).
        const auto* view = o.Get<ScrollView>();
        for (const auto& child : o.Children()) {
            // The content is recognised only as a direct child of the view's own object. From
            // there the flag is handed down, so it holds for the whole subtree.
            const bool content = view && view->content && &view->content->Object() == child.get();
            Walk(*child, scrolled || content);
        }
    }

    void CheckControl(const SceneObject& o, const UiRect& rect) {
        ++controls;
        const ScreenRect r = rect.WorldRect();
        const float w = static_cast<float>(engine.ScreenWidth());
        const float h = static_cast<float>(engine.ScreenHeight());
        const ScreenInsets& in = engine.SafeInsets();
        EXPECT_TRUE(Inside(r, 0, 0, w, h))
            << o.Path() << " " << Describe(r) << " leaves the screen";
        // The safe area is the screen less its insets: with a height of 2400 and a top inset of
        // 100, a control may reach up to 2300.
        EXPECT_TRUE(Inside(r, static_cast<float>(in.left), static_cast<float>(in.bottom),
                           w - static_cast<float>(in.right), h - static_cast<float>(in.top)))
            << o.Path() << " " << Describe(r) << " leaves the safe area";
        const auto centre = input.VisibleCentre(o);
        // A failed ASSERT leaves only this method, so the walk goes on to the remaining objects.
        ASSERT_TRUE(centre) << o.Path();
        const auto on = input.OnScreen(o, *centre);
        if (!on) {
            return;  // said above
        }
        const SceneObject* under = input.Target(on->x, on->y);
        // A touch often lands on a child, such as the caption on a button, and that counts as
        // reaching the control.
        if (under && (under == &o || under->IsDescendantOf(o))) {
            ++reachable;
            return;
        }
        // Behind a panel of this state (the list behind the detail, the cards behind the
        // enlarged one) it is out of sight; under another control it would take its touches.
        const SceneObject* covering = under;
        // Climbs from what was hit to the nearest control. A caption on another button leads to
        // that button and fails below; a plain panel, or nothing hit at all, ends in null and
        // passes.
        while (covering && !IsControl(*covering)) {
            covering = covering->Parent();
        }
        EXPECT_EQ(covering, nullptr) << o.Path() << " is covered by " << covering->Path();
    }

    void CheckLabel(const SceneObject& o, const UiRect& rect, const TextLabel& label) {
        ++labels;
        const ScreenRect r = rect.WorldRect();
        const float w = static_cast<float>(engine.ScreenWidth());
        const float h = static_cast<float>(engine.ScreenHeight());
        EXPECT_TRUE(Inside(r, 0, 0, w, h))
            << o.Path() << " \"" << label.text << "\" " << Describe(r) << " leaves the screen";
        // As the renderer sizes it: its units' scale on the screen.
        const float scale = glm::length(glm::vec2(rect.ScreenMatrix()[1]));
        TextStyle style;
        style.size = label.fontSize * scale;
        style.bold = label.bold;
        style.shrinkToFit = label.shrinkToFit;
        // Given in pixels at the same scale as `size`, since the layout compares the two when it
        // shrinks the text.
        style.minSize = label.SmallestPixels(scale);
        const TextLayout layout = text.Layout(label.text, r.width, r.height, style);
        EXPECT_TRUE(layout.Fits(r.width, r.height))
            << o.Path() << " \"" << label.text << "\" does not fit its " << Describe(r) << " at "
            << layout.size << " px";
    }

    Engine& engine;
    Input& input;
    TextDraw text;
};

// One run of the app on one preset. The preset is applied before anything is launched, and it is
// held by reference, so it must outlive the run; GetParam's does.
struct DeviceRun {
    const DevicePreset& device;
    std::unique_ptr<DesktopSystem> system = std::make_unique<DesktopSystem>(true);

    explicit DeviceRun(const DevicePreset& d) : device(d) {
        ApplyDevicePreset(device, system->engine);
    }
    Engine& engine() { return system->engine; }
    SceneObject* Find(const std::string& path) { return engine().FindPath(path); }
    // A path that isn't found also gives false, so waiting for a panel to go away ends at once if
    // the panel isn't there yet.
    bool Active(const std::string& path) {
        SceneObject* o = Find(path);
        return o && o->ActiveInHierarchy();
    }
    // A missing object ends only this method, not the test that called it. The three frames let
    // the tap take effect before the caller looks.
    void Tap(const std::string& path) {
        SceneObject* o = Find(path);
        ASSERT_NE(o, nullptr) << path;
        system->input.Tap(*o);
        system->StepFrames(3);
    }
    void Look(const std::string& state) {
        SCOPED_TRACE(state);
        ScreenLook look(engine(), system->input);
        look.Check();
        // An error panel on Android has no control (the back key leaves).
        EXPECT_GT(look.labels, 0) << "something to read";
    }
    // Opens a screen as the device's host app does: by the launch intent on Android, by
    // messages on iOS.
    void Launch(const std::string& screenName, const std::string& comp,
                const std::string& baseUrl) {
        if (device.platform == RunPlatform::IOS) {
            system->Launch("Launcher");
            // The launcher scene needs a frame before it can be sent messages. The scene name goes
            // last, so that the id and the URL are already there when it arrives.
            system->Step();
            engine().SendMessage("SceneNavigator", "SetCompId", comp);
            engine().SendMessage("SceneNavigator", "SetBaseUrl", baseUrl);
            engine().SendMessage("SceneNavigator", "LuanchSceneWithName", screenName);
        } else {
            system->host.extras = {
                {"SceneName", screenName}, {"CompId", comp}, {"BaseUrl", baseUrl}};
            system->Launch("Launcher");
        }
        system->Step();
    }
    // Waits until the publisher exists, StatsScene is the current scene and the state matches. The
    // three extra frames run after a timeout too, and the result is the one from before them.
    bool WaitFor(AppStates state) {
        const bool reached = system->StepUntil(
            [&] {
                // Looked up on every try, because the publisher may not exist until its scene has
                // loaded.
                auto* publisher = engine().FindFirst<AppStatesPublisher>();
                return publisher && engine().CurrentSceneName() == "StatsScene" &&
                       publisher->currentState == state;
            },
            6000);
        system->StepFrames(3);
        return reached;
    }
};

// Gives each test its own backend and folders. A DeviceRun is local to the test body, so the app
// is gone before these members are destroyed.
class EveryDevice : public ::testing::TestWithParam<DevicePreset>, public FreshRunContext {
protected:
    void SetUp() override {
        std::string error;
        // The backend starts first because its URL is needed below. If an ASSERT fails in here,
        // googletest doesn't run the test body.
        ASSERT_TRUE(backend.Start(&error)) << error;
        AppFolders::SetTemporaryCacheFolder((temp.path / "cache").string());
        AppFolders::SetDataFolder((temp.path / "data").string());
        AppFolders::SetPicturesFolder((temp.path / "pictures").string());
        ASSERT_TRUE(RunSettings::SetBackendBaseUrl(backend.BaseUrl()));
    }
    TempFolder temp;
    SampleBackend backend;
};

// Path prefixes with their closing slash; they are wrapped in std::string where used, as two C
// strings can't be joined with +.
const char* kRunning = "Canvas/DataMenues/RunningMatches/";
const char* kDetail = "Canvas/DataMenues/MatchDisplay/";

TEST_P(EveryDevice, TheStatisticsListDetailAndEnlargedCard) {
    DeviceRun run(GetParam());
    run.Launch("MatchStats", "demo", backend.BaseUrl());
    ASSERT_TRUE(run.WaitFor(AppStates::MatchListing));
    run.Look("the list");
    run.Tap(std::string(kRunning) + "NextPage");
    run.Look("the list's next page");
    run.Tap(std::string(kRunning) + "PreviousPage");
    // A fault is a pattern, an equals sign and an action. This pattern ends in an equals sign of
    // its own, hence the two in a row; it matches the list's dated request but not one for a
    // single match.
    ASSERT_TRUE(backend.SetFaults({"matches\\?date==drop"}));
    run.system->StepSeconds(31);
    ASSERT_TRUE(run.Active("Canvas/DataMenues/ListNotUpdated"));
    run.Look("the list not updated");
    // Cleared before the tap, or faults from one state would carry over into the next.
    ASSERT_TRUE(backend.SetFaults({}));
    run.Tap(std::string(kRunning) + "MatchMenuItem0");
    ASSERT_TRUE(run.WaitFor(AppStates::MatchStats));
    run.Look("the detail");
    ASSERT_TRUE(backend.SetFaults({"matches/1005$=drop"}));
    run.system->StepSeconds(31);
    ASSERT_TRUE(run.Active("Canvas/NotUpdated"));
    run.Look("the detail not updated");
    ASSERT_TRUE(backend.SetFaults({}));
    run.Tap(std::string(kDetail) + "TeamBDisplay/NextPlayers");
    ASSERT_TRUE(run.Active(std::string(kDetail) + "TeamBDisplay/PlayersPage"));
    run.Look("the detail's second page of players");
    run.Tap(std::string(kDetail) + "TeamBDisplay/PreviousPlayers");
    run.Tap(std::string(kDetail) + "TeamADisplay/PlayerCard0");
    ASSERT_TRUE(run.Active(std::string(kDetail) + "BigCardA/BigDisplay"));
    run.Look("the enlarged card");
}

TEST_P(EveryDevice, TheStatisticsErrorPanels) {
    struct Case {
        const char* name;
        const char* comp;
        bool refused;  // a backend that is not there
        const char* panel;
    };
    for (const Case& c :
         {Case{"no matches today", "empty", false, "Canvas/DataMenues/NoMatchesToDesplay"},
          Case{"no connection", "demo", true, "Canvas/NoIntrnetMaessage"}}) {
        SCOPED_TRACE(c.name);
        // A new run for each case, so that no state or panel is left over from the one before.
        DeviceRun run(GetParam());
        run.Launch("MatchStats", c.comp, c.refused ? "http://127.0.0.1:1/" : backend.BaseUrl());
        // Both failures end in the same state, so only the panel checked next tells them apart.
        ASSERT_TRUE(run.WaitFor(AppStates::None));
        ASSERT_TRUE(run.Active(c.panel));
        run.Look(c.name);
    }
}

TEST_P(EveryDevice, TheCameraFiltersLiveAndInReview) {
    DeviceRun run(GetParam());
    run.Launch("CameraFilters", "demo", backend.BaseUrl());
    ASSERT_TRUE(run.system->StepUntil(
        [&] {
            // The scene name has to be checked as well, since a progress panel that doesn't exist
            // yet also counts as not active.
            return run.engine().CurrentSceneName() == "CamFilter" &&
                   !run.Active("Canvas/ProgressPanel");
        },
        900));
    run.system->StepFrames(30);
    run.Look("the live camera");
    ASSERT_TRUE(run.engine().SendMessage("VolumeButtonHandler", "VolumeChanged", ""));
    run.system->StepFrames(30);
    ASSERT_TRUE(run.Active("Canvas/ImageReview"));
    run.Look("the review");
}

TEST_P(EveryDevice, TheMiniGamePlacedPlayedPausedAndOver) {
    // This event is static and outlives a run. It is reset at both ends because a failed ASSERT
    // would skip the reset at the bottom.
    Tap2Place::onPlacedObject.Reset();
    DeviceRun run(GetParam());
    run.system->ar->availability = ArSessionState::Ready;
    run.engine().SetPlatform(GetParam().platform);
    run.system->Launch("MiniGame");
    run.system->Step();
    // The touch below can place the field only on a plane that is already tracked.
    ASSERT_TRUE(run.system->StepUntil(
        [&] {
            auto* planes = run.engine().FindFirst<PlaneDetection>();
            return planes && planes->TrackedPlaneCount() > 0;
        },
        300));
    run.system->ar->sway = 0;
    // From 1.4 m up, looking 30 degrees down, the middle of the screen meets a floor at height 0
    // about 1.4 / tan 30 = 2.4 m ahead. The sway is turned off first so that this aim holds.
    run.system->ar->SetDevicePose({0, 1.4f, 0}, 0, 30);
    run.system->StepFrames(2);
    const float x = static_cast<float>(run.engine().ScreenWidth()) / 2;
    const float y = static_cast<float>(run.engine().ScreenHeight()) / 2;
    run.system->input.TouchDown(0, x, y);
    run.system->Step();
    run.system->input.TouchUp(0, x, y);
    run.system->StepFrames(2);
    ASSERT_TRUE(run.Active("Canvas/StartButton"));
    run.Look("the placed field");
    run.Tap("Canvas/StartButton");
    ASSERT_TRUE(run.Active("Canvas/IngameUI"));
    run.Look("a game");
    run.Tap("Canvas/IngameUI/PauseButton");
    ASSERT_TRUE(run.Active("Canvas/IngameUI/PausePanel"));
    run.Look("the pause");
    run.Tap("Canvas/IngameUI/PausePanel/ResumeButton");
    // Five balls let go at once, one after the other: the game ends.
    const float ballX = x;
    const float ballY = 100;
    // Each round takes 0.3 s of holding and 4.5 s of waiting for the next ball, so five take 24 s
    // at most. The loop stops early once the game is over.
    for (int ball = 0; ball < 5 && !run.Active("Canvas/GameOverPanel"); ++ball) {
        run.system->input.TouchDown(0, ballX, ballY);
        run.system->StepSeconds(0.3);
        run.system->input.TouchUp(0, ballX, ballY);
        run.system->StepSeconds(4.5);
    }
    run.system->StepSeconds(5);
    ASSERT_TRUE(run.Active("Canvas/GameOverPanel"));
    run.Look("game over");
    Tap2Place::onPlacedObject.Reset();
}

// Runs every test above once for each preset. Googletest allows only letters, digits and
// underscores in the names, so "Tab 10.1" would become "Tab_10_1"; names must still differ after
// that.
INSTANTIATE_TEST_SUITE_P(Presets, EveryDevice,
                         ::testing::ValuesIn(DevicePresets().begin(), DevicePresets().end()),
                         [](const ::testing::TestParamInfo<DevicePreset>& preset) {
                             std::string name(preset.param.name);
                             for (char& ch : name) {
                                 // The cast matters because isalnum is undefined for negative
                                 // values, which a plain char can hold.
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) {
                                     ch = '_';
                                 }
                             }
                             return name;
                         });

}  // namespace
