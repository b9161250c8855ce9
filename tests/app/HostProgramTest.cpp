// The desktop host program: its command line, its runs in virtual time with a scene dump, and
// the built `klo` executable itself.
#include "app/HostProgram.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/devices/desktop/ArSimulation.h"
#include "platform/devices/desktop/DevicePresets.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/Ui.h"
#include "shell/DatatAcrossScenes.h"
#include "support/SceneHarness.h"

using ::testing::ElementsAre;
using json = nlohmann::json;

namespace {

// Runs the parser as main would: "klo" goes in front as the program name and the arguments follow
// as a char* array. An empty result means the host may go on to run. A value is the exit code to
// stop with: 0 after --help or --device list, another number after a bad argument.
std::optional<int> Parse(std::vector<std::string> args, HostOptions& options) {
    args.insert(args.begin(), "klo");
    std::vector<char*> argv;
    for (auto& a : args) {
        // These pointers lead into the strings of `args`, so the program name has to be inserted
        // before this loop: a later insert could move the strings and leave the pointers dangling.
        // `args` is the function's own copy and outlives the parser call.
        argv.push_back(a.data());
    }
    return ParseHostOptions(static_cast<int>(argv.size()), argv.data(), options);
}

// A file that can't be opened reads as an empty string, not as an error. Callers that pass the
// result to json::parse then get a parse exception, which fails the test.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// A file name of its own for every test.
std::filesystem::path TempFile(const std::string& name) {
    // The running test's name goes into the file name, so this works only inside a test, where
    // current_test_info() isn't null. In a test named X, "dump.json" becomes klo_X_dump.json. The
    // same name gives the same path throughout one test, which is how the writer and the reader of
    // a file meet.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::filesystem::path(::testing::TempDir()) /
           (std::string("klo_") + info->name() + "_" + name);
}

// The first '=' ends the address, and the last dot before it splits object from operation.
// "Canvas.Panel.Show=yes" gives "Canvas.Panel", "Show" and "yes". Dots and further '=' signs after
// that belong to the text, as the URL case shows, and blanks in the text are kept. Without '=' the
// text is empty.
TEST(ParseHostMessage, SplitsObjectOperationAndText) {
    struct Case {
        std::string text;
        std::string object, operation, argument;
    };
    const std::vector<Case> good = {
        {"SceneNavigator.SetCompId=42", "SceneNavigator", "SetCompId", "42"},
        {"SceneNavigator.SetMatchId=", "SceneNavigator", "SetMatchId", ""},
        {"VolumeButtonHandler.VolumeChanged", "VolumeButtonHandler", "VolumeChanged", ""},
        {"SceneNavigator.SetBaseUrl=http://h:8080/a.b/?x=1", "SceneNavigator", "SetBaseUrl",
         "http://h:8080/a.b/?x=1"},
        {"Canvas.Panel.Show=yes", "Canvas.Panel", "Show", "yes"},
        {"A.B= spaced ", "A", "B", " spaced "},
    };
    for (const auto& c : good) {
        SCOPED_TRACE(c.text);
        HostMessage m;
        ASSERT_TRUE(ParseHostMessage(c.text, m));
        EXPECT_EQ(m.object, c.object);
        EXPECT_EQ(m.operation, c.operation);
        EXPECT_EQ(m.text, c.argument);
    }
    // Each of these lacks an object, an operation or the dot between them. In "Object=a.b" the dot
    // comes after the '=', so it is part of the text and doesn't count.
    for (const char* bad : {"", "NoDot=x", ".Op=x", "Object.=x", "=x.y", "Object=a.b", "."}) {
        SCOPED_TRACE(bad);
        HostMessage m;
        EXPECT_FALSE(ParseHostMessage(bad, m));
    }
}

TEST(ParseHostOptions, DefaultsAndEveryOption) {
    HostOptions defaults;
    // An empty command line is valid: no exit code, and the values below are what a run gets when
    // nothing is asked for.
    EXPECT_EQ(Parse({}, defaults), std::nullopt);
    EXPECT_EQ(defaults.platform, RunPlatform::Editor);
    EXPECT_EQ(defaults.scene, "Launcher");
    EXPECT_FALSE(defaults.virtualTime);
    EXPECT_FALSE(defaults.seconds);
    EXPECT_FALSE(defaults.frames);
    EXPECT_TRUE(defaults.extras.empty());
    EXPECT_TRUE(defaults.messages.empty());
    EXPECT_EQ(defaults.scriptFile, "");
    EXPECT_EQ(defaults.screenWidth, 1080);
    EXPECT_EQ(defaults.screenHeight, 1920);

    HostOptions o;
    ASSERT_EQ(Parse({"--platform",
                     "android",
                     "--extra",
                     "SceneName=MatchStats",
                     "--extra",
                     "BaseUrl=http://h/?a=b",
                     "--extra",
                     "MatchId=",
                     "--message",
                     "SceneNavigator.SetCompId=42",
                     "--message",
                     "SceneNavigator.LuanchSceneWithName=MatchStats",
                     "--scene",
                     "CamFilter",
                     "--virtual-time",
                     "--seconds",
                     "2.5",
                     "--frames",
                     "10",
                     "--log",
                     "run.log",
                     "--dump",
                     "dump.json",
                     "--script",
                     "run.script",
                     "--screen",
                     "720x1280"},
                    o),
              std::nullopt);
    EXPECT_EQ(o.platform, RunPlatform::Android);
    using Extra = std::pair<std::string, std::string>;
    // ElementsAre checks the number and the order of the extras as well as their values.
    EXPECT_THAT(o.extras, ElementsAre(Extra{"SceneName", "MatchStats"},
                                      Extra{"BaseUrl", "http://h/?a=b"}, Extra{"MatchId", ""}));
    ASSERT_EQ(o.messages.size(), 2u);
    EXPECT_EQ(o.messages[0].object, "SceneNavigator");
    EXPECT_EQ(o.messages[0].operation, "SetCompId");
    EXPECT_EQ(o.messages[0].text, "42");
    EXPECT_EQ(o.messages[1].operation, "LuanchSceneWithName");
    EXPECT_EQ(o.scene, "CamFilter");
    EXPECT_TRUE(o.virtualTime);
    EXPECT_EQ(o.seconds, 2.5);
    EXPECT_EQ(o.frames, 10);
    EXPECT_EQ(o.logFile, "run.log");
    EXPECT_EQ(o.dumpFile, "dump.json");
    EXPECT_EQ(o.scriptFile, "run.script");
    EXPECT_EQ(o.screenWidth, 720);
    EXPECT_EQ(o.screenHeight, 1280);

    HostOptions ios;
    // The separator may be a capital X as well. 1 and 16384 are the smallest and largest sides
    // accepted: the bad-argument test further down has 0 and 16385 refused.
    ASSERT_EQ(Parse({"--platform", "ios", "--screen", "1X16384"}, ios), std::nullopt);
    EXPECT_EQ(ios.platform, RunPlatform::IOS);
    EXPECT_EQ(ios.screenWidth, 1);
    EXPECT_EQ(ios.screenHeight, 16384);
}

TEST(ParseHostOptions, ADeviceSetsItsScreenSafeAreaDensityAndPlatformUnlessOverridden) {
    HostOptions phone;
    ASSERT_EQ(Parse({"--device", "iphone-notch"}, phone), std::nullopt);
    EXPECT_EQ(phone.screenWidth, 1170);
    EXPECT_EQ(phone.screenHeight, 2532);
    // The insets are in pixels of the 1170x2532 screen, not divided by the density of 3.
    EXPECT_EQ(phone.safeArea, (ScreenInsets{.left = 0, .top = 141, .right = 0, .bottom = 102}));
    EXPECT_EQ(phone.density, 3.0f);
    EXPECT_EQ(phone.platform, RunPlatform::IOS);
    EXPECT_TRUE(phone.demo) << "a device alone is still the demo";

    HostOptions overridden;
    // Platform, screen and safe area are replaced one by one, while the density keeps the preset's
    // 2.625 because nothing here overrides it. The overriding options stand after --device; the
    // opposite order isn't covered.
    ASSERT_EQ(Parse({"--device", "android-20x9", "--platform", "editor", "--screen", "2400x1080",
                     "--safe-area", "1,2,3,4"},
                    overridden),
              std::nullopt);
    EXPECT_EQ(overridden.platform, RunPlatform::Editor);
    EXPECT_EQ(overridden.screenWidth, 2400);
    EXPECT_EQ(overridden.screenHeight, 1080);
    EXPECT_EQ(overridden.safeArea, (ScreenInsets{.left = 1, .top = 2, .right = 3, .bottom = 4}));
    EXPECT_EQ(overridden.density, 2.625f);

    // Every preset in the table goes through the command line, so one added later is checked here
    // without a change to the test. It must be stored upright, with its width strictly smaller
    // than its height.
    for (const DevicePreset& preset : DevicePresets()) {
        SCOPED_TRACE(std::string(preset.name));
        HostOptions o;
        ASSERT_EQ(Parse({"--device", std::string(preset.name)}, o), std::nullopt);
        EXPECT_EQ(o.screenWidth, preset.width);
        EXPECT_LT(preset.width, preset.height) << "held upright";
    }
    HostOptions list;
    // "list" is a word of its own, not a preset: the program stops with code 0, as it does after
    // --help.
    EXPECT_EQ(Parse({"--device", "list"}, list), 0);
}

// The four numbers are left, top, right and bottom, in that order, as the named fields in the
// check show.
TEST(ParseSafeArea, TakesFourInsetsInPixels) {
    ScreenInsets in;
    ASSERT_TRUE(ParseSafeArea("0,141,0,102", in));
    EXPECT_EQ(in, (ScreenInsets{.left = 0, .top = 141, .right = 0, .bottom = 102}));
    // The format is strict: exactly four parts, none empty, no sign, no blank, no trailing comma.
    // 16385 is refused, as it is for a side of the screen. `in` still holds the earlier values
    // here; what it holds after a refusal isn't checked.
    for (const char* bad : {"", "1,2,3", "1,2,3,4,5", "1,,3,4", "-1,2,3,4", "a,2,3,4", "1,2,3,4,",
                            " 1,2,3,4", "1,2,3,16385"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(ParseSafeArea(bad, in));
    }
}

TEST(ParseHostOptions, BadArgumentsStopWithAnErrorCode) {
    // The cases cover malformed values, numbers out of range, unknown names and options whose
    // value is absent at the end of the line ("--script", "--device"). Screen sides take plain
    // digits, so "1e3x10" and " 10x10" are refused although a lenient number parser would read
    // them.
    const std::vector<std::vector<std::string>> cases = {
        {"--extra", "NoEquals"},     {"--extra", "=value"},
        {"--message", "NoDot=x"},    {"--message", ".Op=x"},
        {"--platform", "windows"},   {"--frames", "-1"},
        {"--seconds", "soon"},       {"--no-such-option"},
        {"--screen", "1080"},        {"--screen", "0x1920"},
        {"--screen", "1080x"},       {"--screen", "x1920"},
        {"--screen", "-5x10"},       {"--screen", "10x16385"},
        {"--screen", "1080x1920x3"}, {"--screen", "1e3x10"},
        {"--screen", " 10x10"},      {"--script"},
        {"--device", "nokia"},       {"--device"},
        {"--safe-area", "1,2,3"},    {"--safe-area", "1,2,3,-4"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(testing::PrintToString(args));
        HostOptions o;
        auto code = Parse(args, o);
        // An empty result would mean that the run may start, so a code has to be there before it
        // is compared. It must differ from 0, which is kept for requests such as --help that
        // succeed without a run.
        ASSERT_TRUE(code.has_value());
        EXPECT_NE(*code, 0);
    }
    HostOptions help;
    EXPECT_EQ(Parse({"--help"}, help), 0);
}

// One run of the host program in virtual time; returns the dump.
json RunAndDump(HostOptions options) {
    // Virtual time is forced whatever the caller set, so the run doesn't depend on the speed of
    // the machine.
    options.virtualTime = true;
    // Gives the run an end when the caller set none: ten frames. A caller that sets seconds or
    // frames keeps its own length.
    if (!options.frames && !options.seconds) {
        options.frames = 10;
    }
    options.dumpFile = TempFile("dump.json").string();
    // A dump left by an earlier run must not be read as this run's result. With the old file gone,
    // a run that writes nothing makes json::parse throw on the empty text.
    std::filesystem::remove(options.dumpFile);
    // EXPECT and not ASSERT, because GoogleTest's ASSERT macros return without a value and so
    // can't be used in a function that returns one.
    EXPECT_EQ(RunHost(options), 0);
    return json::parse(ReadFile(options.dumpFile));
}

// Returns the first object with exactly this path, or null if there is none. The pointer leads
// into `dump`, so it is valid as long as the dump lives unchanged. The dump must have an "objects"
// entry: indexing a const json with an absent key is not allowed.
const json* FindObject(const json& dump, const std::string& path) {
    for (auto& o : dump["objects"]) {
        if (o["path"] == path) {
            return &o;
        }
    }
    return nullptr;
}

// The host's screen names are not the scene names: "MatchStats" opens StatsScene and
// "CameraFilters" opens CamFilter. Android takes the name from the SceneName extra and iOS from a
// message. A name in the wrong letter case or no name at all leaves the run in the Launcher.
TEST(RunHost, OpensTheSceneTheHostAsksFor) {
    struct Case {
        const char* name;
        RunPlatform platform;
        std::vector<std::pair<std::string, std::string>> extras;
        std::vector<std::string> messages;
        const char* scene;
    };
    const std::vector<Case> cases = {
        {"android statistics",
         RunPlatform::Android,
         {{"SceneName", "MatchStats"}},
         {},
         "StatsScene"},
        {"android camera filters",
         RunPlatform::Android,
         {{"SceneName", "CameraFilters"}},
         {},
         "CamFilter"},
        {"android, wrong letter case",
         RunPlatform::Android,
         {{"SceneName", "matchstats"}},
         {},
         "Launcher"},
        {"android without a screen name", RunPlatform::Android, {}, {}, "Launcher"},
        {"ios by message",
         RunPlatform::IOS,
         {},
         {"SceneNavigator.SetMatchId=", "SceneNavigator.LuanchSceneWithName=MatchStats"},
         "StatsScene"},
        {"ios ignores the intent", RunPlatform::IOS, {{"SceneName", "MatchStats"}}, {}, "Launcher"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HostOptions options;
        options.platform = c.platform;
        options.extras = c.extras;
        for (auto& text : c.messages) {
            HostMessage m;
            // The messages pass through the same parser as --message on the command line, so the
            // case table can hold them as plain text.
            ASSERT_TRUE(ParseHostMessage(text, m));
            options.messages.push_back(m);
        }
        json dump = RunAndDump(options);
        // The array must hold exactly this one scene, so the Launcher has to be gone once another
        // scene is open.
        EXPECT_EQ(dump["scenes"], json::array({c.scene}));
        ASSERT_TRUE(dump["objects"].is_array());
        ASSERT_FALSE(dump["objects"].empty());
        for (auto& o : dump["objects"]) {
            SCOPED_TRACE(o.dump());
            ASSERT_TRUE(o["path"].is_string());
            ASSERT_TRUE(o["active"].is_boolean());
            ASSERT_TRUE(o["components"].is_array());
            bool label = false;
            for (auto& component : o["components"]) {
                ASSERT_TRUE(component.is_string());
                // Collects over the whole list, because the TextLabel may stand at any place among
                // an object's components.
                label = label || component == "TextLabel";
            }
            // Comparing the two booleans checks both directions at once: a label without text
            // fails, and so does text on an object that isn't a label.
            EXPECT_EQ(o.contains("text"), label) << "labels, and only labels, carry their text";
            if (label) {
                EXPECT_TRUE(o["text"].is_string());
            }
        }
        // The Launcher is the scene that holds these two objects at its root. SceneNavigator has
        // to be active and UniyNativeStarter inactive on Android and on iOS alike, since cases of
        // both end here.
        if (std::string(c.scene) == "Launcher") {
            const json* navigator = FindObject(dump, "SceneNavigator");
            ASSERT_NE(navigator, nullptr);
            EXPECT_EQ((*navigator)["components"], json::array({"SceneNavigator"}));
            EXPECT_EQ((*navigator)["active"], true);
            const json* starter = FindObject(dump, "UniyNativeStarter");
            ASSERT_NE(starter, nullptr);
            EXPECT_EQ((*starter)["active"], false);
        }
    }
}

TEST(RunHost, ALandscapeScreenIsTurnedUprightForAPortraitSceneWithItsSafeArea) {
    HostOptions options;
    options.platform = RunPlatform::Android;
    options.screenWidth = 1920;
    options.screenHeight = 1080;
    options.safeArea = {.left = 90, .top = 0, .right = 0, .bottom = 0};  // a notch on the left
    std::ostringstream said;
    // The run reports the turned screen on std::cout, so its output is caught in `said` for the
    // checks below.
    auto* previous = std::cout.rdbuf(said.rdbuf());
    const json dump = RunAndDump(options);
    // std::cout must get its own buffer back before `said` is destroyed at the end of the test, or
    // later output would go through a dangling pointer.
    std::cout.rdbuf(previous);
    const json* canvas = FindObject(dump, "Canvas");
    ASSERT_NE(canvas, nullptr);
    // The canvas covers the whole turned screen: the 90 pixel inset doesn't shrink its rectangle.
    EXPECT_EQ((*canvas)["rect"], json::array({0, 0, 1080, 1920})) << "upright, as a phone";
    const std::string out = said.str();
    const std::string line =
        "the scene asks for portrait: the 1920x1080 screen is turned upright "
        "to 1080x1920";
    // Has to come before the check for a single occurrence: if the line were absent, find and
    // rfind would both return npos and compare equal.
    EXPECT_NE(out.find(line), std::string::npos) << out;
    // The first and the last match are at the same place, so the line occurs exactly once and
    // isn't repeated on every frame.
    EXPECT_EQ(out.find(line), out.rfind(line)) << "said once";
}

TEST(RunHost, RunsForTheGivenSecondsOfVirtualTimeAndWritesItsLog) {
    HostOptions options;
    // Setting the seconds also keeps RunAndDump from putting in its limit of ten frames, which
    // would end long before the splash does.
    options.seconds = 2;
    options.logFile = TempFile("run.log").string();
    json dump = RunAndDump(options);
    // The tolerance is two frames at 60 frames a second, because the run ends on a frame and not
    // at an exact time.
    EXPECT_NEAR(dump["time"].get<double>(), 2, 1.0 / 30);
    const json* splash = FindObject(dump, "Canvas/SplashScreen");
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ((*splash)["active"], false) << "the splash ends after 1.5 seconds";
    EXPECT_THAT(ReadFile(options.logFile), ::testing::HasSubstr("INFO scene loaded: Launcher\n"));
}

TEST(RunHost, TheStandAloneSceneShowsTheParametersItHas) {
    // These values are static and outlive a run, so another test in the same process may have left
    // its own. Clearing them first makes the label show its bare captions.
    DatatAcrossScenes::SetData2Hold("", "", "");
    HostOptions options;
    options.scene = "screen1";
    options.frames = 3;
    json dump = RunAndDump(options);
    const json* label = FindObject(dump, "Canvas/LogScreen");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ((*label)["text"], "CompID =matchID =baseURL =");
}

TEST(RunHost, AnUnknownSceneOrAnUnwritableDumpIsAnError) {
    // Both runs call RunHost directly, because RunAndDump expects code 0 and a readable dump. The
    // codes tell the failures apart: 2 for a scene that doesn't exist, 1 for a dump that can't be
    // written.
    HostOptions unknown;
    unknown.scene = "Nowhere";
    unknown.frames = 1;
    unknown.virtualTime = true;
    EXPECT_EQ(RunHost(unknown), 2);

    HostOptions unwritable;
    unwritable.frames = 1;
    unwritable.virtualTime = true;
    // The folder is never created, so the dump file can't be opened in it.
    unwritable.dumpFile = (TempFile("no-such-dir") / "dump.json").string();
    EXPECT_EQ(RunHost(unwritable), 1);
}

// A file of the test's own holding `text`.
std::string WriteTempFile(const std::string& name, const std::string& text) {
    const auto path = TempFile(name);
    // The stream is a temporary that closes at the end of this statement, so the text is on disk
    // before the path is returned and a run can read it.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    return path.string();
}

// Replaces every "{NAME}" in a script with the name of the test's temp file NAME, inside the
// temp folder a script's run writes into (see RunScript).
std::string WithTempPaths(std::string script) {
    // The search starts again from the front after each replacement and ends when no brace is
    // left, which relies on the inserted names having none. In a test named X, "1 dump {mid.json}"
    // becomes "1 dump klo_X_mid.json". Every '{' needs its '}'.
    for (auto open = script.find('{'); open != std::string::npos; open = script.find('{')) {
        const auto close = script.find('}', open);
        const std::string name = script.substr(open + 1, close - open - 1);
        // Removes what an earlier run left, so a file that exists afterwards was written by the
        // coming run. The tests that expect a dump not to appear depend on this.
        std::filesystem::remove(TempFile(name));
        // Just the file name goes into the script, not the whole path: the script's dumps are
        // relative, and RunScript makes the temp folder the current one for the run.
        script.replace(open, close - open + 1, TempFile(name).filename().string());
    }
    return script;
}

// The current folder for as long as it lives: a script without --screenshots writes its dumps
// there.
struct InFolder {
    // The current folder belongs to the whole process, so every relative path used during this
    // object's life resolves in `folder`. The old folder is stored before the body changes it.
    explicit InFolder(const std::filesystem::path& folder)
        : before(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    // Going back in the destructor also covers a test that returns early from a failed ASSERT.
    ~InFolder() { std::filesystem::current_path(before); }
    std::filesystem::path before;
};

// An absent file gives an empty result, so a test can check that a dump was never written. A file
// that exists but holds broken JSON throws instead.
std::optional<json> ReadDump(const std::string& name) {
    const auto path = TempFile(name);
    if (!std::filesystem::exists(path)) {
        return std::nullopt;
    }
    return json::parse(ReadFile(path));
}

// A run in virtual time with a script; returns the exit code, the end dump is "end.json".
int RunScript(HostOptions options, const std::string& script) {
    // No frame limit is added here, unlike in RunAndDump, so the script decides how long the run
    // lasts unless the caller's options do.
    options.virtualTime = true;
    options.scriptFile = WriteTempFile("run.script", WithTempPaths(script));
    // TempFile("x") isn't created; it merely yields the temp folder. The folder stays current
    // until RunHost has returned, so the dumps named in the script land where ReadDump looks for
    // them.
    InFolder inTemp(TempFile("x").parent_path());
    options.dumpFile = TempFile("end.json").string();
    std::filesystem::remove(options.dumpFile);
    // The exit code is handed back unchecked, so the caller has to assert it before reading any
    // dump.
    return RunHost(options);
}

std::string LabelText(const json& dump, const std::string& path) {
    const json* o = FindObject(dump, path);
    return o && o->contains("text") ? (*o)["text"].get<std::string>() : "(no label)";
}

// Touch positions count from the bottom left. On 1080 x 1920 the start control's centre is at 540,
// 960 - 300 = 660, so it spans x 240 to 840 and y 600 to 720. A release at 560 700 is still inside
// and counts as a tap, 540 900 is outside, and 200 660 misses on the left. On 540 x 960 everything
// halves and the centre is at 270 330.
TEST(RunHost, AScriptTapsAndTouchesTheRealLauncher) {
    struct Case {
        const char* name;
        int width, height;
        std::string script;  // writes {mid.json}
        const char* scene;
        // The time of the script's last command in seconds, from which the expected end of the run
        // is worked out.
        double lastTime;
    };
    // The start control is 600 x 120 pixels, 300 below the screen's centre (on a 1080 x 1920
    // design the canvas scales to the screen); the splash covers everything for the first 1.5
    // seconds, taps included.
    const std::vector<Case> cases = {
        {"a tap on the start control", 1080, 1920,
         "2 tap Canvas/StartWithoutHost\n2.5 dump {mid.json}", "screen1", 2.5},
        {"a tap on it while the splash covers it", 1080, 1920,
         "0.5 tap Canvas/StartWithoutHost\n1 dump {mid.json}", "Launcher", 1},
        {"a touch on it after the splash", 1080, 1920,
         "2 touch down 540 660\n2.1 touch up 560 700\n2.5 dump {mid.json}", "screen1", 2.5},
        {"a touch on it while the splash covers it", 1080, 1920,
         "0.5 touch down 540 660\n0.6 touch up 540 660\n2.5 dump {mid.json}", "Launcher", 2.5},
        {"a touch beside it", 1080, 1920,
         "2 touch down 200 660\n2.1 touch up 200 660\n2.5 dump {mid.json}", "Launcher", 2.5},
        {"a drag that leaves it", 1080, 1920,
         "2 touch down 540 660\n2.05 touch move 540 900\n2.1 touch up 540 900\n"
         "2.5 dump {mid.json}",
         "Launcher", 2.5},
        {"a press without a release", 1080, 1920,
         "2 press Canvas/StartWithoutHost\n2.5 dump {mid.json}", "Launcher", 2.5},
        {"a touch on it on a smaller screen, laid out at half the size", 540, 960,
         "2 touch down 270 330 4\n2.1 touch up 270 330 4\n2.5 dump {mid.json}", "screen1", 2.5},
        {"the same point on the default screen", 1080, 1920,
         "2 touch down 270 180 4\n2.1 touch up 270 180 4\n2.5 dump {mid.json}", "Launcher", 2.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HostOptions options;
        options.screenWidth = c.width;
        options.screenHeight = c.height;
        ASSERT_EQ(RunScript(options, c.script), 0);
        const auto mid = ReadDump("mid.json");
        ASSERT_TRUE(mid);
        EXPECT_EQ((*mid)["scenes"], json::array({c.scene}));
        if (std::string(c.scene) == "screen1") {
            // Started from the Launcher's own control, screen1 gets these fixed values, unlike the
            // empty ones it shows when it is opened directly after a reset.
            EXPECT_EQ(LabelText(*mid, "Canvas/LogScreen"),
                      "CompID =1234matchID =5678baseURL =baseurl");
        }
        const auto end = ReadDump("end.json");
        ASSERT_TRUE(end);
        // A script without quit runs on for one second after its last command: a dump at 2.5 gives
        // an end at 3.5.
        EXPECT_NEAR((*end)["time"].get<double>(), c.lastTime + 1, 1e-6)
            << "1 second after the last command";
    }
}

// A round of the mini-game in which the user aims by moving: the field placed a metre to the
// right of where the phone ends up, a full shot straight ahead that misses, then a walk to the
// field and a small turn for the corner that scores.
TEST(RunHost, AScriptedPlayerWalksAndTurnsToFaceAFieldPlacedOffCentreAndScores) {
    HostOptions options;
    options.scene = "MiniGame";
    options.platform = RunPlatform::Android;
    // The phone steps a metre right, places the field with a short touch and steps back. The first
    // long touch, 4 to 5.1, is the shot that misses. The fourth number of the later move and the
    // third of the turn are durations: the walk fills 9 to 10 and the turn 10 to 10.5, so both are
    // over before the second shot starts at 11.
    ASSERT_EQ(RunScript(options,
                        "0 device move 1 0 0\n"
                        "2.5 touch down 540 960\n"
                        "2.55 touch up 540 960\n"
                        "2.6 device move -1 0 0\n"
                        "2.6 dump {placed.json}\n"
                        "3 tap Canvas/StartButton\n"
                        "4 touch down 540 100\n"
                        "5.1 touch up 540 100\n"
                        "8.5 dump {straight.json}\n"
                        "9 device move 1 0 0 1\n"
                        "10 device turn 3 9 0.5\n"
                        "11 touch down 540 100\n"
                        "12.1 touch up 540 100\n"
                        "14 quit\n"),
              0);
    const auto placed = ReadDump("placed.json");
    const auto straight = ReadDump("straight.json");
    const auto end = ReadDump("end.json");
    ASSERT_TRUE(placed && straight && end);
    const json* anchor = nullptr;
    for (const json& o : (*placed)["objects"]) {
        // The anchor itself, not the placed content under it.
        const std::string path = o["path"].get<std::string>();
        // The search for another slash starts behind the prefix of 14 characters, since the prefix
        // has a slash of its own. "SessionOrigin/Anchor1" passes; "SessionOrigin/Anchor1/Field"
        // has a further slash and is skipped.
        if (path.starts_with("SessionOrigin/Anchor") &&
            path.find('/', std::string("SessionOrigin/").size()) == std::string::npos) {
            // The loop variable is a reference into `placed`, so the address stays valid after the
            // loop. Without a break, the last matching anchor would win if there were several.
            anchor = &o;
        }
    }
    ASSERT_NE(anchor, nullptr) << "the field is placed";
    // The field has stayed a metre to the right although the phone has stepped back since, so the
    // anchor is fixed in the world and doesn't follow the phone.
    EXPECT_NEAR((*anchor)["position"][0].get<double>(), 1, 0.15) << "off to the right";
    EXPECT_NEAR((*placed)["device"]["position"][0].get<double>(), 0, 0.1) << "back in the middle";
    EXPECT_EQ(LabelText(*straight, "Canvas/IngameUI/GamePanel/ScoreText"), "00");
    EXPECT_EQ(LabelText(*straight, "Canvas/IngameUI/GamePanel/NumberOfBallsText"), "04");
    EXPECT_EQ(LabelText(*end, "Canvas/IngameUI/GamePanel/ScoreText"), "01");
    const json& device = (*end)["device"];
    EXPECT_NEAR(device["position"][0].get<double>(), 1, 0.1) << "walked a metre to the right";
    // Both moves have a vertical part of 0, so the phone is still at its starting height of 1.4.
    EXPECT_NEAR(device["position"][1].get<double>(), 1.4, 0.1);
    EXPECT_NEAR(device["yawRight"].get<double>(), 3, 3) << "turned, the hand swaying a little";
    // The phone starts tilted 30 degrees down, so the script's 9 degrees up end at -30 + 9 = -21.
    EXPECT_NEAR(device["pitchUp"].get<double>(), -21, 3) << "and tilted up to the goal";
}

TEST(RunHost, ScriptMessagesReachTheObjectsTheHostWouldCall) {
    HostOptions ios;
    ios.platform = RunPlatform::IOS;
    // In a script, blanks and not '=' separate the operation from its text. The two blanks before
    // "comp 7" are dropped and the one inside it stays. SetMatchId without any text sends an empty
    // one.
    ASSERT_EQ(RunScript(ios,
                        "0 message SceneNavigator.SetCompId  comp 7\n"
                        "0 message SceneNavigator.SetMatchId\n"
                        "0.5 message SceneNavigator.LuanchSceneWithName MatchStats\n"
                        "1 dump {mid.json}\n"),
              0);
    // Readable after the run has ended because the values are static and don't belong to the
    // engine.
    EXPECT_EQ(DatatAcrossScenes::CompID, "comp 7") << "the text after the blanks, as written";
    EXPECT_EQ(DatatAcrossScenes::MatchID, "");
    const auto mid = ReadDump("mid.json");
    ASSERT_TRUE(mid);
    EXPECT_EQ((*mid)["scenes"], json::array({"StatsScene"}));
    // Clears the values this run left behind, so that "comp 7" doesn't reach a later test in the
    // same process.
    DatatAcrossScenes::SetData2Hold("", "", "");
}

TEST(RunHost, TheBackKeyInAScriptLeavesTheStatisticsOnAndroidOnly) {
    struct Case {
        const char* name;
        RunPlatform platform;
        double endTime;
        bool lateDump;
    };
    // Escape goes down at 1 second. On Android the run ends one frame later, at 1 + 1/60, so the
    // dump planned for 2 is never written. On iOS the key ends nothing: the dump is made and the
    // run closes a second after it, at 3.
    const std::vector<Case> cases = {
        {"android quits", RunPlatform::Android, 1 + 1 / 60.0, false},
        {"ios stays", RunPlatform::IOS, 3, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HostOptions options;
        options.platform = c.platform;
        options.extras = {{"SceneName", "MatchStats"}};
        // iOS ignores the SceneName extra, so the statistics have to be opened by a message there.
        // Both platforms then start from the same scene.
        if (c.platform == RunPlatform::IOS) {
            options.messages = {{"SceneNavigator", "LuanchSceneWithName", "MatchStats"}};
        }
        ASSERT_EQ(RunScript(options, "1 key down escape\n2 dump {late.json}\n"), 0);
        const auto end = ReadDump("end.json");
        ASSERT_TRUE(end);
        EXPECT_EQ((*end)["scenes"], json::array({"StatsScene"}));
        EXPECT_NEAR((*end)["time"].get<double>(), c.endTime, 1e-6);
        EXPECT_EQ(ReadDump("late.json").has_value(), c.lateDump);
    }
}

TEST(RunHost, TheScriptSetsHowLongARunLastsUnlessTheOptionsDo) {
    struct Case {
        std::string script;
        std::optional<double> seconds;
        std::optional<long> frames;
        double endTime;
    };
    // Without options a run ends one second after the last command (0.5 gives 1.5), at quit even
    // if later commands remain, or at 1 for a script with no commands. A limit in the options cuts
    // off a longer script. 30 frames end at 29/60 because the first frame is at time 0. A quit at
    // 0.2 still wins over a limit of 2 seconds.
    const std::vector<Case> cases = {
        {"0.5 dump {a.json}", {}, {}, 1.5},
        {"0.5 quit\n3 dump {a.json}", {}, {}, 0.5},
        {"# nothing\n", {}, {}, 1},
        {"5 dump {a.json}", 2.0, {}, 2},
        {"5 dump {a.json}", {}, 30, 29 / 60.0},
        {"0.2 quit", 2.0, {}, 0.2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        HostOptions options;
        // An unset value stays unset here, which is what lets the script decide the length.
        options.seconds = c.seconds;
        options.frames = c.frames;
        ASSERT_EQ(RunScript(options, c.script), 0);
        const auto end = ReadDump("end.json");
        ASSERT_TRUE(end);
        EXPECT_NEAR((*end)["time"].get<double>(), c.endTime, 1e-6);
    }
}

TEST(DumpScenes, EscapesLabelTextsIntoValidJson) {
    SceneHarness scene;
    Engine& engine = scene.engine;
    SceneObject& root = engine.CreateObject("Root \"quoted\"");
    // Covers the characters JSON has to escape, a raw control character and text outside ASCII.
    // The blank after \x01 is needed: F is a hex digit and would otherwise become part of the
    // escape.
    const std::string text = "line\nnext\t\"q\" back\\slash \x01 Fênix";
    root.Child("Label").Add<TextLabel>().text = text;
    root.Child("Off").SetActive(false);
    engine.Step();
    json dump = json::parse(DumpScenes(engine));
    // The object's name has quotes of its own, so finding it by path shows that names are escaped
    // like label texts.
    const json* label = FindObject(dump, "Root \"quoted\"/Label");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ((*label)["text"], text);
    EXPECT_EQ((*label)["components"], json::array({"TextLabel"}));
    const json* off = FindObject(dump, "Root \"quoted\"/Off");
    ASSERT_NE(off, nullptr);
    // An inactive object is still listed, marked as not active, instead of being left out.
    EXPECT_EQ((*off)["active"], false);
}

TEST(DumpScenes, WritesTheSimulatedPhonesPoseWhenThereIsOne) {
    SceneHarness scene;
    Engine& engine = scene.engine;
    engine.CreateObject("Root");
    engine.Step();
    // Without a simulated phone the dump has no "device" entry at all, so readers must check for
    // it first.
    EXPECT_FALSE(json::parse(DumpScenes(engine)).contains("device"));

    ArSimulation ar;
    // The simulated hand sways by default; without it the pose is exact and the position can be
    // compared for equality.
    ar.sway = 0;
    ar.Install(engine);
    // The move is added to the starting pose, which has a height of 1.4. A vertical part of 0
    // therefore gives 1.4 in the dump, not 0.
    ar.MoveDevice({0.5f, 0, 2});
    ar.TurnDevice(90, 10);  // facing +x, 20 degrees down
    const json device = json::parse(DumpScenes(engine))["device"];
    EXPECT_EQ(device["position"], json::parse("[0.5, 1.4, 2]"));
    EXPECT_NEAR(device["yawRight"].get<double>(), 90, 1e-3);
    // The turn adds 10 degrees to the starting tilt of -30, which gives -20.
    EXPECT_NEAR(device["pitchUp"].get<double>(), -20, 1e-3);
    // The right factor applies first: the tilt about x, then the turn about y. A positive angle
    // about x tips the view down here, so the 20 degrees correspond to a pitchUp of -20.
    const glm::quat expected = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)) *
                               glm::angleAxis(glm::radians(20.0f), glm::vec3(1, 0, 0));
    ASSERT_EQ(device["rotation"].size(), 4u);
    // The dump writes w first. The components are compared with their signs, so the negated
    // quaternion would fail although it describes the same rotation.
    const float wxyz[] = {expected.w, expected.x, expected.y, expected.z};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(device["rotation"][i].get<double>(), wxyz[i], 1e-3) << i;
    }
}

TEST(KloProgram, HelpListsEveryOptionAndSucceeds) {
    const auto out = TempFile("help.txt");
    // The single quotes keep paths with blanks whole for the shell. 2>&1 has to follow the
    // redirection of the output, so that error text lands in the same file.
    const std::string command = "'" KLO_BINARY_DIR "/app/klo' --help > '" + out.string() + "' 2>&1";
    const int status = std::system(command.c_str());
    // std::system returns a wait status, not the exit code. WEXITSTATUS has a meaning only if the
    // program exited by itself, so this is checked first.
    ASSERT_TRUE(WIFEXITED(status)) << command;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const std::string help = ReadFile(out);
    // The list is kept by hand: an option added to the program has to be added here too before its
    // help text is checked.
    for (const char* option : {"--platform", "--extra", "--message", "--scene", "--virtual-time",
                               "--seconds", "--frames", "--log", "--dump", "--script", "--screen",
                               "--device", "--safe-area", "--audio-out", "--mute", "--help"}) {
        EXPECT_THAT(help, ::testing::HasSubstr(option));
    }
    for (const char* word :
         {"device move DX DY DZ [SECONDS]", "device turn DYAW DPITCH [SECONDS]", "device reset"}) {
        EXPECT_THAT(help, ::testing::HasSubstr(word));
    }
}

TEST(KloProgram, AScriptErrorStopsTheRunWithItsCodeAndNamesTheLine) {
    struct Case {
        const char* name;
        std::string script;
        std::string arguments;
        int code;
        std::string message;  // after the script's path
        bool endDump;         // whether the run started
    };
    const std::vector<Case> cases = {
        {"a bad line", "# tap the start control\n0.5 tap Canvas/StartWithoutHost\n1 tapp x\n", "",
         2, ":3: unknown command \"tapp\"", false},
        {"a touch off the screen", "1 touch down 600 100\n", "--screen 540x960", 2,
         ":1: the touch at 600 100 is off the 540x960 screen", false},
        {"a screenshot that steps out of its folder", "0.5 screenshot shots/../../x.png\n",
         "--screenshots shots", 2,
         ":1: screenshot \"shots/../../x.png\" must name a file inside the screenshots folder",
         false},
        {"a screenshot at an absolute path", "0.5 screenshot /tmp/klo-outside.png\n", "", 2,
         ":1: screenshot \"/tmp/klo-outside.png\" must name a file inside the screenshots folder",
         false},
        {"a path missing at its time",
         "2 tap Canvas/StartWithoutHost\n2.5 tap Canvas/StartWithoutHost\n3 quit\n", "", 1,
         ":2: no object at the path \"Canvas/StartWithoutHost\"", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string script = WriteTempFile("klo.script", c.script);
        const auto dump = TempFile("end.json");
        const auto err = TempFile("stderr.txt");
        // The check further down asks whether the dump exists, so one from an earlier case must
        // not remain.
        std::filesystem::remove(dump);
        // The Launcher, not the demo: a launch option is given.
        const std::string command =
            "'" KLO_BINARY_DIR "/app/klo' --platform editor --virtual-time --script '" + script +
            "' --dump '" + dump.string() + "' " + c.arguments + " 2> '" + err.string() + "'";
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status)) << command;
        EXPECT_EQ(WEXITSTATUS(status), c.code);
        // The message starts with the script's path as it was given, followed by the line number
        // and the reason.
        EXPECT_THAT(ReadFile(err), ::testing::HasSubstr(script + c.message));
        EXPECT_EQ(std::filesystem::exists(dump), c.endDump);
        // A run that fails on the way still writes its end dump, with the scene and the time of
        // the failing command.
        if (c.endDump) {
            const json end = json::parse(ReadFile(dump));
            EXPECT_EQ(end["scenes"], json::array({"screen1"})) << "the state it stopped in";
            EXPECT_NEAR(end["time"].get<double>(), 2.5, 1e-6);
        }
    }
}

}  // namespace

// Without launch options klo is the demo: the embedded backend's demo day, as an Android host
// opens it, with a picture of the screen at the end.
TEST(RunHost, TheDemoShowsTheDemoDayAndWritesTheEndScreenshot) {
    HostOptions options;
    // These three options leave the demo on; --platform, in the second half of the test, is a
    // launch option and turns it off.
    ASSERT_EQ(Parse({"--headless", "--virtual-time", "--seconds", "8"}, options), std::nullopt);
    EXPECT_TRUE(options.demo);
    options.screenshotsDir = TempFile("shots").string();
    // The whole folder is removed, so the end.png found below must come from this run.
    std::filesystem::remove_all(options.screenshotsDir);
    const json dump = RunAndDump(options);
    EXPECT_EQ(dump["scenes"], json::array({"StatsScene"}));
    const json* first =
        FindObject(dump, "Canvas/DataMenues/RunningMatches/MatchMenuItem0/TeamAname");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ((*first)["active"], true);
    EXPECT_EQ((*first)["text"], "France");
    const auto shot = std::filesystem::path(options.screenshotsDir) / "end.png";
    ASSERT_TRUE(std::filesystem::exists(shot));
    // A lower bound and not an exact size: it rules out an empty or barely started file without
    // tying the test to the picture's exact bytes.
    EXPECT_GT(std::filesystem::file_size(shot), 10000u);

    HostOptions launcher;
    ASSERT_EQ(Parse({"--platform", "editor"}, launcher), std::nullopt);
    EXPECT_FALSE(launcher.demo);
}

// From the command line: a script taps the first live match of the demo day, waits for its
// detail and dumps it; the dump shows that match's team totals.
TEST(RunHost, AScriptOpensAMatchOfTheDemoDayAndTheDumpShowsItsTotals) {
    HostOptions options;
    // The demo day as stored: without a live speed the fixture data never changes.
    ASSERT_EQ(Parse({"--headless", "--sample-data", KLO_FIXTURE_DIR}, options), std::nullopt);
    const auto detail = TempFile("detail.json");
    std::filesystem::remove(detail);
    // The script names the dump by file name alone, so the run below has to happen in the temp
    // folder. The detail has 22 seconds of virtual time to arrive between the tap and the dump.
    // Without the quit the run would go on until 31.
    options.scriptFile = WriteTempFile(
        "detail.script", "8 tap Canvas/DataMenues/RunningMatches/MatchMenuItem0\n30 dump " +
                             detail.filename().string() + "\n30.5 quit\n");
    // Set by hand because the test fills in its options itself instead of going through RunScript.
    options.virtualTime = true;
    options.dumpFile = TempFile("detail-end.json").string();
    {
        // The inner block ends the stay in the temp folder right after the run, and an ASSERT that
        // fails inside it still restores the old folder.
        InFolder inTemp(detail.parent_path());
        ASSERT_EQ(RunHost(options), 0);
    }
    const json dump = json::parse(ReadFile(detail));
    struct Label {
        const char* path;
        const char* text;
    };
    // France 27 : 25 Germany, as the demo data has them.
    for (const Label& l :
         {Label{"Canvas/DataMenues/MatchDisplay/TATotals/TAScore", "27"},
          Label{"Canvas/DataMenues/MatchDisplay/TBTotals/TBScore", "25"},
          Label{"Canvas/DataMenues/MatchDisplay/TATotals/ShotsRow/TATotalShots", "47"}}) {
        SCOPED_TRACE(l.path);
        const json* o = FindObject(dump, l.path);
        // Has to stop the test here, because the next lines read through the pointer.
        ASSERT_NE(o, nullptr);
        EXPECT_EQ((*o)["active"], true);
        EXPECT_EQ((*o)["text"], l.text);
    }
}
