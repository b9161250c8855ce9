/*
 * Runs the program from its command line. ParseHostOptions turns the arguments into options or an
 * exit code, and RunHost makes one run of them, or a tour of headless runs when a demo finds no
 * display. A run goes through SetUp, Loop and TearDown, and each phase of SetUp relies on what the
 * earlier ones made. In the loop a frame takes the window's input and steps the system; then
 * AfterFrame delivers host messages and due script commands. In virtual time the loop also
 * publishes its clock to the embedded backend, so both follow one time.
 */
#include "app/HostProgram.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <thread>

#include "SampleBackend.h"
#include "app/Console.h"
#include "app/HostAudio.h"
#include "app/HostScreen.h"
#include "app/OutputFolder.h"
#include "app/Script.h"
#include "app/Window.h"
#include "host/DesktopSystem.h"
#include "platform/data/Files.h"
#include "platform/data/RunSettings.h"
#include "platform/devices/desktop/ArSimulation.h"
#include "platform/devices/desktop/DevicePresets.h"
#include "platform/engine/Log.h"
#include "platform/engine/Version.h"
#include "platform/render/ImageCodec.h"
#include "platform/render/ScreenCapture.h"
#include "platform/ui/Ui.h"
#include "shell/AppStatesPublisher.h"
#include "shell/LoadingScreenManager.h"

using platform::Status;

namespace {

// The signal handler does no more than set this flag. The loop reads it between frames, so an
// interrupted run still goes through TearDown and completes its files.
std::atomic<bool> interrupted{false};

void OnSignal(int) {
    interrupted = true;
}

using json = nlohmann::ordered_json;

// Up to three decimals: 12.5, -0.125, 540; null where the value is not a number.
json DumpNumber(float v) {
    // JSON has no notation for NaN or infinity.
    if (!std::isfinite(v)) {
        return nullptr;
    }
    const double rounded = std::round(static_cast<double>(v) * 1000) / 1000;
    // A whole value is stored as an integer so that it prints as 540 and not 540.0; this also
    // turns the -0.0 that -0.0002 rounds to into 0. The limit of 1e15 keeps the cast well inside
    // 64 bits.
    if (rounded == std::trunc(rounded) && std::fabs(rounded) < 1e15) {
        return static_cast<std::int64_t>(rounded);
    }
    return rounded;
}

json DumpNumbers(std::initializer_list<float> values) {
    json list = json::array();
    for (float v : values) {
        list.push_back(DumpNumber(v));
    }
    return list;
}

// The object and its descendants that are not destroyed, each before its children.
void DumpTree(const SceneObject& root, json& objects) {
    WalkTree(root, [&](const SceneObject& object) {
        if (object.IsDestroyed()) {
            return WalkStep::Over;
        }
        json entry = {{"path", object.Path()}, {"active", object.ActiveInHierarchy()}};
        // An ordered_json object keeps its members in a vector, so adding "rect" or "position"
        // below can move this array. The reference must not be used after that.
        json& components = entry["components"] = json::array();
        for (auto& c : object.Components()) {
            if (!c->IsDestroyed()) {
                components.push_back(c->TypeName());
            }
        }
        // An object with a UiRect is described in screen pixels, any other by its position and
        // scale in the world.
        if (auto* rect = object.Get<UiRect>()) {
            // Where it is drawn: screen pixels, origin bottom left.
            const ScreenRect r = rect->WorldRect();
            entry["rect"] = DumpNumbers({r.x, r.y, r.width, r.height});
        } else {
            const glm::vec3 p = object.WorldPosition();
            const glm::vec3 s = object.WorldScale();
            entry["position"] = DumpNumbers({p.x, p.y, p.z});
            entry["size"] = DumpNumbers({s.x, s.y, s.z});
        }
        if (auto* label = object.Get<TextLabel>()) {
            entry["text"] = label->text;
        }
        objects.push_back(std::move(entry));
        return WalkStep::Into;
    });
}

// The simulated phone as its camera sees the room now, sway included: where it is, which way
// it faces and how far it tilts, and its rotation for anyone who needs it exactly.
json DumpDevice(const ArSimulation& ar) {
    const ArPose pose = ar.DevicePose();
    // The phone looks along +z when it is not rotated. A forward of (0, 0, 1) gives yaw 0, and (1,
    // 0, 0) gives atan2(1, 0), 90 degrees to the right.
    const glm::vec3 forward = pose.rotation * glm::vec3(0, 0, 1);
    const float yaw = glm::degrees(std::atan2(forward.x, forward.z));
    // Rounding can leave forward.y a little beyond 1, where asin would give NaN; the clamp
    // prevents that.
    const float pitch = glm::degrees(std::asin(std::clamp(forward.y, -1.0f, 1.0f)));
    return {
        {"position", DumpNumbers({pose.position.x, pose.position.y, pose.position.z})},
        {"yawRight", DumpNumber(yaw)},
        {"pitchUp", DumpNumber(pitch)},
        {"rotation",
         DumpNumbers({pose.rotation.w, pose.rotation.x, pose.rotation.y, pose.rotation.z})},
    };
}

// A file the user named on the command line (it may be anywhere the user can write).
Status WriteFile(const std::string& path, const std::string& text) {
    // Cleared so that a failure message cannot show the reason of some earlier, unrelated error.
    errno = 0;
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
    // Closing flushes what is still buffered, so the test below also sees a write that fails only
    // at that point, as on a full disk.
    file.close();
    if (!file) {
        return Status::Failure(Status::Kind::IoError,
                               "cannot write " + path + ": " +
                                   (errno != 0 ? std::strerror(errno) : "the write failed"));
    }
    return {};
}

// The tour of every screen, each in its own headless run with the launch its README line
// gives it.
int RunTour(const HostOptions& options, const std::string& why) {
    const std::string dir = options.screenshotsDir.empty() ? "klo-tour" : options.screenshotsDir;
    std::cout << "no display (" << why << "): running headless, the tour of every screen with "
              << "its screenshots in " << dir << std::endl;
    struct Stop {
        const char* script;
        RunPlatform platform;
        std::vector<std::pair<std::string, std::string>> extras;
        const char* scene;
        bool demo;
    };
    // The first stop alone is a demo: MakeSystem then supplies its launch extras, among them the
    // backend's address, which is not known before the backend has started. The other stops bring
    // their own extras or need none.
    const Stop stops[] = {
        {"tour-stats.script", RunPlatform::Android, {}, "Launcher", true},
        {"tour-camfilter.script",
         RunPlatform::Android,
         {{"SceneName", "CameraFilters"}},
         "Launcher",
         false},
        {"tour-minigame.script", RunPlatform::Android, {}, "MiniGame", false},
    };
    for (const Stop& stop : stops) {
        // Each stop begins as a copy of the user's options, so the screen, folders and backend
        // carry over. What would end the run early, add messages or write a dump is cleared, and
        // the launch is replaced by the stop's own.
        HostOptions run = options;
        run.headless = true;
        run.virtualTime = true;
        run.seconds.reset();
        run.frames.reset();
        run.dumpFile.clear();
        run.messages.clear();
        run.scriptFile = (std::filesystem::path(options.tourDir) / stop.script).string();
        run.screenshotsDir = dir;
        run.platform = stop.platform;
        run.extras = stop.extras;
        run.scene = stop.scene;
        run.demo = stop.demo;
        std::cout << "tour: " << run.scriptFile << std::endl;
        // This calls RunHost again, but with headless set and a script named, so it cannot turn
        // into another tour. The first stop that fails ends the tour with its exit code.
        if (const int code = RunHost(run); code != 0) {
            std::cerr << "the tour stopped at " << run.scriptFile << "\n";
            return code;
        }
    }
    std::cout << "the tour is done: its screenshots are in " << dir << std::endl;
    return 0;
}

// A number option's check, in plain words: finite (no nan, no inf) and within its range.
CLI::Validator NumberIn(double low, bool lowIncluded, double high, std::string range,
                        bool whole = false) {
    // The lambda copies the limits and the range text, because the validator is called long after
    // this function has returned.
    return CLI::Validator(
        [=](std::string& text) -> std::string {
            const char* begin = text.c_str();
            char* end = nullptr;
            errno = 0;
            // strtod also reads "nan" and "inf", hence the isfinite test below. The end pointer
            // refuses trailing text such as "5s", and errno refuses a number too large for a
            // double, such as "1e999".
            const double value = std::strtod(begin, &end);
            const bool parsed = end != begin && *end == '\0' && errno == 0;
            const bool inRange = parsed && std::isfinite(value) &&
                                 (lowIncluded ? value >= low : value > low) && value <= high &&
                                 (!whole || value == std::trunc(value));
            // For CLI11 an empty string means the value is accepted; any other text is the error
            // shown.
            return inRange ? std::string() : "expected " + range + ", not " + text;
        },
        "", "");
}

}  // namespace

