// The C interface (klo_host.h) over the engine and its services: one system a process, every
// call checked before it reaches the engine.
#include <atomic>
#include <cmath>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/DesktopSystem.h"
#include "host/internal/HostServices.h"
#include "host/klo_host.h"
#include "platform/data/Files.h"
#include "platform/data/RunSettings.h"
#include "platform/engine/Installation.h"
#include "platform/engine/Log.h"
#include "platform/engine/Version.h"
#include "platform/render/ScreenCapture.h"

// A handle is only ever compared, never read: a stale or made-up one cannot reach freed memory.
struct klo_system {
    // Set to the number of handles given out before plus one, so the first system gets 1.
    std::uint64_t generation = 0;
};

namespace {

constexpr int kMaxScreenSide = 16384;
constexpr int kMaxFingers = 32;
// Once the queue is full, new lines are dropped and the oldest kept, until the next Report empties
// it.
constexpr std::size_t kMaxQueuedLogLines = 4096;
// 4096 points are 8192 floats, which is below the cap on how many values HostAr::Push tests, so an
// accepted outline is tested to its end.
constexpr std::size_t kMaxArOutlinePoints = 4096;

// Tells only whether there is a text at all; an empty one passes.
bool Text(const char* text) {
    return text != nullptr;
}

std::string OrEmpty(const char* text) {
    return text ? std::string(text) : std::string();
}

// The run's settings go into its own context before any service reads them.
std::shared_ptr<RunContext> MakeContext(const klo_config& config) {
    auto context = std::make_shared<RunContext>();
    // The setters below are static, so this object has to stay in scope until the last of them has
    // run for the values to land in this context.
    RunContext::Use use(*context);
    AppFolders::SetTemporaryCacheFolder(OrEmpty(config.cache_dir));
    AppFolders::SetDataFolder(OrEmpty(config.data_dir));
    AppFolders::SetPicturesFolder(OrEmpty(config.pictures_dir));
    // Null and empty both leave the default backend address alone.
    if (config.base_url && *config.base_url) {
        RunSettings::SetBackendBaseUrl(config.base_url);
    }
    return context;
}

// The system with the host's services where it gives them; what the C interface adds keeps
// to itself here.
struct Hosted {
    // Members are built in the order they are declared, not in the order written here: the context
    // and the host's services must exist before `system`, which borrows plain pointers to them,
    // and `engine` refers into `system`. A table the host left out gives a null pointer, and with
    // it the desktop's own service.
    Hosted(const klo_config& config, const klo_services& services)
        : context(MakeContext(config)),
          hostGallery(services.gallery ? std::make_unique<HostGallery>(*services.gallery)
                                       : nullptr),
          hostShare(services.share ? std::make_unique<HostShareSheet>(*services.share) : nullptr),
          hostCameras(services.camera ? std::make_unique<HostCameras>(*services.camera) : nullptr),
          hostAr(services.ar ? std::make_unique<HostAr>(*services.ar) : nullptr),
          system(config.clock == KLO_CLOCK_VIRTUAL, nullptr, HttpSettings{}, context,
                 {.gallery = hostGallery.get(),
                  .shareSheet = hostShare.get(),
                  .cameras = hostCameras.get(),
                  .ar = hostAr.get()}),
          engine(system.engine) {
        engine.SetPlatform(config.platform == KLO_PLATFORM_ANDROID ? RunPlatform::Android
                           : config.platform == KLO_PLATFORM_IOS   ? RunPlatform::IOS
                                                                   : RunPlatform::Editor);
        engine.SetScreenSize(config.screen_width, config.screen_height);
        engine.SetSafeInsets({.left = config.safe_left,
                              .top = config.safe_top,
                              .right = config.safe_right,
                              .bottom = config.safe_bottom});
        engine.SetScreenDensity(config.density);
        // Lines are only queued here, as the level's name, a space and the text; the host hears
        // them from Report. The lock allows a line to be said on another thread while Report takes
        // the queue.
        logSink = Log::AddSink([this](const LogLine& line) {
            std::lock_guard lock(logMutex);
            if (logLines.size() < kMaxQueuedLogLines) {
                logLines.push_back(std::string(LogLevelName(line.level)) + " " + line.text);
            }
        });
    }

