// The AR support check and the onboarding hints.
#include <gmock/gmock.h>

#include <optional>

#include "ArTestSupport.h"
#include "ar/ARDeviceSupport.h"
#include "ar/FadeAnimation.h"
#include "ar/Tap2Place.h"
#include "ar/UXManager.h"
#include "platform/render/Material.h"
#include "platform/ui/Ui.h"

namespace {

// The rig with its session off, a log panel, the onboarding with two hints, and the check.
class OnboardingTest : public ArTest {
protected:
    void Build(bool withAnimations = true) {
        Tap2Place::onPlacedObject.Reset();
        Load([this, withAnimations](SceneBuilder& scene) {
            rig = BuildArRig(scene, false);
            logPanel = &scene.Object("LogPanel");
            logText = &logPanel->Child("LogText").Add<TextLabel>();
            uxObject = &scene.Object("UXManager");
            ux = &uxObject->Add<UXManager>();
            resetButton = &ScreenButton(scene, "Reset");
            ux->m_CameraManager = *rig.arCamera;
            ux->m_PlaneManager = *rig.planes;
            ux->ResetButton = *resetButton;
            if (withAnimations) {
                moveHint = &uxObject->Child("MoveDevice").Add<Animator>();
                tapHint = &uxObject->Child("TapToPlace").Add<Animator>();
                ux->m_MoveDeviceAnimation = *moveHint;
                ux->m_TapToPlaceAnimation = *tapHint;
            }
            support = &scene.Object("ARDeviceSupport").Add<ARDeviceSupport>();
            support->m_Session = *rig.session;
            support->m_SessionOrigin = *rig.arOrigin;
            support->m_UXManager = *ux;
            support->m_LogText = *logText;
        });
    }
    ~OnboardingTest() override { Tap2Place::onPlacedObject.Reset(); }

    void BuildReady() {
        Build();
        ASSERT_TRUE(StepUntil([this] { return rig.session->Enabled(); }, 30));
    }
    // Frames until the tracked floor has been seen by the onboarding.
    void FindFloor() {
        ASSERT_TRUE(StepUntil([this] { return rig.planes->TrackedPlaneCount() > 0; }, 180));
        Step();
    }
    // What the onboarding shows right after a reset, seen by a listener that runs after its own.
    struct AfterReset {
        bool showingMoveDevice = false;
        bool showingTapToPlace = false;
        std::size_t moveFadeOns = 0;
        bool moveFadeOnSet = false;
    };
    // Taps the reset control (the tap is taken at the start of the next frame, which then
    // runs) and returns what the reset left before the rest of that frame.
    AfterReset TapReset() {
        if (!watchingReset) {
            watchingReset = true;
            resetButton->onClick.Add([this] {
                afterReset = {ux->m_ShowingMoveDevice, ux->m_ShowingTapToPlace,
                              moveHint ? moveHint->TriggerCount("FadeOn") : 0,
                              moveHint && moveHint->IsTriggerSet("FadeOn")};
            });
        }
        afterReset.reset();
        EXPECT_TRUE(TapOn(input, resetButton->Object()));
        Step();
        EXPECT_TRUE(afterReset) << "the tap did not reset";
        return afterReset.value_or(AfterReset{});
    }
    std::size_t Fired(Animator* animator, const char* trigger) {
        Step();  // an animator takes its triggers in its frame step
        return animator->TriggerCount(trigger);
    }

