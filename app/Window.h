// The desktop window: shows the screen's picture scaled to fit, its aspect kept when resized, and
// turns the mouse and keyboard into the phone's input. Mouse press and release are a touch; with
// Control held a drag is a two-finger pinch about the window's centre; Escape is the back key; the
// wheel is the wheel axis; V sends the host's volume-key message; P switches the simulated platform
// between Android and iOS (how the back key and the hand-back to the host behave); O shows or
// hides the outline of the screen's safe area (what a notch or a home indicator would cover lies
// outside it). The simulated phone of the AR view moves with W/A/S/D or the arrow keys (walking),
// Q/E (raising and lowering) and a right-button drag (turning and tilting); these keys are the
// user's hands, never the phone's keys, so they never reach the system as key presses.
#pragma once

#include <memory>
#include <string>

#include "app/DeviceControls.h"
#include "platform/engine/Engine.h"
#include "platform/input/Input.h"

struct SDL_Window;

class Window {
public:
    Window();
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Opens a window for a screen of width x height pixels, scaled to fit the display. False
    // (with the reason in Error()) where there is no display: SDL's offscreen and dummy video
    // drivers, which it picks by itself without one, show nothing and count as none.
    bool Open(int width, int height, const std::string& title);
    // Whether a window could show here; the reason when not.
    static bool DisplayAvailable(std::string& why);
    bool IsOpen() const { return window != nullptr; }
    const std::string& Error() const { return error; }

    // Takes the window's events and moves the simulated phone for the frame to come; false once
    // the user closed the window.
    bool Pump(Engine& engine, Input& input);
    // The window the renderer draws into (DesktopRenderer::ShowIn), which shows each screen
    // picture as it is drawn.
    SDL_Window* Handle() const { return window; }
    // Whether the user asked (O) to see the safe area's outline.
    bool ShowsSafeArea() const { return showSafeArea; }
    // Whether the window lost what it showed (exposed, resized, restored) since the last call:
    // the next frame must be drawn whole even if nothing in it changed.
    bool TakeExposed() {
        const bool was = exposed;
        exposed = false;
        return was;
    }

private:
    bool ToScreen(int wx, int wy, float& x, float& y) const;

    SDL_Window* window = nullptr;
    int screenWidth = 0;
    int screenHeight = 0;
    bool mouseDown = false;
    bool showSafeArea = false;
    bool exposed = true;
    bool pinching = false;
    bool turning = false;  // the right button held
    DeviceControls device;
    float pinchStartX = 0, pinchStartY = 0;
    std::string error;
};
