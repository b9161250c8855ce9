#include "app/Window.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <optional>

#include "platform/devices/desktop/ArSimulation.h"
#include "platform/engine/Log.h"
#include "platform/render/desktop/ScreenInWindow.h"
#include "platform/render/desktop/gl/GlDevice.h"

Window::Window() = default;

// The window goes first, since it belongs to the video subsystem shut down after it. When
// SDL_CreateWindow fails, Open leaves video running, and it is released here.
Window::~Window() {
    if (window) {
        SDL_DestroyWindow(window);
    }
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

namespace {

// The display the environment names when no driver is asked for, as "the display ... (VAR)";
// empty when a driver is asked for or none is named.
std::string NamedDisplay(const char** driver) {
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (asked && *asked) {
        return {};
    }
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (wayland && *wayland) {
        *driver = "wayland";
        return std::string("the display \"") + wayland + "\" (WAYLAND_DISPLAY)";
    }
    if (x11 && *x11) {
        *driver = "x11";
        return std::string("the display \"") + x11 + "\" (DISPLAY)";
    }
    return {};
}

// Starts SDL's video on the display the environment names: left to itself SDL would try each
// driver in turn, printing about the ones that fail, and land on an invisible one when the
// display is dead. False with the reason in `why`.
bool StartVideo(std::string& why) {
    const char* driver = nullptr;
    const std::string display = NamedDisplay(&driver);
    if (driver) {
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, driver, SDL_HINT_OVERRIDE);
    }
    const bool started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    if (driver) {
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    }
    if (!started) {
        why = display.empty() ? std::string(SDL_GetError()) : display + " cannot be opened";
    }
    return started;
}

// True when the video subsystem runs on a driver that shows nothing; says which in `why`.
bool InvisibleDriver(std::string& why) {
    const char* driver = SDL_GetCurrentVideoDriver();
    const std::string name = driver ? driver : "";
    if (name == "offscreen" || name == "dummy" || name.empty()) {
        const char* asked = std::getenv("SDL_VIDEODRIVER");
        const char* unused = nullptr;
        if ((!asked || !*asked) && NamedDisplay(&unused).empty()) {
            why = "neither DISPLAY nor WAYLAND_DISPLAY is set";
        } else {
            why =
                "the video driver is " + (name.empty() ? std::string("none") : "\"" + name + "\"");
        }
        return true;
    }
    return false;
}

// The keys that move the simulated phone.
std::optional<DeviceControls::Walk> WalkKey(SDL_Keycode key) {
    using Walk = DeviceControls::Walk;
    // These are key symbols, not scancodes, so the letters follow the user's keyboard layout. The
    // empty result lets Pump go on to its other keys.
    switch (key) {
        case SDLK_w:
        case SDLK_UP:
            return Walk::Forward;
        case SDLK_s:
        case SDLK_DOWN:
            return Walk::Back;
        case SDLK_a:
        case SDLK_LEFT:
            return Walk::Left;
        case SDLK_d:
        case SDLK_RIGHT:
            return Walk::Right;
        case SDLK_q:
            return Walk::Up;
        case SDLK_e:
            return Walk::Down;
        default:
            return std::nullopt;
    }
}

}  // namespace

bool Window::DisplayAvailable(std::string& why) {
    // Without these SDL would try each driver in turn, printing the failures, and land on
    // the offscreen one.
    if (!std::getenv("SDL_VIDEODRIVER") && !std::getenv("DISPLAY") &&
        !std::getenv("WAYLAND_DISPLAY")) {
        why = "neither DISPLAY nor WAYLAND_DISPLAY is set";
        return false;
    }
    const bool wasInit = SDL_WasInit(SDL_INIT_VIDEO) != 0;
    if (!wasInit && !StartVideo(why)) {
        return false;
    }
    const bool invisible = InvisibleDriver(why);
    if (!wasInit) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    return !invisible;
}

bool Window::Open(int width, int height, const std::string& title) {
    if (!StartVideo(error)) {
        return false;
    }
    if (InvisibleDriver(error)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    screenWidth = width;
    screenHeight = height;
    // Portrait phone pictures are taller than most displays: scale to fit 90% of the display.
    int w = width, h = height;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
        const float scale = std::min({1.0f, usable.w * 0.9f / width, usable.h * 0.9f / height});
        w = std::max(1, static_cast<int>(width * scale));
        h = std::max(1, static_cast<int>(height * scale));
    }
    // The renderer draws into it with GL and fits the phone's picture in, its aspect kept.
    GlDevice::SetWindowAttributes();
    window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                              SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
        error = SDL_GetError();
        return false;
    }
    return true;
}

