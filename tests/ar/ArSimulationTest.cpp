// The simulated AR framework: availability check, session states, the device's sway and the
// floor it finds, camera frames, raycasts against plane polygons and anchors.
#include <gmock/gmock.h>

#include "ArTestSupport.h"
#include "support/SceneHarness.h"

namespace {

constexpr double kFrame = 1.0 / 60;

TEST(ArSimulation, AvailabilityCheckFinishesAfterAFewFramesWithTheRunsAnswer) {
    for (ArSessionState answer : {ArSessionState::Ready, ArSessionState::Unsupported,
                                  ArSessionState::NeedsInstall, ArSessionState::None}) {
        SCOPED_TRACE(std::string(ArSessionStateName(answer)));
        ArSimulation ar;
        ar.availability = answer;
        auto check = ar.CheckAvailability();
        EXPECT_EQ(ar.State(), ArSessionState::CheckingAvailability);
        // The loop starts at 1, so checkFrames - 1 frames pass with the check still pending, and
        // the Advance after the loop is the one that completes it. With checkFrames at 3, two
        // frames stay pending and the third answers.
        for (int i = 1; i < ar.checkFrames; ++i) {
            ar.Advance(kFrame);
            EXPECT_FALSE(check->IsDone());
        }
        ar.Advance(kFrame);
        EXPECT_TRUE(check->IsDone());
        EXPECT_EQ(ar.State(), answer);
        // Once known, the answer comes at once; an unknown one is asked again.
        EXPECT_EQ(ar.CheckAvailability()->IsDone(), answer != ArSessionState::None);
    }
}

TEST(ArSimulation, ASessionTracksOnlyWhileEnabledOnAReadyDevice) {
    ArSimulation ar;
    ar.SessionEnabled(true);  // without a check first: it asks for one itself
    int frames = 0;
    // The cap of 100 frames ends the loop if tracking never starts, so the test fails at the next
    // expectation instead of hanging.
    while (!ar.Tracking() && frames < 100) {
        ar.Advance(kFrame);
        ++frames;
    }
    EXPECT_TRUE(ar.Tracking());
    EXPECT_LE(frames, ar.checkFrames + ar.startFrames + 1);  // the check starts in the first
    ar.SessionEnabled(false);
    ar.Advance(kFrame);
    // Disabling takes effect with the next Advance. The state falls back to Ready, not None, so
    // the finished check is remembered.
    EXPECT_EQ(ar.State(), ArSessionState::Ready);

    ArSimulation unsupported;
    unsupported.availability = ArSessionState::Unsupported;
    unsupported.SessionEnabled(true);
    for (int i = 0; i < 60; ++i) {
        unsupported.Advance(kFrame);
    }
    EXPECT_EQ(unsupported.State(), ArSessionState::Unsupported);
    EXPECT_FALSE(unsupported.FloorFound());
}

TEST(ArSimulation, TheSwayingDeviceFindsTheFloorWithinTwoSecondsAStillOneNever) {
    ArSimulation swaying;
    const ArPose rest = swaying.DevicePose();
    EXPECT_NEAR(rest.position.y, 1.4f, 1e-6f);
    // The device looks along its local +z, so the negated y of the rotated axis is the sine of the
    // downward angle: 30 degrees gives a y of -0.5.
    const glm::vec3 view = rest.rotation * glm::vec3(0, 0, 1);
    EXPECT_NEAR(glm::degrees(std::asin(-view.y)), 30, 1e-3f);  // looking 30 degrees down
    swaying.SessionEnabled(true);
    double seconds = 0;
    while (!swaying.FloorFound() && seconds < 10) {
        swaying.Advance(kFrame);
        seconds += kFrame;
    }
    EXPECT_LE(seconds, 2.0);
    const glm::vec3 moved = swaying.DevicePose().position;
    EXPECT_GT(glm::length(moved - rest.position), 0.005f);

    ArSimulation still;
    still.sway = 0;
    still.SessionEnabled(true);
    // 600 frames are ten simulated seconds, five times what the swaying device is allowed.
    for (int i = 0; i < 600; ++i) {
        still.Advance(kFrame);
    }
    EXPECT_FALSE(still.FloorFound());
    // Both poses are measured from the start at x = 0 with height and tilt unchanged, so sideways
    // movement alone decides, and the threshold must lie between 3 and 6 cm.
    still.SetDevicePose({0.03f, 1.4f, 0}, 0, 30);
    still.Advance(kFrame);
    EXPECT_FALSE(still.FloorFound());  // 3 cm
    still.SetDevicePose({0.06f, 1.4f, 0}, 0, 30);
    still.Advance(kFrame);
    EXPECT_TRUE(still.FloorFound());  // 6 cm
}

class ArRigTest : public ArTest {
protected:
    ArRigTest() {
        // The ArTest constructor has already installed the simulation in the engine, so the rig
        // loads with an AR framework present. The builder fills in the rig's raw pointers.
        Load([this](SceneBuilder& scene) { rig = BuildArRig(scene, true); });
    }
    // Relies on the default sway to reveal the floor, so call it before Hold, which sets the sway
    // to zero.
    void FindFloor() {
        ASSERT_TRUE(StepUntil([this] { return rig.planes->TrackedPlaneCount() > 0; }, 180));
    }
    ArRig rig;
};

TEST_F(ArRigTest, TheOriginCarriesTheCameraAndFramesArriveWhileTracking) {
    int frames = 0;
    rig.arCamera->frameReceived.Add([&](const ArCameraFrame&) { ++frames; });
    EXPECT_FALSE(ar.Tracking());
    ASSERT_TRUE(StepUntil([this] { return ar.Tracking(); }));
    Step(10);
    // The step in which tracking began already delivered one frame, and the ten steps after it one
    // each.
    EXPECT_EQ(frames, 11);
    Hold(20, 40);
    // Keeps a copy of the pose, since the device is moved further down and the camera must then
    // still match this one.
    const ArPose device = ar.DevicePose();
    EXPECT_NEAR(glm::length(rig.camera->WorldPosition() - device.position), 0, 1e-5f);
    // A quaternion and its negation are the same rotation, so a dot product of 1 or -1 counts as
    // equal.
    EXPECT_NEAR(std::abs(glm::dot(rig.camera->WorldRotation(), device.rotation)), 1, 1e-5f);

    rig.arOrigin->SetEnabled(false);
    ar.SetDevicePose({1, 1, 1}, 0, 0);
    Step();
    EXPECT_NEAR(glm::length(rig.camera->WorldPosition() - device.position), 0, 1e-5f);
    rig.session->SetEnabled(false);
    // Lets the session stop before the count is taken, so that a last frame on the way out does
    // not matter.
    Step(3);
    const int before = frames;
    Step(10);
    EXPECT_EQ(frames, before);
}

TEST_F(ArRigTest, ATouchInTheMiddleLandsOnTheFloorNearestPlaneFirst) {
    std::vector<ArRaycastHit> hits;
    EXPECT_FALSE(rig.raycast->Raycast({540, 960}, hits));  // nothing tracked yet
    FindFloor();
    Hold(0, 30);
    // The screen is 1080 by 1920, so this is its centre and the ray runs straight along the
    // camera's view.
    ASSERT_TRUE(rig.raycast->Raycast({540, 960}, hits));
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_NEAR(hits[0].pose.position.x, 0, 1e-4f);
    EXPECT_NEAR(hits[0].pose.position.y, 0, 1e-4f);
    // From 1.4 m up at 30 degrees down, the ray meets the floor 1.4 / tan 30 = 2.42 m ahead, after
    // 1.4 / sin 30 = 2.8 m of travel.
    EXPECT_NEAR(hits[0].pose.position.z, 1.4f / std::tan(glm::radians(30.0f)), 1e-3f);
    EXPECT_NEAR(hits[0].distance, 2.8f, 1e-3f);
    EXPECT_EQ(hits[0].trackableId, ar.Floor().id);

    // Near the top of the screen the ray meets the floor far beyond its outline.
    EXPECT_FALSE(rig.raycast->Raycast({540, 1900}, hits));
    EXPECT_TRUE(rig.raycast->Raycast({540, 1900}, hits, ArTrackableKind::PlaneWithinInfinity));
    // Reaching 20 m from a height of 1.4 m takes a ray less than about 4 degrees below the
    // horizon.
    EXPECT_GT(hits[0].pose.position.z, 20);

    // A second session space, half a metre up, tracks the same floor nearer to the camera.
    SceneObject& raised = engine.CreateObject("Raised");
    raised.localPosition = {0, 0.5f, 0};
    auto& raisedPlanes = raised.Add<PlaneDetection>();
    Step();
    ASSERT_EQ(raisedPlanes.TrackedPlaneCount(), 1);
    ASSERT_TRUE(rig.raycast->Raycast({540, 960}, hits));
    // The rig's raycast also sees planes of the other detection. The raised plane is hit after
    // (1.4 - 0.5) / sin 30 = 1.8 m and the floor after 2.8 m, hence the order.
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_NEAR(hits[0].pose.position.y, 0.5f, 1e-4f);
    EXPECT_NEAR(hits[1].pose.position.y, 0, 1e-4f);
    // The list still holds two hits here, so a failed cast has to clear it.
    EXPECT_FALSE(rig.raycast->Raycast({NAN, 960}, hits));
    EXPECT_TRUE(hits.empty());
}

TEST_F(ArRigTest, PlaneDetectionAddsPlanesOnlyWhileOnAndKeepsThemWhenOff) {
    rig.planes->SetEnabled(false);
    // Waits on the simulation itself, because the disabled detection reports no planes to wait
    // for.
    ASSERT_TRUE(StepUntil([this] { return ar.FloorFound(); }, 180));
    Step(5);
    EXPECT_EQ(rig.planes->TrackedPlaneCount(), 0);
    rig.planes->SetEnabled(true);
    rig.planes->requestedDetectionMode = PlaneDetectionMode::Vertical;
    Step(5);
    // The floor is horizontal, so a detection asking for vertical planes leaves it out.
    EXPECT_EQ(rig.planes->TrackedPlaneCount(), 0);
    int changes = 0;
    rig.planes->planesChanged.Add([&] { ++changes; });
    rig.planes->requestedDetectionMode = PlaneDetectionMode::Horizontal;
    Step(5);
    EXPECT_EQ(rig.planes->TrackedPlaneCount(), 1);
    // Five steps raise one event: a plane that is already tracked does not announce itself again.
    EXPECT_EQ(changes, 1);
    rig.planes->SetEnabled(false);
    Step(5);
    EXPECT_EQ(rig.planes->TrackedPlaneCount(), 1);
}

TEST_F(ArRigTest, AnchorsAreAddedWhileTrackingRefusedOtherwiseAndRemovedOnce) {
    const ArPose pose{{1, 0, 2}, glm::angleAxis(glm::radians(45.0f), glm::vec3(0, 1, 0))};
    EXPECT_EQ(rig.anchors->AddAnchor(pose), nullptr);  // not tracking yet
    ASSERT_TRUE(StepUntil([this] { return ar.Tracking(); }));
    ArAnchor* anchor = rig.anchors->AddAnchor(pose);
    ASSERT_NE(anchor, nullptr);
    EXPECT_EQ(anchor->Object().Parent(), rig.origin);
    EXPECT_NEAR(glm::length(anchor->Object().WorldPosition() - pose.position), 0, 1e-5f);
    EXPECT_EQ(rig.anchors->Count(), 1);

    ar.refuseAnchors = true;
    EXPECT_EQ(rig.anchors->AddAnchor(pose), nullptr);
    ar.refuseAnchors = false;
    ArAnchor* second = rig.anchors->AddAnchor(pose);
    ASSERT_NE(second, nullptr);
    // Both anchors share one pose, so the id is what tells them apart.
    EXPECT_NE(second->Id(), anchor->Id());

    Ref<ArAnchor> removed(anchor);
    EXPECT_TRUE(rig.anchors->RemoveAnchor(*anchor));
    // Dereferencing the anchor again is valid because a removed anchor lives until the frame ends.
    // After the Step below, the raw pointer must not be used.
    EXPECT_FALSE(rig.anchors->RemoveAnchor(*anchor));
    EXPECT_EQ(rig.anchors->Count(), 1);
    EXPECT_TRUE(removed);  // until the frame ends
    Step();
    EXPECT_FALSE(removed);

    ArAnchors& other = engine.CreateObject("OtherOrigin").Add<ArAnchors>();
    // An anchor can be removed through the ArAnchors that added it, not through another, and the
    // refusal leaves the owner's count alone.
    EXPECT_FALSE(other.RemoveAnchor(*second));
    EXPECT_EQ(rig.anchors->Count(), 1);
}

TEST(PointInPolygon, EvenOddOverConvexAndConcaveOutlines) {
    const std::vector<glm::vec2> square{{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    // A 2 by 2 square without its upper right quarter. The point (1.5, 1.5) lies in that notch:
    // inside the bounding box, yet a line to its left crosses two edges, an even number, so it is
    // outside.
    const std::vector<glm::vec2> ell{{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};
    struct Case {
        const std::vector<glm::vec2>* polygon;
        glm::vec2 point;
        bool inside;
    };
    for (Case c : {Case{&square, {0, 0}, true}, Case{&square, {1.5f, 0}, false},
                   Case{&square, {0, -1.01f}, false}, Case{&ell, {0.5f, 1.5f}, true},
                   Case{&ell, {1.5f, 0.5f}, true}, Case{&ell, {1.5f, 1.5f}, false}}) {
        SCOPED_TRACE(std::to_string(c.point.x) + "," + std::to_string(c.point.y));
        EXPECT_EQ(PointInPolygon(c.point, *c.polygon), c.inside);
    }
    // An empty outline has no edges to cross and so contains nothing.
    EXPECT_FALSE(PointInPolygon({0, 0}, {}));
}

TEST(ArSession, WithoutAnArFrameworkTheCheckEndsAtOnceAsUnsupported) {
    // The plain harness is used instead of ArTest, whose constructor would install the simulation.
    SceneHarness scene;
    Engine& engine = scene.engine;
    auto& session = engine.CreateObject("Session").Add<ArSession>();
    EXPECT_TRUE(session.CheckAvailability()->IsDone());
    EXPECT_EQ(session.State(), ArSessionState::Unsupported);
}

}  // namespace