    // False before the first launch, and again once the engine is unloaded or asked to quit.
    bool Running() const { return launched && !engine.Unloaded() && !engine.QuitRequested(); }

    void Tell(const char* kind, const std::string& text) {
        if (callback) {
            callback(user, kind, text.c_str());
        }
    }

    // What happened in the last frame, and the log lines said since the last report.
    void Report() {
        // The queue is swapped out under the lock and told without it. The mutex is not recursive,
        // so a callback that caused a log line while it was held would block in the sink. Log
        // lines come first, then a scene change, then the end.
        std::vector<std::string> lines;
        {
            std::lock_guard lock(logMutex);
            lines.swap(logLines);
        }
        for (const std::string& line : lines) {
            Tell("log", line);
        }
        // Told only when the name differs from the last one seen. An empty name is remembered but
        // not told, so coming back to the same scene after it counts as a change.
        if (launched && !engine.Unloaded() && engine.CurrentSceneName() != lastScene) {
            lastScene = engine.CurrentSceneName();
            if (!lastScene.empty()) {
                Tell("scene", lastScene);
            }
        }
        // The end is told once per launch, and a quit goes before an unload when both hold. Launch
        // clears `endTold` for the next run.
        if (launched && !endTold && engine.QuitRequested()) {
            endTold = true;
            Tell("quit", "");
        } else if (launched && !endTold && engine.Unloaded()) {
            endTold = true;
            // Forgetting the name lets a relaunch into the same scene be told again.
            lastScene.clear();
            Tell("unload", "");
        }
    }

