// Tap-to-place: a touch on a detected plane places the content with an anchor and ends plane
// detection; a reset removes it and starts detection again.
#include "ar/Tap2Place.h"

#include <gmock/gmock.h>

#include <cmath>

#include "ArTestSupport.h"

namespace {

// Normalising a zero-length direction yields NaN in the components, so a bad rotation shows here
// before the angles are compared.
bool Finite(const glm::quat& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

class Tap2PlaceTest : public ArTest {
protected:
    // Two counters watch a placement by separate routes: callbacks through the static
    // onPlacedObject, events through the component's own sceneplaced. The content starts inactive,
    // so ActiveSelf tells whether a placement has happened.
    Tap2PlaceTest() {
        Tap2Place::onPlacedObject.Set([this] { ++callbacks; });
        Load([this](SceneBuilder& scene) {
            rig = BuildArRig(scene, true);
            content = &scene.Object("Content");
            content->SetActive(false);
            resetButton = &ScreenButton(scene, "Reset");
            tap = &rig.origin->Add<Tap2Place>();
            tap->m_PlacedObject = *content;
            tap->ResetButton = *resetButton;
            tap->sceneplaced.Add([this] { ++events; });
        });
        // Runs after the placement's own reset, before the rest of the tap's frame.
        resetButton->onClick.Add([this] { previousAtReset = tap->prevRefPoint.Get(); });
    }
    // The static callback captures this fixture and would outlive it, so a placement in a later
    // test would call into a destroyed object.
    ~Tap2PlaceTest() override { Tap2Place::onPlacedObject.Reset(); }

    // Waits at most 180 frames. It relies on the device's sway to reveal the floor, so tests call
    // it before Hold, which sets the sway to zero.
    void FindFloor() {
        ASSERT_TRUE(StepUntil([this] { return rig.planes->TrackedPlaneCount() > 0; }, 180));
    }
    // An anchored content is a child of its anchor's object; null means it has no parent or one
    // without an anchor.
    ArAnchor* AnchorOfContent() const {
        SceneObject* parent = content->Parent();
        return parent ? parent->Get<ArAnchor>() : nullptr;
    }

    ArRig rig;
    SceneObject* content = nullptr;
    Button* resetButton = nullptr;
    Tap2Place* tap = nullptr;
    ArAnchor* previousAtReset = nullptr;  // the anchor a reset kept as the previous one
    int callbacks = 0;
    int events = 0;
};

// With no sway the floor stays unfound, so the finger can rest for 60 frames first. The touch is
// at the centre of the 1080 by 1920 screen and is not repeated: the placement has to come from the
// held finger.
TEST_F(Tap2PlaceTest, AFingerHeldBeforeAnyPlanePlacesInTheFirstFrameAPlaneIsUnderIt) {
    ar.sway = 0;
    input.TouchDown(0, 540, 960);
    Step(60);
    EXPECT_EQ(tap->spawnedObject(), nullptr);
    EXPECT_FALSE(content->ActiveSelf());

    ar.SetDevicePose({0, 1.4f, 0.1f}, 0, 30);  // the user moves: the floor shows
    ASSERT_TRUE(StepUntil([this] { return rig.planes->TrackedPlaneCount() > 0; }, 5));
    EXPECT_EQ(tap->spawnedObject(), content);  // in that very frame
    EXPECT_TRUE(content->ActiveInHierarchy());
    EXPECT_NEAR(content->WorldPosition().y, 0, 1e-4f);
    // The centre ray drops 1.4 m at 30 degrees, so it meets the floor 1.4 / tan(30) = 2.425 m
    // ahead; with the camera at z 0.1 that is 2.525.
    EXPECT_NEAR(content->WorldPosition().z, 0.1f + 1.4f / std::tan(glm::radians(30.0f)), 1e-3f);
    ArAnchor* anchor = AnchorOfContent();
    ASSERT_NE(anchor, nullptr);  // attached in the placement's own step
    EXPECT_EQ(tap->currRefPoint.Get(), anchor);
    EXPECT_EQ(Log::Count("anchor placed"), 1u);
    EXPECT_FALSE(rig.planes->Enabled());
    EXPECT_EQ(rig.planes->requestedDetectionMode, PlaneDetectionMode::None);
    EXPECT_EQ(callbacks, 1);
    EXPECT_EQ(events, 1);
    input.TouchUp(0, 540, 960);
    Step();
}

TEST_F(Tap2PlaceTest, TouchesDoNothingAfterAPlacementUntilAResetThenPlaceAgainWithANewAnchor) {
    FindFloor();
    Hold(0, 30);
    Touch(540, 960);
    ASSERT_EQ(tap->spawnedObject(), content);
    ArAnchor* first = AnchorOfContent();
    ASSERT_NE(first, nullptr);
    // The reset destroys the anchor, so its id is copied now and a Ref tells when it is gone. The
    // raw pointer serves afterwards for comparing addresses alone.
    const Ref<ArAnchor> firstAnchor(first);
    const auto firstId = first->Id();
    const glm::vec3 placedAt = content->WorldPosition();

    // Both the pose and the touched point change, so a second placement would land elsewhere and
    // show in the position.
    Hold(25, 40);
    Touch(300, 700);
    EXPECT_EQ(content->WorldPosition(), placedAt);
    EXPECT_EQ(callbacks, 1);

    TapControl(*resetButton);
    EXPECT_FALSE(content->ActiveSelf());
    EXPECT_EQ(content->Parent(), nullptr);
    // Leaving the anchor must keep the world position, although the content loses its parent.
    EXPECT_NEAR(glm::length(content->WorldPosition() - placedAt), 0, 1e-5f);
    EXPECT_EQ(previousAtReset, first);
    EXPECT_FALSE(firstAnchor) << "the removed anchor is gone by the end of the frame";
    EXPECT_FALSE(tap->currRefPoint);
    EXPECT_EQ(rig.anchors->Count(), 0);
    EXPECT_TRUE(rig.planes->Enabled());
    EXPECT_EQ(rig.planes->requestedDetectionMode, PlaneDetectionMode::Horizontal);
    EXPECT_TRUE(tap->reset);
    EXPECT_EQ(Log::Count("anchor removed"), 1u);

    // The pose is still yaw 25, pitch 40, so the centre ray lands 1.4 / tan(40) = 1.67 m away,
    // over a metre from the first spot.
    Touch(540, 960);
    EXPECT_TRUE(content->ActiveSelf());
    EXPECT_GT(glm::length(content->WorldPosition() - placedAt), 0.1f);
    ArAnchor* second = AnchorOfContent();
    ASSERT_NE(second, nullptr);
    const Ref<ArAnchor> secondAnchor(second);
    EXPECT_NE(second->Id(), firstId);
    EXPECT_FALSE(tap->reset);
    EXPECT_EQ(callbacks, 2);
    EXPECT_EQ(events, 2);
    EXPECT_EQ(Log::Count("anchor placed"), 2u);

    TapControl(*resetButton);
    EXPECT_EQ(previousAtReset, second);
    TapControl(*resetButton);  // nothing placed in between: nothing to remove
    EXPECT_EQ(Log::Count("anchor removed"), 2u);
    EXPECT_FALSE(secondAnchor);
    EXPECT_EQ(rig.anchors->Count(), 0);
}

TEST_F(Tap2PlaceTest, TheContentStandsUprightFacingTheCamerasHeadingEvenLookingStraightDownOrUp) {
    FindFloor();
    // A second, downward camera finds the floor, so the main camera may look anywhere.
    SceneObject& finder = engine.CreateObject("Finder");
    finder.localPosition = {0, 1.4f, 0};
    finder.localRotation = PitchDown(30);
    auto& finderCamera = finder.Add<Camera>();
    finderCamera.main = false;
    // Touch rays now start from the finder, so each touch hits the same floor point while the
    // content's heading still has to come from the main camera.
    rig.raycast->RayCamera = finderCamera;
    struct Case {
        float yaw, pitchDown;
    };
    // At a pitch of 90 or -90 the forward vector has no horizontal part to take a heading from,
    // and at 89.99 only about 0.00017 of it is left.
    for (Case c : {Case{0, 30}, Case{90, 60}, Case{-45, 10}, Case{30, 90}, Case{30, -90},
                   Case{-120, 89.99f}, Case{170, -45}}) {
        SCOPED_TRACE("yaw " + std::to_string(c.yaw) + " pitch " + std::to_string(c.pitchDown));
        // Placement is closed after a success, so each round needs a reset first; in the first
        // round there is nothing to remove.
        TapControl(*resetButton);
        Hold(c.yaw, c.pitchDown);
        Touch(540, 960);
        ASSERT_TRUE(content->ActiveSelf());
        const glm::quat turn = content->WorldRotation();
        ASSERT_TRUE(Finite(turn));
        const glm::vec3 up = content->Up();
        const glm::vec3 forward = content->Forward();
        EXPECT_NEAR(up.y, 1, 1e-4f);
        const float yaw = glm::radians(c.yaw);
        // Yaw 0 faces +z and yaw 90 faces +x, hence sine for x and cosine for z; yaw -45 gives
        // (-0.707, 0.707).
        EXPECT_NEAR(forward.x, std::sin(yaw), 1e-3f);
        EXPECT_NEAR(forward.z, std::cos(yaw), 1e-3f);
    }
}

TEST_F(Tap2PlaceTest, ARefusedAnchorLeavesTheContentFreeUntilALaterPlacementGetsOne) {
    FindFloor();
    Hold(0, 30);
    ar.refuseAnchors = true;
    Touch(540, 960);
    EXPECT_TRUE(content->ActiveSelf());
    EXPECT_EQ(content->Parent(), nullptr);
    // A refusal does not undo the placement: the content is shown without a parent while the
    // routine keeps waiting.
    EXPECT_TRUE(tap->anchoring.Running());  // still waiting for an anchor
    Step(30);
    EXPECT_EQ(Log::Count("anchor placed"), 0u);

    TapControl(*resetButton);
    EXPECT_EQ(Log::Count("anchor removed"), 0u);  // there was none
    ar.refuseAnchors = false;
    Touch(540, 960);
    EXPECT_NE(AnchorOfContent(), nullptr);
    // Extra frames give the routine of the refused placement time to log as well; a count of two
    // would mean that it had survived the reset.
    Step(3);
    EXPECT_EQ(Log::Count("anchor placed"), 1u);  // the waiting routine gave way
}

// The early reset raises the reset flag with nothing placed. The first placement has to clear it,
// or the second touch, at a different height on the screen, would move the content.
TEST_F(Tap2PlaceTest, AResetBeforeTheFirstPlacementDoesNotLetALaterTouchMoveTheContent) {
    TapControl(*resetButton);
    EXPECT_TRUE(rig.planes->Enabled());
    EXPECT_EQ(Log::Count("anchor removed"), 0u);
    FindFloor();
    Hold(0, 30);
    Touch(540, 960);
    ASSERT_EQ(tap->spawnedObject(), content);
    const glm::vec3 placedAt = content->WorldPosition();
    Touch(540, 700);
    EXPECT_EQ(content->WorldPosition(), placedAt);
    EXPECT_EQ(callbacks, 1);
}

}  // namespace
