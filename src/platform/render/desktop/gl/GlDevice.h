// Drawing through OpenGL ES 3.0, in a window or headless.
//
// Why GLES 3.0 and not desktop GL 3.3 core: phones draw with GLES, so the same shaders and calls
// run there unchanged, and through EGL it is what SDL's offscreen driver gives on Mesa's llvmpipe
// (both APIs run on llvmpipe here; only GLES carries over to a phone).
//
// A device starts its context lazily, on the first object that needs GL, so code that never
// draws opens no display and loads no driver. Without a usable GL, Start() fails with a message
// that names the missing Debian package, and every object made on the device stays empty.
//
//   GlDevice device;                             // headless; nothing started yet
//   GlTarget target(device, 1080, 1920);         // the context starts here
//   GlTexture photo(device, picture);            // a Texture: RGBA8, rows from the top
//   GlQuadPass quads(device);
//   target.Clear({0, 0, 0, 1});
//   quads.Draw(target, {.transform = GlQuad::Rect({0, 0}, {1080, 1920}), .texture = &photo});
//   Texture shot = target.Read();                // rows from the top again
//   if (!device.Started()) Log::Error(device.Error());
//
// GL objects must go before their device. Main thread only, one device at a time.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct SDL_Window;
typedef void* SDL_GLContext;

struct GlDeviceOptions {
    // Null draws headless: a hidden window of `videoDriver` only carries the context, pictures
    // go into targets. Otherwise the context is made on this window, which must have been made
    // with SDL_WINDOW_OPENGL after GlDevice::SetWindowAttributes().
    SDL_Window* window = nullptr;
    // SDL's offscreen driver draws through EGL with no display connection.
    std::string videoDriver = "offscreen";
    // Mesa's llvmpipe whatever the machine's GPU, so that pictures do not depend on it. Unset:
    // llvmpipe headless, the display's GL in a window.
    std::optional<bool> software = std::nullopt;
    // Draws with the context the host has made current (a phone's GLES surface) instead of a
    // context of its own: GL's functions come from `hostLoader`; the host keeps its context
    // current whenever this device draws, and nothing here makes it current or ends it.
    std::function<void*(const char*)> hostLoader = nullptr;
};

class GlDevice {
public:
    explicit GlDevice(GlDeviceOptions options = {});
    ~GlDevice();
    GlDevice(const GlDevice&) = delete;
    GlDevice& operator=(const GlDevice&) = delete;

    // Starts the context if it is not running and makes it current; false (and Error()) when
    // no GL can be had. A failed start is not retried.
    bool Start();
    bool Started() const { return context != nullptr || adopted; }
    bool OnHostContext() const { return static_cast<bool>(options.hostLoader); }
    const std::string& Error() const { return error; }
    // GL_RENDERER and GL_VERSION once started, e.g. "llvmpipe (LLVM 15.0.6, 256 bits)".
    const std::string& RendererName() const { return renderer; }
    const std::string& VersionName() const { return version; }

    // The window's drawable size; the size of the hidden carrier window headless.
    void DrawableSize(int& width, int& height) const;
    // Shows what was drawn into the window's own target.
    void Present();

    // The GL attributes a window must be made with, set before SDL_CreateWindow.
    static void SetWindowAttributes();
    // Contexts alive in this process.
    static int LiveContexts();

private:
    bool Fail(std::string reason);
    bool Software() const { return options.software.value_or(options.window == nullptr); }
    bool Adopt();

    GlDeviceOptions options;
    SDL_Window* carrier = nullptr;  // the hidden window headless, owned
    SDL_GLContext context = nullptr;
    bool adopted = false;  // drawing with the host's context
    bool videoStarted = false;
    bool failed = false;
    std::string error;
    std::string renderer;
    std::string version;
};

// While one lives, GL objects that go let their names go without a GL call: their context has
// ended (a phone's app was paused), and a delete would reach whatever context is current now.
class GlNamesLost {
public:
    explicit GlNamesLost(bool lost);
    ~GlNamesLost();
    GlNamesLost(const GlNamesLost&) = delete;
    GlNamesLost& operator=(const GlNamesLost&) = delete;
    static bool Now();

private:
    bool before;
};

// Whether a library (by file name) or a DRI driver (by full path) can be loaded here.
bool GlLibraryLoadable(std::string_view library);
// The Debian packages whose libraries `loadable` cannot find, in install order: the GL runtime
// that SDL loads at run time (for a window also GLX's). `loadable` gets a library's file name
// (or a DRI driver's full path) and says whether it can be loaded.
std::vector<std::string> GlMissingPackages(const std::function<bool(std::string_view)>& loadable,
                                           bool window);
// The message for a start that failed for `reason`, naming what to install.
std::string GlStartFailureMessage(std::string_view reason,
                                  const std::vector<std::string>& missingPackages);