    ArRig rig;
    SceneObject* logPanel = nullptr;
    TextLabel* logText = nullptr;
    SceneObject* uxObject = nullptr;
    UXManager* ux = nullptr;
    Button* resetButton = nullptr;
    Animator* moveHint = nullptr;
    Animator* tapHint = nullptr;
    ARDeviceSupport* support = nullptr;
    bool watchingReset = false;
    std::optional<AfterReset> afterReset;
};

TEST_F(OnboardingTest, ADeviceThatCannotRunArKeepsTheExplanationAndArStaysOff) {
    struct Case {
        ArSessionState answer;
        const char* log;
    };
    for (Case c : {Case{ArSessionState::NeedsInstall,
                        "Checking for AR support...\n"
                        "Your device supports AR, but requires a software update.\n"
                        "Your device needs software update.\n"},
                   Case{ArSessionState::Unsupported,
                        "Checking for AR support...\nYour device does not support AR.\n"},
                   Case{ArSessionState::None, "Checking for AR support...\n"}}) {
        SCOPED_TRACE(std::string(ArSessionStateName(c.answer)));
        ArSimulation fresh;  // each answer from a device of its own
        fresh.availability = c.answer;
        fresh.Install(engine);
        Build();
        EXPECT_EQ(logText->text, "Checking for AR support...\n");  // while the check runs
        Step(30);
        EXPECT_EQ(logText->text, c.log);
        EXPECT_TRUE(logPanel->ActiveInHierarchy());
        EXPECT_FALSE(rig.session->Enabled());
        EXPECT_FALSE(rig.arOrigin->Enabled());
        EXPECT_FALSE(ux->Enabled());
        EXPECT_FALSE(uxObject->ActiveSelf());
        fresh.Uninstall();
    }
}

TEST_F(OnboardingTest, AReadyDeviceSwitchesArOnAndTheLogPanelGoesInTheSameStep) {
    Build();
    EXPECT_FALSE(uxObject->ActiveSelf());
    EXPECT_FALSE(rig.arOrigin->Enabled());
    Ref<SceneObject> panel(logPanel);
    ASSERT_TRUE(StepUntil([this] { return rig.session->Enabled(); }, 30));
    EXPECT_FALSE(panel);  // destroyed at the end of that step
    EXPECT_TRUE(rig.arOrigin->Enabled());
    EXPECT_TRUE(ux->IsActiveAndEnabled());
    EXPECT_TRUE(StepUntil([this] { return ar.Tracking(); }, 10));

    // Checked again while the session runs, with the log gone: nothing to write to, and AR is
    // back on at once (the session counts as ready).
    support->Object().SetActive(false);
    support->Object().SetActive(true);
    EXPECT_TRUE(ux->IsActiveAndEnabled());
    EXPECT_TRUE(rig.arOrigin->Enabled());
    Step(10);
    EXPECT_TRUE(ar.Tracking());
}

TEST_F(OnboardingTest, HintsFollowPlaneDetectionPlacementAndReset) {
    BuildReady();
    EXPECT_TRUE(ux->m_ShowingMoveDevice);
    EXPECT_FALSE(ux->m_ShowingTapToPlace);
    FindFloor();
    EXPECT_EQ(Fired(moveHint, "FadeOff"), 1u);
    EXPECT_EQ(tapHint->TriggerCount("FadeOn"), 1u);
    EXPECT_FALSE(ux->m_ShowingMoveDevice);
    EXPECT_TRUE(ux->m_ShowingTapToPlace);
    Step(10);
    EXPECT_EQ(moveHint->TriggerCount("FadeOff"), 1u);  // later frames change nothing

    Tap2Place::onPlacedObject.Invoke();  // the callback the onboarding set
    EXPECT_EQ(Fired(tapHint, "FadeOff"), 1u);
    EXPECT_FALSE(ux->m_ShowingTapToPlace);
    Tap2Place::onPlacedObject.Invoke();
    EXPECT_EQ(Fired(tapHint, "FadeOff"), 1u);

    const AfterReset reset = TapReset();
    EXPECT_TRUE(reset.showingMoveDevice);
    EXPECT_FALSE(reset.showingTapToPlace);
    EXPECT_EQ(reset.moveFadeOns, 0u);
    EXPECT_TRUE(reset.moveFadeOnSet);
    // The plane is still tracked: the frame of the tap goes straight back to tap to place.
    EXPECT_FALSE(ux->m_ShowingMoveDevice);
    EXPECT_EQ(Fired(moveHint, "FadeOff"), 2u);
    EXPECT_EQ(moveHint->TriggerCount("FadeOn"), 1u);
    EXPECT_EQ(tapHint->TriggerCount("FadeOn"), 2u);
}

TEST_F(OnboardingTest, APlacementWhileTheMoveHintShowsHidesItAndNoTapHintFollows) {
    ar.sway = 0;  // the floor waits until the device moves
    BuildReady();
    Step(30);
    // A finger held down places the content as soon as the floor is found, before any frame
    // has counted the floor.
    Tap2Place::onPlacedObject.Invoke();
    EXPECT_FALSE(ux->m_ShowingMoveDevice);
    EXPECT_FALSE(ux->m_ShowingTapToPlace);
    EXPECT_EQ(Fired(moveHint, "FadeOff"), 1u);
    EXPECT_EQ(tapHint->TriggerCount("FadeOff"), 0u);  // it was never shown
    ar.SetDevicePose({0.2f, 1.4f, 0}, 0, 30);
    FindFloor();
    Step(10);
    EXPECT_FALSE(ux->m_ShowingTapToPlace);
    EXPECT_EQ(Fired(tapHint, "FadeOn"), 0u);

    EXPECT_TRUE(TapReset().showingMoveDevice) << "a reset starts the hints over";
    EXPECT_TRUE(ux->m_ShowingTapToPlace);
    EXPECT_EQ(Fired(tapHint, "FadeOn"), 1u);
}

TEST_F(OnboardingTest, MissingHintsAreSkippedAndTheFlagsStillChange) {
    Build(/*withAnimations=*/false);
    ASSERT_TRUE(StepUntil([this] { return rig.session->Enabled(); }, 30));
    FindFloor();
    EXPECT_TRUE(ux->m_ShowingTapToPlace);
    Tap2Place::onPlacedObject.Invoke();
    EXPECT_FALSE(ux->m_ShowingTapToPlace);
    EXPECT_TRUE(TapReset().showingMoveDevice);
}

TEST_F(OnboardingTest, TheCameraSubscriptionMovesWithTheCameraAndIsNeverDoubled) {
    BuildReady();
    ArCamera& first = *rig.arCamera;
    EXPECT_EQ(first.frameReceived.Count(), 1u);
    ux->cameraManager(&first);
    EXPECT_EQ(first.frameReceived.Count(), 1u);
    uxObject->SetActive(false);
    EXPECT_EQ(first.frameReceived.Count(), 0u);
    uxObject->SetActive(true);
    uxObject->SetActive(false);
    uxObject->SetActive(true);
    EXPECT_EQ(first.frameReceived.Count(), 1u);
    EXPECT_EQ(resetButton->onClick.Count(), 1u);

    ArCamera& second = engine.CreateObject("OtherCamera").Add<ArCamera>();
    ux->cameraManager(&second);
    EXPECT_EQ(first.frameReceived.Count(), 0u);
    EXPECT_EQ(second.frameReceived.Count(), 1u);

    // Without a camera no frames arrive: the onboarding waits in the move-device state.
    ux->cameraManager(nullptr);
    EXPECT_EQ(second.frameReceived.Count(), 0u);
    FindFloor();
    Step(10);
    EXPECT_TRUE(ux->m_ShowingMoveDevice);
}

TEST_F(ArTest, AHintFadesInAndOutWithItsTriggersKeepingItsOwnAlpha) {
    Animator* animator = nullptr;
    FadeAnimation* fade = nullptr;
    TextLabel* label = nullptr;
    ImageElement* backing = nullptr;
    Load([&](SceneBuilder& scene) {
        SceneObject& hint = scene.Object("Hint");
        backing = &hint.Add<ImageElement>();
        backing->colour.a = 0.5f;
        label = &hint.Child("Text").Add<TextLabel>();
        animator = &hint.Add<Animator>();
        fade = &hint.Add<FadeAnimation>();
        fade->visibleAtStart = false;
        fade->seconds = 0.5f;
    });
    EXPECT_FLOAT_EQ(label->colour.a, 0);
    animator->SetTrigger("FadeOn");
    Step(15);  // a quarter second
    EXPECT_NEAR(fade->Opacity(), 0.5f, 0.05f);
    EXPECT_NEAR(backing->colour.a, 0.25f, 0.03f);
    // The text fades with its image rather than popping in.
    EXPECT_NEAR(label->colour.a, 0.5f, 0.05f);
    EXPECT_TRUE(label->Enabled());
    Step(30);
    EXPECT_FLOAT_EQ(label->colour.a, 1);
    EXPECT_FLOAT_EQ(backing->colour.a, 0.5f);
    animator->SetTrigger("FadeOff");
    Step(31);
    EXPECT_FLOAT_EQ(fade->Opacity(), 0);
    EXPECT_FLOAT_EQ(label->colour.a, 0);
    EXPECT_TRUE(label->Enabled()) << "its alpha hides it; the fade leaves switching to the scene";
}

}  // namespace