    // The thread that created the system; WithSystem refuses calls from any other.
    std::thread::id thread = std::this_thread::get_id();
    std::shared_ptr<RunContext> context;
    // The host's services, made before the system so that they outlive its scenes.
    std::unique_ptr<HostGallery> hostGallery;
    std::unique_ptr<HostShareSheet> hostShare;
    std::unique_ptr<HostCameras> hostCameras;
    std::unique_ptr<HostAr> hostAr;
    DesktopSystem system;
    Engine& engine;
    // The log lines said since the last report; the sink goes before them.
    std::mutex logMutex;
    std::vector<std::string> logLines;
    Registration logSink;
    bool launched = false;
    bool endTold = false;
    // Set by the first attempt whether or not it worked, so a GL that fails to start is not tried
    // and logged again for every picture. klo_release_gl clears it.
    bool rendererTried = false;
    // Which context draws, chosen by the first picture asked for.
    enum class Gl { Undecided, Own, Host } gl = Gl::Undecided;
    klo_gl_proc_fn glLoader = nullptr;
    void* glLoaderUser = nullptr;
    std::string lastScene;
    klo_message_fn callback = nullptr;
    void* user = nullptr;
};

// The one system of the process. Every handle ever given out stays in `handles`, so that a
// stale one is recognised by its address alone.
std::recursive_mutex gate;
// A deque, because push_back leaves its existing elements where they are. In a vector, growth
// would move them and change the addresses hosts hold.
std::deque<klo_system> handles;
klo_system* liveHandle = nullptr;
std::unique_ptr<Hosted> live;
bool busy = false;  // inside a call: a callback calling back in is refused

// Runs `body` on the live system after the common checks.
template <class Body>
klo_result WithSystem(klo_system* handle, Body&& body) {
    // The lock is recursive for two reasons: klo_destroy already holds it when it comes here, and
    // a host callback that calls back in on the same thread must reach the `busy` test below
    // instead of blocking forever.
    std::lock_guard lock(gate);
    // Comes before the thread test, which reads `live`. Only the address is compared, so an old
    // handle fails here without being followed.
    if (!handle || handle != liveHandle || !live) {
        return KLO_ERROR_BAD_HANDLE;
    }
    if (std::this_thread::get_id() != live->thread) {
        return KLO_ERROR_WRONG_THREAD;
    }
    if (busy) {
        return KLO_ERROR_OUT_OF_ORDER;
    }
    busy = true;
    // Stays KLO_ERROR_INTERNAL if the body throws. Exceptions are caught and logged here because
    // they must not cross into a C caller, and `busy` is cleared on that path too, or each later
    // call would be refused.
    klo_result result = KLO_ERROR_INTERNAL;
    try {
        result = body(*live);
    } catch (const std::exception& e) {
        Log::Error(std::string("klo_host: ") + e.what());
    } catch (...) {
        Log::Error("klo_host: an unknown failure");
    }
    busy = false;
    return result;
}

// The struct may be larger than the one known here, as from a host with added fields, but not
// smaller, since its fields would then be read past its end.
template <class Table>
bool SizedAtLeast(const Table* table) {
    return table->struct_size >= sizeof(Table);
}

// Only the major version, in the upper 16 bits, has to match; a different minor version passes.
bool CheckConfig(const klo_config& c) {
    // The insets are added in 64 bits, since two large 32-bit values could overflow. The strict
    // comparison leaves at least one pixel: on a width of 1080, insets of 540 and 539 pass, 540
    // and 540 do not.
    auto side = [](std::int32_t v) { return v >= 1 && v <= kMaxScreenSide; };
    return (c.api_version >> 16) == KLO_HOST_API_VERSION_MAJOR && c.platform >= 0 &&
           c.platform <= KLO_PLATFORM_EDITOR &&
           (c.clock == KLO_CLOCK_REAL || c.clock == KLO_CLOCK_VIRTUAL) && side(c.screen_width) &&
           side(c.screen_height) && c.safe_left >= 0 && c.safe_top >= 0 && c.safe_right >= 0 &&
           c.safe_bottom >= 0 && std::int64_t(c.safe_left) + c.safe_right < c.screen_width &&
           std::int64_t(c.safe_top) + c.safe_bottom < c.screen_height && std::isfinite(c.density) &&
           c.density > 0 && c.density <= 16;
}

// A table left out is fine. One that is given must have its functions filled in, because the
// services call them without testing for null.
bool CheckServices(const klo_services& s) {
    if (s.camera) {
        const klo_camera_services& t = *s.camera;
        if (!SizedAtLeast(&t) || !t.start || !t.stop || !t.has_permission ||
            !t.request_permission || (t.device_count > 0 && !t.devices) || t.device_count > 64) {
            return false;
        }
        // Feeds and pushed frames find their camera by name, so each device needs one.
        for (std::size_t i = 0; i < t.device_count; ++i) {
            if (!t.devices[i].name || !*t.devices[i].name) {
                return false;
            }
        }
    }
    if (s.gallery && (!SizedAtLeast(s.gallery) || !s.gallery->save || !s.gallery->pick ||
                      !s.gallery->permission || !s.gallery->open_settings)) {
        return false;
    }
    if (s.share && (!SizedAtLeast(s.share) || !s.share->share)) {
        return false;
    }
    if (s.ar && (!SizedAtLeast(s.ar) || !s.ar->availability || !s.ar->session)) {
        return false;
    }
    return true;
}

// GL starts with the first picture asked for; without it there is no picture to give.
void StartGl(Hosted& s, const char* call) {
    // Callers do not get the outcome here: after a failed start the draw call that follows reports
    // that there is no picture.
    if (!s.rendererTried) {
        s.rendererTried = true;
        if (!s.system.renderer.Start()) {
            Log::Error(std::string(call) + ": no GL: " + s.system.renderer.StartError());
        }
    }
}

// All checks come before the first change, so a refused launch leaves the earlier extras and state
// as they were. A new launch is accepted after an unload, but not while a scene runs.
klo_result Launch(Hosted& hosted, const char* scene, const klo_extra* extras, std::size_t count) {
    if (hosted.launched && hosted.Running()) {
        return KLO_ERROR_OUT_OF_ORDER;
    }
    if (hosted.engine.QuitRequested()) {
        return KLO_ERROR_OUT_OF_ORDER;  // the app was asked to quit: nothing runs again
    }
    if ((count > 0 && !extras) || count > 256) {
        return KLO_ERROR_INVALID_ARGUMENT;
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (!Text(extras[i].key) || !*extras[i].key || !Text(extras[i].value)) {
            return KLO_ERROR_INVALID_ARGUMENT;
        }
    }
    if (!hosted.engine.Scenes().Has(scene)) {
        return KLO_ERROR_UNAVAILABLE;
    }
    // The extras replace those of the last launch instead of adding to them, and are in place
    // before the engine launches the scene. If a key comes twice, the later value wins.
    hosted.system.host.extras.clear();
    for (std::size_t i = 0; i < count; ++i) {
        hosted.system.host.extras[extras[i].key] = extras[i].value;
    }
    hosted.engine.Launch(scene);
    hosted.launched = true;
    hosted.endTold = false;
    return KLO_OK;
}

}  // namespace

