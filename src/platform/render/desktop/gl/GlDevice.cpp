/*
 * Brings up OpenGL ES 3.0 either by loading functions for a context the host has already made
 * current, or by creating one through SDL on the caller's window or on a small hidden one. Start
 * is the entry and may be called repeatedly: success leaves a context or the adopted mark behind,
 * failure sets a flag that stops further attempts. A failure to create a context goes through
 * Fail, which probes for libraries and turns what is absent into package names. The live context
 * count and the lost-names flag are shared by the whole process.
 */
#include "platform/render/desktop/gl/GlDevice.h"

#include <SDL.h>
#include <dlfcn.h>
#include <glad/gles2.h>
#include <link.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/engine/Log.h"

namespace {

// Counts contexts created here, not adopted ones. Start raises it; the destructor and Fail lower
// it.
int liveContexts = 0;
bool namesLost = false;

std::string DriDirectory() {
    if (const char* path = std::getenv("LIBGL_DRIVERS_PATH"); path != nullptr && *path != 0) {
        return path;
    }
    return std::string("/usr/lib/") + KLO_LIB_ARCH + "/dri";
}

// Keeps the GL libraries SDL loaded mapped after SDL closes them: a later device starts without
// loading the driver again, and the driver's own allocations stay attributable to it.
void KeepGlLibrariesLoaded() {
    // The walk over loaded libraries runs once per process, however many devices start.
    static bool kept = false;
    if (kept) {
        return;
    }
    kept = true;
    // Paths are gathered first and opened afterwards, so dlopen is not called from inside the
    // loader's own walk.
    std::vector<std::string> paths;
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) {
            const std::string path = info->dlpi_name != nullptr ? info->dlpi_name : "";
            for (const char* part : {"/dri/", "libEGL", "libGLES", "libGLX", "libglapi",
                                     "libgallium", "libLLVM", "libgbm"}) {
                if (path.find(part) != std::string::npos) {
                    static_cast<std::vector<std::string>*>(data)->push_back(path);
                    // One match is enough: a path containing both "/dri/" and "libgallium" is
                    // still listed once.
                    break;
                }
            }
            // Any other value would end the walk early.
            return 0;
        },
        &paths);
    // RTLD_NOLOAD means that a library no longer mapped is not loaded afresh.
    for (const std::string& path : paths) {
        // Not closed on purpose: RTLD_NODELETE holds the library for the process's life.
        dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
    }
}

// glGetString may return null, which std::string cannot be built from, so that becomes an empty
// text.
std::string Text(GLenum name) {
    const auto* text = reinterpret_cast<const char*>(glGetString(name));
    return text != nullptr ? text : "";
}

}  // namespace

// Scopes nest: inside a scope opened with true, one opened with false still reads true. Each
// restores the value it found, so they must end in reverse order.
GlNamesLost::GlNamesLost(bool lost) : before(namesLost) {
    namesLost = namesLost || lost;
}

GlNamesLost::~GlNamesLost() {
    namesLost = before;
}

bool GlNamesLost::Now() {
    return namesLost;
}