bool Window::ToScreen(int wx, int wy, float& x, float& y) const {
    // Where the renderer shows the picture in the window; the phone's origin is bottom left.
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    const ScreenInWindow fit(w, h, screenWidth, screenHeight);
    if (fit.Empty()) {
        return false;
    }
    const glm::vec2 at = fit.ToScreen({static_cast<float>(wx), static_cast<float>(wy)});
    x = at.x;
    y = at.y;
    return true;
}

bool Window::Pump(Engine& engine, Input& input) {
    // The screen may have turned upright (a scene asking for portrait): the window shows it as
    // it is now.
    screenWidth = engine.ScreenWidth();
    screenHeight = engine.ScreenHeight();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                return false;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                    device.ReleaseAll();  // the key-up events go to another window
                    turning = false;
                }
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_EXPOSED:
                    case SDL_WINDOWEVENT_SHOWN:
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_MAXIMIZED:
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                        exposed = true;
                        break;
                    default:
                        break;
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.button == SDL_BUTTON_RIGHT) {
                    turning = true;
                }
                if (e.button.button == SDL_BUTTON_LEFT) {
                    float x, y;
                    ToScreen(e.button.x, e.button.y, x, y);
                    mouseDown = true;
                    pinching = (SDL_GetModState() & KMOD_CTRL) != 0;
                    if (pinching) {
                        // Two fingers mirrored about the centre: dragging apart zooms in.
                        pinchStartX = x;
                        pinchStartY = y;
                        input.TouchDown(0, x, y);
                        input.TouchDown(1, screenWidth - x, screenHeight - y);
                    } else {
                        input.TouchDown(0, x, y);
                    }
                }
                break;
            case SDL_MOUSEMOTION:
                if (turning) {
                    // Window rows grow downwards; a drag upwards tilts the phone up.
                    device.Drag(static_cast<float>(e.motion.xrel),
                                -static_cast<float>(e.motion.yrel));
                }
                if (mouseDown) {
                    float x, y;
                    ToScreen(e.motion.x, e.motion.y, x, y);
                    input.TouchMove(0, x, y);
                    if (pinching) {
                        input.TouchMove(1, screenWidth - x, screenHeight - y);
                    }
                }
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.button == SDL_BUTTON_RIGHT) {
                    turning = false;
                }
                if (e.button.button == SDL_BUTTON_LEFT && mouseDown) {
                    float x, y;
                    ToScreen(e.button.x, e.button.y, x, y);
                    input.TouchUp(0, x, y);
                    if (pinching) {
                        input.TouchUp(1, screenWidth - x, screenHeight - y);
                    }
                    mouseDown = false;
                    pinching = false;
                }
                break;
            case SDL_MOUSEWHEEL:
                input.Wheel(static_cast<float>(e.wheel.y));
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                const bool down = e.type == SDL_KEYDOWN;
                if (e.key.repeat) {
                    break;
                }
                if (const auto walk = WalkKey(e.key.keysym.sym)) {
                    device.Hold(*walk, down);
                    break;
                }
                switch (e.key.keysym.sym) {
                    case SDLK_ESCAPE:
                        down ? input.KeyDown(Key::Escape) : input.KeyUp(Key::Escape);
                        break;
                    case SDLK_v:
                        if (down) {
                            engine.SendMessage("VolumeButtonHandler", "VolumeChanged", "");
                        }
                        break;
                    case SDLK_o:
                        if (down) {
                            showSafeArea = !showSafeArea;
                        }
                        break;
                    case SDLK_p:
                        if (down) {
                            engine.SetPlatform(engine.Platform() == RunPlatform::IOS
                                                   ? RunPlatform::Android
                                                   : RunPlatform::IOS);
                            Log::Info("the simulated platform is now " +
                                      std::string(RunPlatformName(engine.Platform())));
                        }
                        break;
                    default:
                        break;
                }
                break;
            }
            default:
                break;
        }
    }
    if (const std::string line = device.Announcement(engine); !line.empty()) {
        std::cout << line << std::endl;
    }
    if (ArSimulation* ar = ArSimulation::Of(engine)) {
        // The frame to come lasts about as long as the one before.
        device.Step(*ar, engine.Time().realDelta);
    }
    return true;
}
