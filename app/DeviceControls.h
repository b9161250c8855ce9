// The keyboard and mouse of the desktop window as the user's hands on the simulated phone: held
// walking keys move it along its heading on the floor, a drag turns and tilts it.
//
//   DeviceControls controls;
//   controls.Hold(DeviceControls::Walk::Forward, true);   // W or the up arrow went down
//   controls.Drag(12, -3);                                 // right button held, mouse moved
//   controls.Step(ar, frameSeconds);                       // once a frame
#pragma once

#include <array>
#include <string>

class ArSimulation;
class Engine;

class DeviceControls {
public:
    enum class Walk { Forward, Back, Left, Right, Up, Down };

    void Hold(Walk walk, bool down);
    // Lets go of every key, as when the window loses the keyboard.
    void ReleaseAll();
    // A drag of dx pixels to the right and dy pixels up on the screen: right turns right, up
    // tilts the phone up. Taken at the next Step.
    void Drag(float dx, float dy);
    // Moves the phone for `seconds` with the keys held now and applies the drag since the last
    // step.
    void Step(ArSimulation& ar, double seconds);

    // The line that tells a user how to move the phone, the first time the engine shows an AR
    // view (an AR session is active); empty otherwise and ever after.
    std::string Announcement(const Engine& engine);

    static constexpr float kWalkSpeed = 1.0f;         // metres per second
    static constexpr float kDegreesPerPixel = 0.25f;  // of a drag

private:
    std::array<bool, 6> held{};
    float dragX = 0, dragY = 0;
    bool announced = false;
};
