// The window's keys and right-button drag as the user's hands on the simulated phone.
#include "app/DeviceControls.h"

#include <gtest/gtest.h>

#include "host/DesktopSystem.h"
#include "platform/devices/desktop/ArSimulation.h"

namespace {

using Walk = DeviceControls::Walk;

// Moves a simulated phone with DeviceControls and compares where it rests. Hold and Drag only note
// what the hands do; Step applies it to the ArSimulation for the given time, so nothing moves
// without it. Held keys go on acting at each Step until released, whereas a drag is used up by the
// next one. The second test runs the whole system and asks for the hint after each frame.
TEST(DeviceControls, HeldKeysWalkAlongTheHeadingAndADragTurnsAndTilts) {
    struct Case {
        const char* name;
        std::vector<Walk> keys;
        float yaw;           // the heading before walking
        glm::vec3 expected;  // where walking ends, from the start position
        int frames = 60;     // how long the keys are held
    };
    // Two directions at once share the speed. The forward case covers 1 unit in its second, so
    // each axis here gets 1 / 1.414, about 0.707, and together they make 1 again.
    const float diagonal = DeviceControls::kWalkSpeed / std::sqrt(2.0f);
    // With yaw 0 forward is +z, and with yaw 90 it is +x, which puts right at -z. The downward
    // case is held for 120 frames, two seconds, which would make 2 units, but the floor limit ends
    // it at 1.3.
    const std::vector<Case> cases = {
        {"forward", {Walk::Forward}, 0, {0, 0, 1}},
        {"forward while facing +x", {Walk::Forward}, 90, {1, 0, 0}},
        {"back", {Walk::Back}, 0, {0, 0, -1}},
        {"left and right cancel", {Walk::Left, Walk::Right}, 0, {0, 0, 0}},
        {"right while facing +x goes to -z", {Walk::Right}, 90, {0, 0, -1}},
        {"up", {Walk::Up}, 0, {0, 1, 0}},
        {"down stops above the floor", {Walk::Down}, 0, {0, -1.3f, 0}, 120},
        {"forward and left no faster than straight",
         {Walk::Forward, Walk::Left},
         0,
         {-diagonal, 0, diagonal}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ArSimulation ar;
        ar.sway = 0;
        ar.TurnDevice(c.yaw, 0);
        DeviceControls controls;
        for (Walk key : c.keys) {
            controls.Hold(key, true);
        }
        for (int frame = 0; frame < c.frames; ++frame) {
            controls.Step(ar, 1.0 / 60);
        }
        const glm::vec3 moved = ar.RestingPosition() - ArSimulation::kStartPosition;
        // The tolerance takes up the rounding from adding many small steps.
        EXPECT_NEAR(moved.x, c.expected.x, 1e-3f);
        EXPECT_NEAR(moved.y, c.expected.y, 1e-3f);
        EXPECT_NEAR(moved.z, c.expected.z, 1e-3f);
        EXPECT_FLOAT_EQ(ar.RestingPitchDown(), ArSimulation::kStartPitchDown)
            << "walking tilts nothing";
    }

    ArSimulation ar;
    ar.sway = 0;
    DeviceControls controls;
    // One key is let go singly and the other through ReleaseAll, so the Step below proves both
    // ways of releasing.
    controls.Hold(Walk::Forward, true);
    controls.Hold(Walk::Forward, false);
    controls.Hold(Walk::Up, true);
    controls.ReleaseAll();
    // Both drags are made before a single Step, which must apply the two together.
    controls.Drag(40, 0);
    controls.Drag(0, 20);  // upwards on the screen
    controls.Step(ar, 1.0 / 60);
    EXPECT_EQ(ar.RestingPosition(), ArSimulation::kStartPosition) << "no key held";
    EXPECT_FLOAT_EQ(ar.RestingYaw(), 40 * DeviceControls::kDegreesPerPixel);
    EXPECT_FLOAT_EQ(ar.RestingPitchDown(),
                    ArSimulation::kStartPitchDown - 20 * DeviceControls::kDegreesPerPixel);
    // A second Step without a new drag leaves the yaw as it was.
    controls.Step(ar, 1.0 / 60);
    EXPECT_FLOAT_EQ(ar.RestingYaw(), 40 * DeviceControls::kDegreesPerPixel) << "a drag turns once";
}

TEST(DeviceControls, TheHintComesOnceWhenTheMiniGamesArViewShows) {
    DesktopSystem system(true);
    DeviceControls controls;
    system.Launch("MiniGame");
    system.Step();
    EXPECT_EQ(controls.Announcement(system.engine), "") << "the support check still runs";
    int shown = 0;
    // The same controls object is asked in each frame, because it has to remember that the hint
    // was already given.
    for (int frame = 0; frame < 120; ++frame) {
        system.Step();
        const std::string line = controls.Announcement(system.engine);
        if (!line.empty()) {
            ++shown;
            EXPECT_EQ(line,
                      "the phone: W/A/S/D or the arrow keys walk, Q/E raise and lower it, a "
                      "right-button drag turns and tilts it");
        }
    }
    EXPECT_EQ(shown, 1);
}

}  // namespace