// Splits "OBJECT.OPERATION=TEXT" at the first '=' and at the last dot before it, so the object's
// name and the text may hold dots. "A.B.Play=x.y" gives the object "A.B", the operation "Play" and
// the text "x.y". Without an '=' the text is empty. On failure the message is left as it was.
bool ParseHostMessage(const std::string& text, HostMessage& message) {
    const auto equals = text.find('=');
    const std::string target = text.substr(0, equals);
    const auto dot = target.rfind('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == target.size()) {
        return false;
    }
    message.object = target.substr(0, dot);
    message.operation = target.substr(dot + 1);
    message.text = equals == std::string::npos ? std::string() : text.substr(equals + 1);
    return true;
}

// Reads exactly four whole numbers, such as "0,90,0,60", and sets the insets only when all four
// are good. from_chars takes no leading space and no plus sign, so both are refused.
bool ParseSafeArea(const std::string& text, ScreenInsets& insets) {
    int values[4] = {};
    std::string_view rest(text);
    for (int i = 0; i < 4; ++i) {
        const auto comma = rest.find(',');
        const std::string_view digits = rest.substr(0, comma);
        auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), values[i]);
        // The last condition ties the commas to the position: the first three numbers must have
        // one after them and the fourth must not. "1,2,3" fails at its third number and
        // "1,2,3,4,5" at its fourth.
        if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() ||
            values[i] < 0 || values[i] > kMaxScreenSide ||
            (comma == std::string_view::npos) != (i == 3)) {
            return false;
        }
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    }
    insets = {.left = values[0], .top = values[1], .right = values[2], .bottom = values[3]};
    return true;
}

// Splits at the first x or X and reads each half as a whole number from 1 to kMaxScreenSide.
// "1080x1920x2" fails, because the second half "1920x2" is not read to its end. The outputs change
// only when both sides are good.
bool ParseScreenSize(const std::string& text, int& width, int& height) {
    const auto x = text.find_first_of("xX");
    if (x == std::string::npos) {
        return false;
    }
    auto side = [](std::string_view digits, int& out) {
        int value = 0;
        auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() ||
            value < 1 || value > kMaxScreenSide) {
            return false;
        }
        out = value;
        return true;
    };
    const std::string_view all(text);
    int w = 0;
    int h = 0;
    if (!side(all.substr(0, x), w) || !side(all.substr(x + 1), h)) {
        return false;
    }
    width = w;
    height = h;
    return true;
}