extern "C" {

uint32_t klo_host_api_version(void) {
    return KLO_HOST_API_VERSION;
}

const char* klo_version(void) {
    return KLO_VERSION;
}

const char* klo_result_name(klo_result result) {
    switch (result) {
        case KLO_OK:
            return "KLO_OK";
        case KLO_ERROR_INVALID_ARGUMENT:
            return "KLO_ERROR_INVALID_ARGUMENT";
        case KLO_ERROR_BAD_HANDLE:
            return "KLO_ERROR_BAD_HANDLE";
        case KLO_ERROR_OUT_OF_ORDER:
            return "KLO_ERROR_OUT_OF_ORDER";
        case KLO_ERROR_ALREADY_EXISTS:
            return "KLO_ERROR_ALREADY_EXISTS";
        case KLO_ERROR_WRONG_THREAD:
            return "KLO_ERROR_WRONG_THREAD";
        case KLO_ERROR_UNAVAILABLE:
            return "KLO_ERROR_UNAVAILABLE";
        case KLO_ERROR_BUFFER_TOO_SMALL:
            return "KLO_ERROR_BUFFER_TOO_SMALL";
        case KLO_ERROR_INTERNAL:
            return "KLO_ERROR_INTERNAL";
    }
    // Reached by numbers outside the enum, which a C caller can pass.
    return "KLO_ERROR_UNKNOWN";
}

// Fields not named below are zero: no folders, no base URL and no insets.
klo_result klo_config_init(klo_config* config) {
    if (!config) {
        return KLO_ERROR_INVALID_ARGUMENT;
    }
    *config = klo_config{};
    config->struct_size = sizeof(klo_config);
    config->api_version = KLO_HOST_API_VERSION;
    config->platform = KLO_PLATFORM_EDITOR;
    config->clock = KLO_CLOCK_REAL;
    config->screen_width = 1080;
    config->screen_height = 1920;
    config->density = 1.0f;
    return KLO_OK;
}

// Arguments are checked before the lock is taken, so bad input gets the same answer whether or not
// a system exists. The handle is written out only when everything has succeeded.
klo_result klo_create(const klo_config* given, const klo_services* services, klo_system** system) {
    if (!given || !system) {
        return KLO_ERROR_INVALID_ARGUMENT;
    }
    // Fields past the host's size keep their defaults.
    if (given->struct_size < offsetof(klo_config, base_url) + sizeof(given->base_url)) {
        // The host's struct must reach at least to the end of base_url.
        return KLO_ERROR_INVALID_ARGUMENT;
    }
    klo_config config;
    klo_config_init(&config);
    // Copies whichever size is smaller. A shorter struct keeps the defaults set just above for the
    // rest, and what a longer one has beyond the known fields is ignored.
    std::memcpy(&config, given, std::min<std::size_t>(given->struct_size, sizeof(klo_config)));
    // Stands in for missing services: with each table null, the desktop's own are used.
    klo_services none{};
    none.struct_size = sizeof(klo_services);
    const klo_services& tables = services ? *services : none;
    // The size of the services struct is tested before CheckServices reads the pointers in it.
    if (!CheckConfig(config) || tables.struct_size < sizeof(klo_services) ||
        !CheckServices(tables)) {
        return KLO_ERROR_INVALID_ARGUMENT;
    }
    std::lock_guard lock(gate);
    // Another thread would wait at the lock, so this is a host function calling in on the thread
    // that is already inside a call.
    if (busy) {
        return KLO_ERROR_OUT_OF_ORDER;
    }
    if (live) {
        return KLO_ERROR_ALREADY_EXISTS;
    }
    try {
        // The shipped files: the host's folder, or beside the program.
        SetShippedFolder(config.assets_dir ? config.assets_dir : "");
        // Building the system may already call the host, as when cameras or AR are set up, and
        // calls back in are refused until it is done.
        busy = true;
        live = std::make_unique<Hosted>(config, tables);
        busy = false;
    } catch (const std::exception& e) {
        busy = false;
        Log::Error(std::string("klo_create: ") + e.what());
        live.reset();
        return KLO_ERROR_INTERNAL;
    }
    // The handle is made only after the system stands, so a failed creation leaves none behind.
    handles.push_back(klo_system{handles.size() + 1});
    liveHandle = &handles.back();
    *system = liveHandle;
    return KLO_OK;
}

klo_result klo_destroy(klo_system** system) {
    if (!system) {
        return KLO_ERROR_INVALID_ARGUMENT;
    }
    std::lock_guard lock(gate);
    // An empty body borrows the common checks: handle, thread and not being inside a call. The
    // lock taken above is held throughout, so nothing can change between these checks and the end
    // of the system.
    const klo_result checked = WithSystem(*system, [](Hosted&) { return KLO_OK; });
    if (checked != KLO_OK) {
        return checked;
    }
    // The scenes end with the system and may still call the host's services: nothing may call
    // back in meanwhile.
    busy = true;
    try {
        live.reset();
    } catch (...) {
        static_cast<void>(live.release());  // a failing end: what is left stays, the handle goes
    }
    busy = false;
    // With both cleared, a second klo_destroy on the same variable gets KLO_ERROR_BAD_HANDLE, and
    // so does a call with a copy of the old handle.
    liveHandle = nullptr;
    *system = nullptr;
    return KLO_OK;
}

// A null callback turns the messages off. Report still empties the log queue then, so lines from
// that time are not told later; lines queued since creation are told if a callback is set before
// the first report.
klo_result klo_set_message_callback(klo_system* system, klo_message_fn callback, void* user) {
    return WithSystem(system, [&](Hosted& s) {
        s.callback = callback;
        s.user = user;
        return KLO_OK;
    });
}

klo_result klo_launch(klo_system* system, const klo_extra* extras, size_t extra_count) {
    return WithSystem(system,
                      [&](Hosted& s) { return Launch(s, "Launcher", extras, extra_count); });
}

klo_result klo_launch_scene(klo_system* system, const char* scene, const klo_extra* extras,
                            size_t extra_count) {
    if (!scene) {
        return KLO_ERROR_INVALID_ARGUMENT;
    }
    return WithSystem(system, [&](Hosted& s) { return Launch(s, scene, extras, extra_count); });
}

// An empty text is accepted, a null one is not. KLO_ERROR_UNAVAILABLE means that the engine did
// not deliver the message.
klo_result klo_send_message(klo_system* system, const char* object, const char* operation,
                            const char* text) {
    if (!object || !operation || !text) {
        return KLO_ERROR_INVALID_ARGUMENT;
    }
    return WithSystem(system, [&](Hosted& s) {
        if (!s.Running()) {
            return KLO_ERROR_OUT_OF_ORDER;
        }
        return s.engine.SendMessage(object, operation, text) ? KLO_OK : KLO_ERROR_UNAVAILABLE;
    });
}

// NaN and infinite positions are refused here, before they can reach the input. After the range
// test, a phase that is neither down nor move is taken as up.
klo_result klo_touch(klo_system* system, int32_t finger, int32_t phase, float x, float y) {
    if (finger < 0 || finger >= kMaxFingers || !std::isfinite(x) || !std::isfinite(y) ||
        phase < KLO_TOUCH_DOWN || phase > KLO_TOUCH_UP) {
        return KLO_ERROR_INVALID_ARGUMENT;
    }
    return WithSystem(system, [&](Hosted& s) {
        if (!s.Running()) {
            return KLO_ERROR_OUT_OF_ORDER;
        }
        if (phase == KLO_TOUCH_DOWN) {
            s.system.input.TouchDown(finger, x, y);
        } else if (phase == KLO_TOUCH_MOVE) {
            s.system.input.TouchMove(finger, x, y);
        } else {
            s.system.input.TouchUp(finger, x, y);
        }
        return KLO_OK;
    });
}

// The range test leaves only the keys from back to volume down, so the last branch of the choice
// below can stand for volume down. Any non-zero `down` is a press.
klo_result klo_key_event(klo_system* system, int32_t key, int32_t down) {
    if (key < KLO_KEY_BACK || key > KLO_KEY_VOLUME_DOWN) {
        return KLO_ERROR_INVALID_ARGUMENT;
    }
    return WithSystem(system, [&](Hosted& s) {
        if (!s.Running()) {
            return KLO_ERROR_OUT_OF_ORDER;
        }
        const Key which = key == KLO_KEY_BACK        ? Key::Escape
                          : key == KLO_KEY_VOLUME_UP ? Key::VolumeUp
                                                     : Key::VolumeDown;
        if (down) {
            s.system.input.KeyDown(which);
        } else {
            s.system.input.KeyUp(which);
        }
        return KLO_OK;
    });
}

klo_result klo_step(klo_system* system) {
    return WithSystem(system, [](Hosted& s) {
        if (!s.Running()) {
            // Reported even though no frame runs: if the app ended during another call, such as
            // klo_send_message, this is where the host is told.
            s.Report();
            return KLO_ERROR_OUT_OF_ORDER;
        }
        s.system.Step();
        s.Report();
        return KLO_OK;
    });
}

klo_result klo_running(klo_system* system, int32_t* running) {
    if (!running) {
        return KLO_ERROR_INVALID_ARGUMENT;
    }
    return WithSystem(system, [&](Hosted& s) {
        *running = s.Running() ? 1 : 0;
        return KLO_OK;
    });
}

klo_result klo_frame_size(klo_system* system, int32_t* width, int32_t* height) {
    if (!width || !height) {
        return KLO_ERROR_INVALID_ARGUMENT;
    }
    return WithSystem(system, [&](Hosted& s) {
        *width = s.engine.ScreenWidth();
        *height = s.engine.ScreenHeight();
        return KLO_OK;
    });
}

klo_result klo_read_frame(klo_system* system, uint8_t* rgba, size_t size) {
    if (!rgba) {
        return KLO_ERROR_INVALID_ARGUMENT;
    }
    return WithSystem(system, [&](Hosted& s) {
        // Multiplied as size_t, four bytes a pixel: 1080 by 1920 needs 8,294,400 bytes. A larger
        // buffer is fine, and only its first `needed` bytes are written.
        const std::size_t needed = static_cast<std::size_t>(s.engine.ScreenWidth()) *
                                   static_cast<std::size_t>(s.engine.ScreenHeight()) * 4;
        if (size < needed) {
            return KLO_ERROR_BUFFER_TOO_SMALL;
        }
        if (!s.launched) {
            return KLO_ERROR_OUT_OF_ORDER;
        }
        // The first picture settles the context. Once it is Own, klo_draw_frame is refused until
        // klo_release_gl; a host context chosen earlier stays in use here.
        if (s.gl == Hosted::Gl::Undecided) {
            s.gl = Hosted::Gl::Own;
        }
        StartGl(s, "klo_read_frame");
        if (!s.system.renderer.DrawScreen(s.engine)) {
            s.Report();
            return KLO_ERROR_UNAVAILABLE;
        }
        const Texture& picture = ScreenPicture::Current();
        // Guards the copy below, which reads `needed` bytes from the picture.
        if (picture.Pixels().size() != needed) {
            return KLO_ERROR_INTERNAL;
        }
        std::memcpy(rgba, picture.Pixels().data(), needed);
        s.Report();
        return KLO_OK;
    });
}

// Draws into a rectangle of the host's framebuffer, through GL functions the host's loader finds.
// A target without area is refused.
klo_result klo_draw_frame(klo_system* system, const klo_gl_target* target) {
    if (!target || target->struct_size < sizeof(klo_gl_target) || !target->get_proc_address ||
        target->x < 0 || target->y < 0 || target->width < 1 || target->height < 1 ||
        target->width > kMaxScreenSide || target->height > kMaxScreenSide) {
        return KLO_ERROR_INVALID_ARGUMENT;
    }
    return WithSystem(system, [&](Hosted& s) {
        if (!s.launched || s.gl == Hosted::Gl::Own) {
            return KLO_ERROR_OUT_OF_ORDER;
        }
        if (s.gl == Hosted::Gl::Undecided) {
            // The loader has to be set before StartGl, which starts the renderer. It is taken from
            // the first target only; the loaders of later targets are not looked at until
            // klo_release_gl makes the choice open again.
            s.gl = Hosted::Gl::Host;
            s.glLoader = target->get_proc_address;
            s.glLoaderUser = target->user;
            s.system.renderer.UseHostContext(
                [&s](const char* name) { return s.glLoader(s.glLoaderUser, name); });
        }
        StartGl(s, "klo_draw_frame");
        const bool drawn = s.system.renderer.DrawScreenInto(
            s.engine, target->framebuffer, target->x, target->y, target->width, target->height);
        // Comes before the return on failure as well, so the host gets the log lines that tell why
        // nothing was drawn.
        s.Report();
        return drawn ? KLO_OK : KLO_ERROR_UNAVAILABLE;
    });
}

// Afterwards the next picture chooses the context anew, by either call, and GL is started again
// even if an earlier attempt failed. The scenes and their state are not touched here.
klo_result klo_release_gl(klo_system* system, int32_t context_lost) {
    return WithSystem(system, [&](Hosted& s) {
        s.system.renderer.ReleaseGl(context_lost != 0);
        s.gl = Hosted::Gl::Undecided;
        s.rendererTried = false;
        return KLO_OK;
    });
}

klo_result klo_push_camera_frame(klo_system* system, const char* device, const uint8_t* rgba,
                                 int32_t width, int32_t height, int32_t stride, int32_t rotation,
                                 int32_t mirrored) {
    if (!device || !rgba || width < 1 || height < 1 || stride < width * 4 ||
        (rotation != 0 && rotation != 90 && rotation != 180 && rotation != 270)) {
        return KLO_ERROR_INVALID_ARGUMENT;
    }
    return WithSystem(system, [&](Hosted& s) {
        if (!s.hostCameras) {
            return KLO_ERROR_OUT_OF_ORDER;  // the desktop's cameras serve this system
        }
        // KLO_ERROR_UNAVAILABLE covers a device without a playing feed as well as a picture with a
        // side over 8192, which Deliver refuses.
        return s.hostCameras->Deliver(device, rgba, width, height, stride, rotation, mirrored != 0)
                   ? KLO_OK
                   : KLO_ERROR_UNAVAILABLE;
    });
}

// Size and outline length are tested here, the numbers themselves in Push; both failures give the
// same result.
klo_result klo_push_ar_frame(klo_system* system, const klo_ar_frame* frame) {
    if (!frame || frame->struct_size < sizeof(klo_ar_frame) ||
        frame->floor_outline_points > kMaxArOutlinePoints) {
        return KLO_ERROR_INVALID_ARGUMENT;
    }
    return WithSystem(system, [&](Hosted& s) {
        if (!s.hostAr) {
            return KLO_ERROR_OUT_OF_ORDER;  // the simulated AR world serves this system
        }
        return s.hostAr->Push(*frame) ? KLO_OK : KLO_ERROR_INVALID_ARGUMENT;
    });
}

// Answers the oldest save still waiting, and its callback runs inside this call. Without a waiting
// save the answer is out of order.
klo_result klo_gallery_saved(klo_system* system, const char* where, const char* error) {
    return WithSystem(system, [&](Hosted& s) {
        if (!s.hostGallery) {
            return KLO_ERROR_OUT_OF_ORDER;
        }
        return s.hostGallery->Saved(where, error) ? KLO_OK : KLO_ERROR_OUT_OF_ORDER;
    });
}

// A null path is passed on as an empty text. Each granted pick takes one answer; a second one
// finds nothing waiting and is refused.
klo_result klo_gallery_picked(klo_system* system, const char* path) {
    return WithSystem(system, [&](Hosted& s) {
        if (!s.hostGallery) {
            return KLO_ERROR_OUT_OF_ORDER;
        }
        return s.hostGallery->Picked(path) ? KLO_OK : KLO_ERROR_OUT_OF_ORDER;
    });
}

}  // extern "C"
