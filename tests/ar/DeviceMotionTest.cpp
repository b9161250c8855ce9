// The user moving and turning the simulated phone.
#include <gmock/gmock.h>

#include "ArTestSupport.h"

namespace {

constexpr double kFrame = 1.0 / 60;

void ExpectNear(const glm::vec3& a, const glm::vec3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

TEST(DeviceMotion, AMoveFollowsTheHeadingOnTheFloorWhateverThePhonesTilt) {
    ArSimulation ar;
    ar.sway = 0;
    ar.TurnDevice(90, 0);   // facing +x
    ar.TurnDevice(0, -50);  // tilted 80 degrees down
    EXPECT_FLOAT_EQ(ar.RestingPitchDown(), 80);
    ar.MoveDevice({0, 0, 2});  // two metres forward: along the floor, not into it
    ExpectNear(ar.RestingPosition(), {2, 1.4f, 0});
    ar.MoveDevice({1, 0, 0});  // to the right of +x is -z
    ExpectNear(ar.RestingPosition(), {2, 1.4f, -1});
    ar.MoveDevice({0, -5, 0});
    EXPECT_FLOAT_EQ(ar.RestingPosition().y, ArSimulation::kMinHeight) << "never below the floor";
    ar.TurnDevice(0, -90);
    EXPECT_FLOAT_EQ(ar.RestingPitchDown(), ArSimulation::kMaxPitch);
    // The pose a camera sees: its forward is the heading tilted down.
    const glm::vec3 forward = ar.DevicePose().rotation * glm::vec3(0, 0, 1);
    EXPECT_GT(forward.x, 0);
    EXPECT_LT(forward.y, -0.99f);
}

TEST(DeviceMotion, TimedMotionsSpreadOverTheirSecondsAndResetReturnsToTheStart) {
    ArSimulation ar;
    ar.sway = 0;
    ar.MoveDevice({0, 0, 1}, 1.0);
    ar.TurnDevice(0, 20, 0.5);  // a tilt changes no heading
    for (int i = 0; i < 30; ++i) {
        ar.Advance(kFrame);
    }
    EXPECT_NEAR(ar.RestingPitchDown(), 10, 1e-3);
    EXPECT_NEAR(ar.RestingPosition().z, 0.5f, 0.02f);
    for (int i = 0; i < 60; ++i) {
        ar.Advance(kFrame);
    }
    ExpectNear(ar.RestingPosition(), {0, 1.4f, 1});  // the whole metre, no more
    ar.MoveDevice({0, 0, 1}, 5.0);
    ar.Advance(kFrame);
    ar.ResetDevicePose();
    ar.Advance(1.0);
    ExpectNear(ar.RestingPosition(), ArSimulation::kStartPosition);
    EXPECT_EQ(ar.RestingYaw(), 0);
    EXPECT_EQ(ar.RestingPitchDown(), ArSimulation::kStartPitchDown);
}

}  // namespace