std::string DumpScenes(const Engine& engine) {
    json dump = {{"time", engine.Time().realTime}, {"scenes", engine.LoadedSceneNames()}};
    if (const ArSimulation* ar = ArSimulation::Of(engine)) {
        dump["device"] = DumpDevice(*ar);
    }
    // This has to stay the last key added: another one could move the array in the ordered
    // object's storage while the reference is still in use.
    json& objects = dump["objects"] = json::array();
    for (auto* root : engine.Roots()) {
        DumpTree(*root, objects);
    }
    // Texts from the scenes are not always valid UTF-8; they are dumped with replacements.
    return dump.dump(1, ' ', false, json::error_handler_t::replace) + "\n";
}

// Returns nothing when the run can go ahead, 0 when the arguments asked only for information
// (--help, --version, --device list), and an error code otherwise. Many options go straight into
// the options struct; those that need a second look go through local strings first. The device
// preset is applied before --screen and --safe-area are read, so that these override it. On an
// error the options may already be partly filled.
std::optional<int> ParseHostOptions(int argc, char** argv, HostOptions& options) {
    CLI::App app{"klo: runs the handball app's interactive screens as a phone's host app would."};
    app.set_version_flag("--version", std::string("klo ") + KLO_VERSION);
    std::string platform = "editor";
    std::vector<std::string> extras;
    std::vector<std::string> messages;
    std::string screen = "1080x1920";
    app.add_option("--platform", platform, "the platform the system runs on")
        ->check(CLI::IsMember({"android", "ios", "editor"}))
        ->default_val("editor");
    app.add_option("--extra", extras,
                   "KEY=VALUE: a text extra of the Android launch intent (repeatable)");
    app.add_option("--message", messages,
                   "OBJECT.OPERATION=TEXT: an iOS host message, sent in order after the first "
                   "scene has loaded (repeatable)");
    app.add_option("--scene", options.scene, "the scene to load instead of \"Launcher\"");
    app.add_flag("--virtual-time", options.virtualTime,
                 "step a virtual clock 1/60 s per frame and never sleep");
    app.add_option("--seconds", options.seconds, "run this many seconds of the run's clock")
        ->check(NumberIn(0, true, kMaxRunSeconds, "a number of seconds from 0 to 1000000"));
    app.add_option("--frames", options.frames, "run this many frames")
        ->check(
            NumberIn(0, true, kMaxRunFrames, "a whole number of frames from 0 to 100000000", true));
    app.add_option("--log", options.logFile, "write every log line to FILE as \"LEVEL text\"");
    app.add_option("--dump", options.dumpFile,
                   "write the loaded scenes as JSON to FILE at the end of the run");
    app.add_option("--script", options.scriptFile,
                   "play the timed input commands of FILE (\"<seconds> <command> [arguments]\" "
                   "a line: tap, press, release PATH; touch down|move|up X Y [FINGER]; "
                   "key down|up NAME; wheel DELTA; message OBJECT.OPERATION TEXT; dump FILE; "
                   "screenshot FILE; device move DX DY DZ [SECONDS] (metres right, up, forward "
                   "along the phone's heading); device turn DYAW DPITCH [SECONDS] (degrees right, "
                   "up); device reset; quit); without --frames or --seconds the run ends at its "
                   "quit or 1 second after its last command")
        ->type_name("FILE");
    app.add_flag("--headless", options.headless, "run without a window");
    app.add_option("--screenshots", options.screenshotsDir,
                   "write a PNG of the screen into DIR at every script screenshot and at the end")
        ->type_name("DIR");
    app.add_option("--base-url", options.baseUrl,
                   "the backend for the statistics and camera-filter scenes (ending in \"/\"); "
                   "without it the embedded sample backend serves")
        ->type_name("URL");
    app.add_option("--sample-data", options.sampleData,
                   "serve this fixture data from the embedded backend")
        ->type_name("DIR");
    app.add_option("--live-speed", options.liveSpeed,
                   "the embedded backend plays its running and upcoming matches live, the "
                   "day's clock moving F seconds per second of the run's clock (the demo: 10; "
                   "otherwise the documents are served as stored)")
        ->type_name("F")
        ->check(NumberIn(0, false, kMaxLiveSpeed, "a number above 0, up to 1000000"));
    app.add_option("--cache-dir", options.cacheDir, "the app's temporary cache folder")
        ->type_name("DIR");
    app.add_option("--data-dir", options.dataDir, "the app's data folder (the key-value store)")
        ->type_name("DIR");
    app.add_option("--pictures-dir", options.picturesDir,
                   "the pictures folder the gallery saves into")
        ->type_name("DIR");
    std::string cameras;
    app.add_option("--cameras", cameras,
                   "front=SRC,back=SRC: the cameras of the camera-filter scene, SRC being test "
                   "(colour bars), auto (the first webcam), a V4L2 device path or a video file or "
                   "picture (in double quotes when it holds a comma); a side left out has no "
                   "camera. Default: the webcam in front and a test "
                   "camera at the back, test cameras headless")
        ->type_name("SIDES");
    app.add_option("--audio-out", options.audioOut,
                   "write the whole sound mix of the run to FILE (WAV, 48 kHz mono), also in "
                   "virtual time")
        ->type_name("FILE");
    app.add_flag("--mute", options.mute, "silence all sound (the speakers and --audio-out)");
    app.add_flag("--draw-every-frame", options.drawEveryFrame,
                 "in a window, draw and present every frame even when nothing in it changed "
                 "(to measure what drawing only on change saves)");
    std::string fonts = "system";
    app.add_option("--fonts", fonts,
                   "the fonts labels are drawn with: system (found through the system's "
                   "fontconfig) or pinned (the fixed set the tests and the README's pictures use)")
        ->check(CLI::IsMember({"system", "pinned"}))
        ->default_val("system");
    auto* screenOption = app.add_option("--screen", screen, "the screen size in pixels")
                             ->type_name("WxH")
                             ->default_val("1080x1920");
    std::string device;
    std::string devices =
        "the phone to be (list: print every one): its screen size, safe area, "
        "density, platform and cameras; --screen, --safe-area and --platform override";
    // The names go into the option's help text, so --help shows every preset there is.
    for (const DevicePreset& preset : DevicePresets()) {
        devices += "; " + std::string(preset.name);
    }
    app.add_option("--device", device, devices)->type_name("NAME");
    std::string safeArea;
    app.add_option("--safe-area", safeArea,
                   "the part of the screen no notch, camera hole, rounded corner or home "
                   "indicator covers, as pixels in from the left, top, right and bottom edges")
        ->type_name("L,T,R,B");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // --help succeeds; every usage error has the one code klo's own checks use.
        return app.exit(e) == 0 ? 0 : kUsageError;
    }
    if (!options.baseUrl.empty() && options.baseUrl.back() != '/') {
        std::cerr << "--base-url " << options.baseUrl
                  << ": must end in \"/\" (the request paths are appended to it)\n";
        return kUsageError;
    }
    options.pinnedFonts = fonts == "pinned";
    // A run is the demo when none of these four launch options was given. --device does not count,
    // so an iOS preset still gives a demo, launched the iOS way. count() is asked because the
    // platform variable holds a default even when the user gave nothing.
    options.demo = app.count("--platform") == 0 && extras.empty() && messages.empty() &&
                   app.count("--scene") == 0;
    // Ends here, before the remaining options are checked.
    if (device == "list") {
        for (const DevicePreset& preset : DevicePresets()) {
            const ScreenInsets& in = preset.safeArea;
            std::cout << preset.name << ": " << preset.description << ", "
                      << RunPlatformName(preset.platform) << ", density " << preset.density
                      << ", safe area " << in.left << "," << in.top << "," << in.right << ","
                      << in.bottom << "\n";
        }
        return 0;
    }
    if (!device.empty()) {
        const DevicePreset* preset = FindDevicePreset(device);
        if (!preset) {
            std::cerr << "--device " << device << ": no such device (--device list names them)\n";
            return 2;
        }
        options.device = device;
        options.screenWidth = preset->width;
        options.screenHeight = preset->height;
        options.safeArea = preset->safeArea;
        options.density = preset->density;
        // The preset's platform replaces the default but not a --platform the user gave.
        if (app.count("--platform") == 0) {
            platform = std::string(RunPlatformName(preset->platform));
        }
    }
    // With a device, the screen text is read only if the user gave --screen; otherwise its default
    // of 1080x1920 would overwrite the preset's size.
    if ((device.empty() || screenOption->count() > 0) &&
        !ParseScreenSize(screen, options.screenWidth, options.screenHeight)) {
        std::cerr << "--screen " << screen << ": expected WxH, each from 1 to " << kMaxScreenSide
                  << " pixels\n";
        return kUsageError;
    }
    // Comes after the preset, so the user's safe area replaces the preset's.
    if (!safeArea.empty() && !ParseSafeArea(safeArea, options.safeArea)) {
        std::cerr << "--safe-area " << safeArea << ": expected L,T,R,B, each from 0 to "
                  << kMaxScreenSide << " pixels\n";
        return 2;
    }
    // Without --cameras the choice stays marked as not given, and ChooseCameras then takes its
    // defaults.
    if (!cameras.empty()) {
        std::string error;
        if (!ParseCameraChoice(cameras, options.cameras, error)) {
            std::cerr << error << "\n";
            return kUsageError;
        }
    }
    // Converted only now, because a device preset may have replaced the text above. Whatever is
    // neither android nor ios counts as the editor.
    options.platform = platform == "android" ? RunPlatform::Android
                       : platform == "ios"   ? RunPlatform::IOS
                                             : RunPlatform::Editor;
    for (auto& extra : extras) {
        const auto equals = extra.find('=');
        // Only the first '=' splits, so "Key=a=b" has the value "a=b" and "Key=" an empty one; an
        // empty key is refused.
        if (equals == std::string::npos || equals == 0) {
            std::cerr << "--extra " << extra << ": expected KEY=VALUE\n";
            return kUsageError;
        }
        options.extras.emplace_back(extra.substr(0, equals), extra.substr(equals + 1));
    }
    for (auto& text : messages) {
        HostMessage message;
        if (!ParseHostMessage(text, message)) {
            std::cerr << "--message " << text << ": expected OBJECT.OPERATION=TEXT\n";
            return kUsageError;
        }
        options.messages.push_back(message);
    }
    return std::nullopt;
}