// An absolute path is only tested for being readable, so probing a driver does not load it. A bare
// name goes through the loader's search path.
bool GlLibraryLoadable(std::string_view name) {
    const std::string file(name);
    if (!file.empty() && file.front() == '/') {
        return access(file.c_str(), R_OK) == 0;
    }
    void* library = dlopen(file.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (library != nullptr) {
        dlclose(library);
    }
    return library != nullptr;
}

// Packages come back in the order of the needs. If only libGLESv2.so.2 fails the check, the result
// is just "libgles2".
std::vector<std::string> GlMissingPackages(const std::function<bool(std::string_view)>& loadable,
                                           bool window) {
    struct Need {
        std::string library;
        const char* package;
    };
    std::vector<Need> needs = {
        {"libEGL.so.1", "libegl1"},
        {"libEGL_mesa.so.0", "libegl-mesa0"},
        {"libGLESv2.so.2", "libgles2"},
        {DriDirectory() + "/swrast_dri.so", "libgl1-mesa-dri"},
    };
    if (window) {
        needs.push_back({"libGLX_mesa.so.0", "libglx-mesa0"});
    }
    std::vector<std::string> missing;
    for (const Need& need : needs) {
        if (!loadable(need.library)) {
            missing.emplace_back(need.package);
        }
    }
    return missing;
}

// The reason should come without a full stop, as one is added. Two missing packages give "Missing
// Debian packages: libegl1 libgles2" and then the install hint.
std::string GlStartFailureMessage(std::string_view reason,
                                  const std::vector<std::string>& missingPackages) {
    std::string message = "OpenGL ES 3.0 could not be started: " + std::string(reason) + ". ";
    if (missingPackages.empty()) {
        return message +
               "Mesa's runtime is installed (libgl1-mesa-dri holds llvmpipe; libegl-mesa0, "
               "libgles2, libglx-mesa0): check the video driver and the display";
    }
    message += "Missing Debian package";
    message += missingPackages.size() > 1 ? "s:" : ":";
    for (const std::string& package : missingPackages) {
        message += " " + package;
    }
    return message + " (scripts/install-deps.sh installs them)";
}

GlDevice::GlDevice(GlDeviceOptions wanted) : options(std::move(wanted)) {}

// Teardown runs in reverse order of creation: context, window, video subsystem. A window passed in
// the options stays with its owner.
GlDevice::~GlDevice() {
    if (context != nullptr) {
        SDL_GL_DeleteContext(context);
        --liveContexts;
    }
    if (carrier != nullptr) {
        SDL_DestroyWindow(carrier);
    }
    if (videoStarted) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

int GlDevice::LiveContexts() {
    return liveContexts;
}

void GlDevice::SetWindowAttributes() {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
}

// Only the context is released here; the carrier window and the video subsystem wait for the
// destructor. Returns false so that Start can return the call directly.
bool GlDevice::Fail(std::string reason) {
    failed = true;
    error = GlStartFailureMessage(reason,
                                  GlMissingPackages(GlLibraryLoadable, options.window != nullptr));
    Log::Error(error);
    if (context != nullptr) {
        SDL_GL_DeleteContext(context);
        context = nullptr;
        --liveContexts;
    }
    return false;
}

// The host's context is current: only its functions are loaded, once.
bool GlDevice::Adopt() {
    // glad takes a plain function pointer, so the host's std::function travels through the user
    // pointer.
    auto load = [](void* user, const char* name) -> GLADapiproc {
        return reinterpret_cast<GLADapiproc>(
            (*static_cast<std::function<void*(const char*)>*>(user))(name));
    };
    if (gladLoadGLES2UserPtr(load, &options.hostLoader) == 0 || GLAD_GL_ES_VERSION_3_0 == 0) {
        failed = true;
        error = "the host's GL context offers no OpenGL ES 3.0 (is it current?)";
        Log::Error(error);
        return false;
    }
    renderer = Text(GL_RENDERER);
    version = Text(GL_VERSION);
    adopted = true;
    Log::Info("GL: the host's context, " + version + " on " + renderer);
    return true;
}

bool GlDevice::Start() {
    if (adopted) {
        return true;
    }
    if (options.hostLoader) {
        return !failed && Adopt();
    }
    if (context != nullptr) {
        if (SDL_GL_GetCurrentContext() != context) {
            SDL_GL_MakeCurrent(options.window != nullptr ? options.window : carrier, context);
        }
        return true;
    }
    if (failed) {
        return false;
    }
    if (Software()) {
        // Mesa reads these when the driver loads, which is after this point.
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        setenv("GALLIUM_DRIVER", "llvmpipe", 1);
    }
    SDL_Window* window = options.window;
    if (window == nullptr) {
        // The driver choice matters only when video is not running yet; a running one is kept.
        if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
            // Explicitly: left to itself SDL tries Wayland and X11 first and prints about them.
            SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, options.videoDriver.c_str(),
                                    SDL_HINT_OVERRIDE);
        }
        // SDL counts these calls, so one is made even if video already runs, and the destructor's
        // quit balances it.
        const bool started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
        if (!started) {
            return Fail(std::string("SDL video (") + options.videoDriver +
                        ") did not start: " + SDL_GetError());
        }
        videoStarted = true;
        SetWindowAttributes();
        // Pictures go into targets; the carrier's own buffer needs no depth.
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
        carrier = SDL_CreateWindow("klo", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (carrier == nullptr) {
            return Fail(std::string("no GL window: ") + SDL_GetError());
        }
        window = carrier;
    }
    context = SDL_GL_CreateContext(window);
    if (context == nullptr) {
        return Fail(std::string("no OpenGL ES 3.0 context: ") + SDL_GetError());
    }
    // Counted before the checks below, because Fail lowers the count whenever a context exists.
    ++liveContexts;
    if (gladLoadGLES2(reinterpret_cast<GLADloadfunc>(SDL_GL_GetProcAddress)) == 0 ||
        GLAD_GL_ES_VERSION_3_0 == 0) {
        return Fail("the GL library offers no OpenGL ES 3.0 functions");
    }
    renderer = Text(GL_RENDERER);
    version = Text(GL_VERSION);
    if (Software() && renderer.find("llvmpipe") == std::string::npos) {
        return Fail("software drawing was asked for, but the renderer is \"" + renderer + "\"");
    }
    KeepGlLibrariesLoaded();
    Log::Info("GL: " + version + " on " + renderer);
    return true;
}

// Gives 0 x 0 when there is neither a caller's window nor a carrier, as with an adopted context.
void GlDevice::DrawableSize(int& width, int& height) const {
    width = height = 0;
    SDL_Window* window = options.window != nullptr ? options.window : carrier;
    if (window != nullptr) {
        SDL_GL_GetDrawableSize(window, &width, &height);
    }
}

// The hidden carrier and a host's context are never swapped here.
void GlDevice::Present() {
    if (context != nullptr && options.window != nullptr) {
        SDL_GL_SwapWindow(options.window);
    }
}
