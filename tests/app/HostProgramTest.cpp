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

#include "platform/engine/SceneObject.h"
#include "platform/ui/Ui.h"
#include "shell/DatatAcrossScenes.h"

using ::testing::ElementsAre;
using json = nlohmann::json;

namespace {

std::optional<int> Parse(std::vector<std::string> args, HostOptions& options) {
    args.insert(args.begin(), "klo");
    std::vector<char*> argv;
    for (auto& a : args) {
        argv.push_back(a.data());
    }
    return ParseHostOptions(static_cast<int>(argv.size()), argv.data(), options);
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// A file name of its own for every test.
std::filesystem::path TempFile(const std::string& name) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::filesystem::path(::testing::TempDir()) /
           (std::string("klo_") + info->name() + "_" + name);
}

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
    for (const char* bad : {"", "NoDot=x", ".Op=x", "Object.=x", "=x.y", "Object=a.b", "."}) {
        SCOPED_TRACE(bad);
        HostMessage m;
        EXPECT_FALSE(ParseHostMessage(bad, m));
    }
}

TEST(ParseHostOptions, DefaultsAndEveryOption) {
    HostOptions defaults;
    EXPECT_EQ(Parse({}, defaults), std::nullopt);
    EXPECT_EQ(defaults.platform, RunPlatform::Editor);
    EXPECT_EQ(defaults.scene, "Launcher");
    EXPECT_FALSE(defaults.virtualTime);
    EXPECT_FALSE(defaults.seconds);
    EXPECT_FALSE(defaults.frames);
    EXPECT_TRUE(defaults.extras.empty());
    EXPECT_TRUE(defaults.messages.empty());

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
                     "dump.json"},
                    o),
              std::nullopt);
    EXPECT_EQ(o.platform, RunPlatform::Android);
    using Extra = std::pair<std::string, std::string>;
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

    HostOptions ios;
    ASSERT_EQ(Parse({"--platform", "ios"}, ios), std::nullopt);
    EXPECT_EQ(ios.platform, RunPlatform::IOS);
}

TEST(ParseHostOptions, BadArgumentsStopWithAnErrorCode) {
    const std::vector<std::vector<std::string>> cases = {
        {"--extra", "NoEquals"}, {"--extra", "=value"},     {"--message", "NoDot=x"},
        {"--message", ".Op=x"},  {"--platform", "windows"}, {"--frames", "-1"},
        {"--seconds", "soon"},   {"--no-such-option"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(testing::PrintToString(args));
        HostOptions o;
        auto code = Parse(args, o);
        ASSERT_TRUE(code.has_value());
        EXPECT_NE(*code, 0);
    }
    HostOptions help;
    EXPECT_EQ(Parse({"--help"}, help), 0);
}

// One run of the host program in virtual time; returns the dump.
json RunAndDump(HostOptions options) {
    options.virtualTime = true;
    if (!options.frames && !options.seconds) {
        options.frames = 10;
    }
    options.dumpFile = TempFile("dump.json").string();
    std::filesystem::remove(options.dumpFile);
    EXPECT_EQ(RunHost(options), 0);
    return json::parse(ReadFile(options.dumpFile));
}

const json* FindObject(const json& dump, const std::string& path) {
    for (auto& o : dump["objects"]) {
        if (o["path"] == path) {
            return &o;
        }
    }
    return nullptr;
}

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
            ASSERT_TRUE(ParseHostMessage(text, m));
            options.messages.push_back(m);
        }
        json dump = RunAndDump(options);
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
                label = label || component == "TextLabel";
            }
            EXPECT_EQ(o.contains("text"), label) << "labels, and only labels, carry their text";
            if (label) {
                EXPECT_TRUE(o["text"].is_string());
            }
        }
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

TEST(RunHost, RunsForTheGivenSecondsOfVirtualTimeAndWritesItsLog) {
    HostOptions options;
    options.seconds = 2;
    options.logFile = TempFile("run.log").string();
    json dump = RunAndDump(options);
    EXPECT_NEAR(dump["time"].get<double>(), 2, 1.0 / 30);
    const json* splash = FindObject(dump, "Canvas/SplashScreen");
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ((*splash)["active"], false) << "the splash ends after 1.5 seconds";
    EXPECT_THAT(ReadFile(options.logFile), ::testing::HasSubstr("INFO scene loaded: Launcher\n"));
}

TEST(RunHost, TheStandAloneSceneShowsTheParametersItHas) {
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
    HostOptions unknown;
    unknown.scene = "Nowhere";
    unknown.frames = 1;
    unknown.virtualTime = true;
    EXPECT_EQ(RunHost(unknown), 2);

    HostOptions unwritable;
    unwritable.frames = 1;
    unwritable.virtualTime = true;
    unwritable.dumpFile = (TempFile("no-such-dir") / "dump.json").string();
    EXPECT_EQ(RunHost(unwritable), 1);
}

TEST(DumpScenes, EscapesLabelTextsIntoValidJson) {
    VirtualClock clock;
    Engine engine(clock);
    SceneObject& root = engine.CreateObject("Root \"quoted\"");
    const std::string text = "line\nnext\t\"q\" back\\slash \x01 Fênix";
    root.Child("Label").Add<TextLabel>().text = text;
    root.Child("Off").SetActive(false);
    engine.Step();
    json dump = json::parse(DumpScenes(engine));
    const json* label = FindObject(dump, "Root \"quoted\"/Label");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ((*label)["text"], text);
    EXPECT_EQ((*label)["components"], json::array({"TextLabel"}));
    const json* off = FindObject(dump, "Root \"quoted\"/Off");
    ASSERT_NE(off, nullptr);
    EXPECT_EQ((*off)["active"], false);
}

TEST(KloProgram, HelpListsEveryOptionAndSucceeds) {
    const auto out = TempFile("help.txt");
    const std::string command = "'" KLO_BINARY_DIR "/app/klo' --help > '" + out.string() + "' 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << command;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const std::string help = ReadFile(out);
    for (const char* option : {"--platform", "--extra", "--message", "--scene", "--virtual-time",
                               "--seconds", "--frames", "--log", "--dump", "--help"}) {
        EXPECT_THAT(help, ::testing::HasSubstr(option));
    }
}

}  // namespace