namespace {

// One run of the program in its phases: SetUp makes what the run needs in the order it needs
// it (or says why the run cannot start), Loop launches the scene and steps frames until the
// run ends, TearDown writes what the run leaves behind. The members are in the order SetUp
// makes them, so each goes after everything that uses it.
class HostRun {
public:
    // Without --screenshots the script's pictures and dumps go into the working folder; the
    // picture at the end is then not written.
    explicit HostRun(const HostOptions& theOptions)
        : options(theOptions),
          outputs(options.screenshotsDir.empty() ? "." : options.screenshotsDir) {}

    // An exit code when the run cannot start.
    std::optional<int> SetUp();
    // The run's exit code so far.
    int Loop();
    // Takes the loop's exit code and returns it, or 1 where something the run should leave behind
    // could not be written.
    int TearDown(int code);

private:
    std::optional<int> LoadTheScript();
    std::optional<int> StartLogs();
    std::optional<int> StartBackend();
    void MakeSystem();
    void PlaceCaches();
    std::optional<int> StartRendering();
    std::optional<int> CheckScene();
    void PlayScript();
    Status WriteScreenshot(const std::string& file);
    // One turn of the loop after its frame; false when the run ends.
    bool AfterFrame(long frames, int& code);

    // A reference: the caller's options must outlive the run.
    const HostOptions& options;
    ScriptParse script;
    // A script's screenshots and dumps, and the end screenshot, go into one folder.
    const OutputFolder outputs;
    std::shared_ptr<RunContext> context;
    std::optional<RunContext::Use> contextInUse;
    std::optional<ConsoleLog> consoleLog;
    LogFileSink logFile;
    // Shared and atomic: the frame loop stores the time, while the backend's clock callback loads
    // it through its own copy of the pointer.
    std::shared_ptr<std::atomic<double>> runClock = std::make_shared<std::atomic<double>>(0.0);
    std::optional<SampleBackend> backend;
    std::string baseUrl;
    std::optional<DesktopSystem> system;
    // Declared after the system, so the hook is taken off before the engine it belongs to is gone.
    Registration publishClock;
    std::vector<HostMessage> messages;
    Window window;
    HostAudio audio;
    std::optional<HostConsole> console;
    std::optional<ScriptPlayer> player;
    // Empty when --frames or --seconds sets the end of the run, or when there is no script.
    std::optional<double> scriptEnd;
    // The scene after the frame before, from which AfterFrame sees that the host screen was left.
    std::string previousScene;
    bool turnedUpright = false;
    // The signal handlers found when Loop starts; TearDown puts them back.
    void (*previousInt)(int) = SIG_DFL;
    void (*previousTerm)(int) = SIG_DFL;
};

// The order matters. The script and output folder are checked before anything costly starts, the
// log comes before the services that write to it, and the backend's address must be known before
// MakeSystem builds the launch. Any step that returns a code ends the run there, without Loop or
// TearDown.
std::optional<int> HostRun::SetUp() {
    if (auto failed = LoadTheScript()) {
        return failed;
    }
    // A folder that cannot be used fails the run before it starts, not at its first picture.
    if (!options.screenshotsDir.empty()) {
        if (const Status ready = outputs.Prepare(); !ready) {
            std::cerr << "--screenshots: " << ready.message << "\n";
            return 1;
        }
    }
    if (auto failed = StartLogs()) {
        return failed;
    }
    // The folders of the run, before any service opens them.
    // The cache's file names extend the folder's own name, so the folder sits inside DIR.
    AppFolders::SetTemporaryCacheFolder(options.cacheDir.empty() ? std::string()
                                                                 : options.cacheDir + "/cache");
    AppFolders::SetDataFolder(options.dataDir);
    AppFolders::SetPicturesFolder(options.picturesDir);
    if (auto failed = StartBackend()) {
        return failed;
    }
    MakeSystem();
    PlaceCaches();
    if (auto failed = StartRendering()) {
        return failed;
    }
    // The last value switches the speakers on only in a real-time run, since virtual time does not
    // keep pace with what is heard. The audio file is written in both.
    if (!audio.Start(system->mixer, {options.audioOut, options.mute, !options.virtualTime})) {
        return 1;
    }
    console.emplace(system->engine);
    // The scene's name can be checked only now, because MakeSystem fills the engine's list of
    // scenes.
    if (auto failed = CheckScene()) {
        return failed;
    }
    // Last, because it moves the commands out of the parsed script, and StartRendering still has
    // to look through them for screenshots.
    PlayScript();
    return std::nullopt;
}

// The whole script is checked before anything runs: a tester learns of a typo at once, not
// minutes into a run.
std::optional<int> HostRun::LoadTheScript() {
    if (options.scriptFile.empty()) {
        return std::nullopt;
    }
    script = LoadScript(options.scriptFile);
    // The fit check leaves its result in the same error field, so the test below covers both
    // unreadable scripts and commands that do not fit the screen.
    if (script.Ok()) {
        // Every scene of the system asks for portrait: a landscape screen is turned upright.
        script.error = CheckScriptFitsScreen(script.commands, options.scriptFile,
                                             std::min(options.screenWidth, options.screenHeight),
                                             std::max(options.screenWidth, options.screenHeight));
    }
    if (!script.Ok()) {
        std::cerr << script.error << "\n";
        return kUsageError;
    }
    return std::nullopt;
}

// The run's settings go into the context the engine will run in (the caller's, when one is in
// use); it is current from here on so that the log file also holds what the embedded backend
// says while it starts. Warnings and errors go on the console; every line into the log file.
std::optional<int> HostRun::StartLogs() {
    // A context already in use belongs to the caller. The shared pointer built around it has an
    // empty owner, so it never deletes the context, and the caller must keep that alive for the
    // whole run. Otherwise the run makes and owns its own.
    context = RunContext::InUse()
                  ? std::shared_ptr<RunContext>(std::shared_ptr<void>(), RunContext::InUse())
                  : std::make_shared<RunContext>();
    // Has to come before the two sinks, which register with the log of whichever context is
    // current when they are made.
    contextInUse.emplace(*context);
    consoleLog.emplace(std::cerr);
    if (!options.logFile.empty()) {
        std::string error;
        if (!logFile.Open(options.logFile, error)) {
            std::cerr << "--log: " << error << "\n";
            return 1;
        }
    }
    return std::nullopt;
}

// Without --base-url the embedded sample backend serves the run.
std::optional<int> HostRun::StartBackend() {
    baseUrl = options.baseUrl;
    if (baseUrl.empty()) {
        SampleBackendOptions backendOptions;
        if (!options.sampleData.empty()) {
            backendOptions.dataDir = options.sampleData;
        }
        // A given --live-speed wins. Otherwise a demo on the built-in data plays at
        // kDemoLiveSpeed, and every other run gets 0, which leaves the documents as stored.
        backendOptions.liveSpeed = options.liveSpeed.value_or(
            options.demo && options.sampleData.empty() ? kDemoLiveSpeed : 0.0);
        if (options.virtualTime) {
            // Reproducible runs: the backend follows the run's virtual clock, published once
            // a frame from the frame loop.
            backendOptions.liveClock = [clock = runClock] { return clock->load(); };
        }
        backend.emplace(backendOptions);
        std::string error;
        if (!backend->Start(&error)) {
            std::cerr << "the embedded backend could not start: " << error << "\n";
            return 1;
        }
        baseUrl = backend->BaseUrl();
        std::cout << "embedded backend on " << baseUrl << std::endl;
    }
    // Also applied to the embedded backend's own address, so later code finds the address in one
    // place whichever backend serves.
    if (!RunSettings::SetBackendBaseUrl(baseUrl)) {
        std::cerr << "--base-url " << baseUrl << ": expected an http or https URL\n";
        return kUsageError;
    }
    return std::nullopt;
}

// The system on the run's clock, launched as the options (or the demo) say.
void HostRun::MakeSystem() {
    // Passing no transport makes the system use its own HTTP client, and in virtual time wait for
    // pending requests before the clock moves on.
    system.emplace(options.virtualTime, nullptr, HttpSettings{}, context);
    Engine& engine = system->engine;
    if (options.virtualTime) {
        publishClock =
            engine.AddFrameStartHook([this] { runClock->store(system->virtualClock.Now()); });
    }
    RunPlatform platform = options.platform;
    // Copies, because a demo replaces the extras or messages while the options stay constant.
    auto extras = options.extras;
    messages = options.messages;
    // Reached only through a --device preset for iOS, since an explicit --platform rules out the
    // demo. The id and address are sent first and the scene launch last, so both messages have
    // gone out by the time the scene is asked for.
    if (options.demo && platform == RunPlatform::IOS) {
        // An iPhone or iPad from --device: launched as an iOS host launches, by messages.
        messages = {{"SceneNavigator", "SetCompId", "demo"},
                    {"SceneNavigator", "SetBaseUrl", baseUrl},
                    {"SceneNavigator", "LuanchSceneWithName", "MatchStats"}};
    } else if (options.demo) {
        platform = RunPlatform::Android;
        extras = {{"SceneName", "MatchStats"}, {"CompId", "demo"}, {"BaseUrl", baseUrl}};
    }
    // Platform, screen size, insets and density are all set before Loop launches the first scene,
    // so that scene already starts with them.
    engine.SetPlatform(platform);
    engine.SetScreenSize(options.screenWidth, options.screenHeight);
    engine.SetSafeInsets(options.safeArea);
    engine.SetScreenDensity(options.density);
    for (auto& [key, value] : extras) {
        system->host.extras[key] = value;
    }
    RegisterHostScreen(engine.Scenes());

    system->renderer.UseFonts(options.pinnedFonts ? FontSource::Pinned : FontSource::System);
    // A window where there is a display; otherwise the same run headless.
    if (!options.headless && !options.virtualTime) {
        if (window.Open(options.screenWidth, options.screenHeight, "klo")) {
            system->drawFrames = true;
            // drawFrames is set only once the window is open. If opening fails it keeps its value,
            // and the later steps read it to tell a run with a window from a headless one.
            system->drawEveryFrame = options.drawEveryFrame;
            system->renderer.ShowIn(window.Handle());
        } else {
            Log::Warning("no display (" + window.Error() + "): running headless");
        }
    }
}

// Mesa's shaders and GStreamer's registry go where the run may write, and the cameras are
// chosen.
void HostRun::PlaceCaches() {
    {
        // Mesa keeps the shaders it compiles with the run's other caches, not in the home
        // folder whatever the run's folders are.
        const std::filesystem::path cacheRoot =
            options.cacheDir.empty()
                ? std::filesystem::path(AppFolders::DefaultTemporaryCacheFolder()).parent_path()
                : std::filesystem::path(options.cacheDir);
        // Mesa makes only the last folder of the path itself.
        std::error_code ignored;
        // The calls take an error code so that a folder that cannot be made does not throw: the
        // run can go on without this cache.
        const std::filesystem::path shaders =
            std::filesystem::absolute(cacheRoot / "mesa-shader-cache", ignored);
        std::filesystem::create_directories(shaders, ignored);
        // Must happen before StartRendering starts OpenGL, as Mesa reads the variable when it sets
        // up its cache. The final 1 replaces a value the user's environment already holds.
        setenv("MESA_SHADER_CACHE_DIR", shaders.c_str(), 1);
    }
    // GStreamer keeps its plug-in registry where the run may write.
    std::error_code ignored;
    const std::filesystem::path registry =
        (options.cacheDir.empty() ? std::filesystem::temp_directory_path(ignored)
                                  : std::filesystem::path(options.cacheDir)) /
        "klo-gstreamer-registry.bin";
    // Comes before ChooseCameras, which may list the webcams through gstcamera.
    gstcamera::SetRegistryFile(registry.string());
    std::vector<std::string> notes;
    // The cameras report as the phone's do.
    const DevicePreset* phone = FindDevicePreset(options.device);
    // The choice goes by whether a window is really drawn into and not by --headless, so a run
    // whose window failed to open gets the test cameras as well. An unknown or empty device name
    // falls back to the default preset of the chosen platform.
    system->cameras->SetCameras(
        ChooseCameras(options.cameras, !system->drawFrames, notes,
                      CamerasOf(phone ? *phone : DefaultPresetFor(options.platform))));
    for (const auto& note : notes) {
        std::cout << note << std::endl;
    }
}

// Only a run that draws starts GL; without one it ends here and says what to install.
std::optional<int> HostRun::StartRendering() {
    // A script may take screenshots without --screenshots and without a window, so its commands
    // are searched too.
    const bool scriptShoots =
        std::any_of(script.commands.begin(), script.commands.end(),
                    [](const ScriptCommand& c) { return c.action == ScriptAction::Screenshot; });
    // Start is called only if one of the three needs is there. A headless run without pictures
    // therefore works on a machine that has no OpenGL.
    if ((system->drawFrames || !options.screenshotsDir.empty() || scriptShoots) &&
        !system->renderer.Start()) {
        // The renderer logged the reason with what to install, and the console showed it.
        if (system->renderer.StartError().empty()) {
            std::cerr << "OpenGL could not be started\n";
        }
        return 1;
    }
    return std::nullopt;
}

// Checks the name before the loop launches it, and on a miss lists the scenes to choose from.
std::optional<int> HostRun::CheckScene() {
    Engine& engine = system->engine;
    if (engine.Scenes().Has(options.scene)) {
        return std::nullopt;
    }
    std::cerr << "--scene " << options.scene << ": no such scene; the scenes are";
    const char* separator = " ";
    for (const std::string& name : engine.Scenes().Names()) {
        // klo's own host screen is registered beside the app's scenes but left out of the list.
        if (name != kHostScreen) {
            std::cerr << separator << name;
            separator = ", ";
        }
    }
    std::cerr << "\n";
    return kUsageError;
}

void HostRun::PlayScript() {
    if (options.scriptFile.empty()) {
        return;
    }
    Engine& engine = system->engine;
    // The commands are moved into the player, so the parsed script is empty from here on.
    player.emplace(std::move(script.commands), options.scriptFile, engine, system->input);
    player->dump = [&engine, this](const std::string& file) {
        return outputs.Write(file, DumpScenes(engine));
    };
    player->screenshot = [this](const std::string& file) { return WriteScreenshot(file); };
    // An explicit --frames or --seconds overrides the script's own end.
    if (!options.frames && !options.seconds) {
        scriptEnd = player->EndTime();
    }
}

// Draws the screen afresh before reading it, because a headless run draws no frames of its own and
// has no finished picture to read. The picture must be taken right after the draw, before anything
// else is rendered. The full path is used in the messages, while the output folder is given the
// name as the script wrote it.
Status HostRun::WriteScreenshot(const std::string& file) {
    const std::string shown = (outputs.Path() / file).string();
    if (!system->renderer.DrawScreen(system->engine)) {
        return Status::Failure(Status::Kind::Unavailable,
                               "cannot write " + shown + ": the screen could not be drawn");
    }
    Status written = outputs.Write(file, EncodePng(ScreenPicture::Current()));
    if (written) {
        std::cout << "screenshot " << shown << std::endl;
    }
    return written;
}

// Launches the scene and steps frames until a limit is reached, the window closes, a signal
// arrives or AfterFrame says stop. The limits are tested before a frame, so --frames 0 runs none.
// Returns 0 unless a script command failed.
int HostRun::Loop() {
    Engine& engine = system->engine;
    // The flag is shared by all runs in the process, such as the stops of a tour, so each run
    // starts by clearing it.
    interrupted = false;
    previousInt = std::signal(SIGINT, OnSignal);
    previousTerm = std::signal(SIGTERM, OnSignal);

    system->Launch(options.scene);
    int code = 0;
    long frames = 0;
    auto nextFrame = std::chrono::steady_clock::now();
    while (!interrupted) {
        if (options.frames && frames >= *options.frames) {
            break;
        }
        const double now = engine.Time().realTime;
        // The tolerance keeps a clock that rounds just short of the limit from adding one more
        // frame.
        if (options.seconds && now >= *options.seconds - 1e-9) {
            break;
        }
        // At least one frame runs, even if the script's end time is 0: the script is first looked
        // at after a frame.
        if (scriptEnd && frames > 0 && now >= *scriptEnd - 1e-9) {
            break;
        }
        if (frames > 0 && !options.virtualTime) {
            const int fps = engine.TargetFrameRate() > 0 ? engine.TargetFrameRate() : 60;
            // The deadline grows from the previous deadline and not from the current time, so one
            // late frame does not shift all later ones. At 60 frames a second each step is 16666
            // microseconds, at 30 it is 33333.
            nextFrame += std::chrono::microseconds(1000000 / fps);
            // Not a sleep: the requests in flight take their answers as they arrive, so that
            // a request costs the frame that asked and no more.
            system->http.WaitUntil(nextFrame);
        }
        // The window's events are taken before the step, so a key or touch takes effect in this
        // very frame.
        if (window.IsOpen() && !window.Pump(engine, system->input)) {
            break;
        }
        system->renderer.OutlineSafeArea(window.ShowsSafeArea());
        // The renderer may leave an unchanged screen undrawn, so a window that was uncovered has
        // to ask for a redraw.
        if (window.TakeExposed()) {
            system->renderer.Redraw();
        }
        system->Step();
        // Counted before AfterFrame, which knows the first frame by the number 1.
        ++frames;
        if (!AfterFrame(frames, code)) {
            break;
        }
    }
    return code;
}

// Does the host's work between two frames: reports, host messages, due script commands, and the
// decision whether to go on. The messages go out before the script runs, so a command due after
// the first frame finds them already sent. Only a failed script changes the exit code.
bool HostRun::AfterFrame(long frames, int& code) {
    Engine& engine = system->engine;
    console->Report();
    // Said once in a run, and only if the user asked for a landscape screen that the engine now
    // holds as portrait: 1920x1080 turned to 1080x1920.
    if (!turnedUpright && engine.Orientation() == ScreenOrientation::Portrait &&
        options.screenWidth > options.screenHeight &&
        engine.ScreenWidth() < engine.ScreenHeight()) {
        // As a phone held upright: the window keeps showing it so, between bars.
        turnedUpright = true;
        std::cout << "the scene asks for portrait: the " << options.screenWidth << "x"
                  << options.screenHeight << " screen is turned upright to " << engine.ScreenWidth()
                  << "x" << engine.ScreenHeight() << std::endl;
    }
    // The host's messages follow every launch: the first, and each from the host screen.
    const bool relaunched =
        previousScene == kHostScreen && engine.CurrentSceneName() != kHostScreen;
    // Updated after the comparison above, which needs the scene of the frame before.
    previousScene = engine.CurrentSceneName();
    // The first frame is over by now, so the launched scene has had its chance to load the objects
    // the messages name. The same list is sent again after each launch from the host screen.
    if (frames == 1 || relaunched) {
        for (auto& m : messages) {
            engine.SendMessage(m.object, m.operation, m.text);
        }
    }
    // Between frames: what the script queues now is taken at the start of the next frame.
    if (player) {
        const auto state = player->RunDue();
        if (state == ScriptPlayer::State::Failed) {
            std::cerr << player->Error() << "\n";
            code = 1;
            return false;
        }
        // A quit ends the run with the code unchanged, unlike a failure.
        if (state == ScriptPlayer::State::Quit) {
            return false;
        }
    }
    // Without a window, or on another platform, nobody could use the host screen, so an unload
    // falls through to the last line and ends the run.
    if (engine.Unloaded() && window.IsOpen() && engine.Platform() == RunPlatform::IOS) {
        // Control is back with the host: its screen can launch the system again.
        std::cout << "the system unloaded; the host screen can launch it again" << std::endl;
        engine.Launch(kHostScreen);
        return true;
    }
    return !engine.QuitRequested() && !engine.Unloaded();
}

// Writes what the run leaves behind while the system still exists. A step that fails sets the code
// to 1 and the following ones still run, so a picture that cannot be written does not cost the
// user the audio file or the dump.
int HostRun::TearDown(int code) {
    Engine& engine = system->engine;
    if (window.IsOpen()) {
        // For the window's benchmarks: whether the window kept up with the camera.
        const DesktopCameraDevices::FrameTally camera =
            system->cameras ? system->cameras->Frames() : DesktopCameraDevices::FrameTally{};
        Log::Info("window: " + std::to_string(system->renderer.Shown()) +
                  " frames shown; camera frames: " + std::to_string(camera.delivered) +
                  " delivered, " + std::to_string(camera.taken) + " taken, " +
                  std::to_string(system->renderer.FeedPicturesShown()) + " shown");
    }
    if (!options.screenshotsDir.empty()) {
        // Drawn from the state after the last frame, whether or not the run had a window.
        if (const Status written = WriteScreenshot("end.png"); !written) {
            std::cerr << "--screenshots: " << written.message << "\n";
            code = 1;
        }
    }

    // From here on a signal meets the handler that was in place before the loop, because nothing
    // reads the interrupted flag any more.
    std::signal(SIGINT, previousInt);
    std::signal(SIGTERM, previousTerm);
    // Commands left over are reported but do not change the exit code, since --frames or --seconds
    // may have ended the run on purpose. A script that failed was already reported by AfterFrame.
    if (player && player->GetState() != ScriptPlayer::State::Failed && player->Remaining() > 0) {
        std::cerr << options.scriptFile << ": " << player->Remaining()
                  << " command(s) did not run: the run ended at " << engine.Time().realTime
                  << " s\n";
    }
    // Completes the WAV file now so that a write error can still reach the exit code; the
    // destructor would drop it.
    if (!audio.Finish()) {
        code = 1;
    }
    if (!options.dumpFile.empty()) {
        if (const Status written = WriteFile(options.dumpFile, DumpScenes(engine)); !written) {
            std::cerr << "--dump: " << written.message << "\n";
            code = 1;
        }
    }
    // Tested after the steps above, any of which may still log a line. Without --log nothing was
    // written and the sink reports good.
    if (!logFile.Good()) {
        std::cerr << "--log: " << options.logFile << " could not be written whole\n";
        code = 1;
    }
    return code;
}

}  // namespace

// Entry point for a finished set of options. It returns the process's exit code, and RunTour calls
// it once for each stop.
int RunHost(const HostOptions& options) {
    // Checked here as well as in ParseScreenSize, because the options may have been filled in
    // without the command line.
    if (options.screenWidth < 1 || options.screenWidth > kMaxScreenSide ||
        options.screenHeight < 1 || options.screenHeight > kMaxScreenSide) {
        std::cerr << "the screen size " << options.screenWidth << "x" << options.screenHeight
                  << " is not from 1 to " << kMaxScreenSide << " pixels a side\n";
        return kUsageError;
    }
    // Only a plain demo turns into the tour. With any launch option, a script, --headless or
    // virtual time the user asked for one particular run, and that run goes ahead without a
    // window.
    if (options.demo && !options.headless && !options.virtualTime && options.scriptFile.empty()) {
        std::string why;
        if (!Window::DisplayAvailable(why)) {
            return RunTour(options, why);
        }
    }
    HostRun run(options);
    if (const std::optional<int> failed = run.SetUp()) {
        // TearDown is skipped, since the system may not exist yet; the members' destructors
        // release whatever SetUp had already made.
        return *failed;
    }
    return run.TearDown(run.Loop());
}
