// The host program's scripts: reading them (every command, every bad line, huge input) and
// playing them into a running engine frame by frame.
#include "app/Script.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/devices/desktop/ArSimulation.h"
#include "platform/engine/Log.h"
#include "platform/ui/Ui.h"
#include "support/SceneHarness.h"

using platform::Status;

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

namespace {

// Time, line and the command as a script writes it: compact enough for a table.
std::string Summary(const ScriptCommand& c) {
    // The stream prints numbers at its default six significant digits, so a time written ".5"
    // comes out as "0.5" and "1e0" as "1". The expected strings in the tables rely on this.
    std::ostringstream out;
    out << c.time << " @" << c.line << " " << DescribeScriptCommand(c);
    return out.str();
}

// One string per command, in script order, so that a whole parse can be compared with a single
// matcher.
std::vector<std::string> Summaries(const ScriptParse& parse) {
    std::vector<std::string> out;
    for (auto& c : parse.commands) {
        out.push_back(Summary(c));
    }
    return out;
}

TEST(ParseScript, ReadsEveryCommandSkippingBlankAndCommentLines) {
    const std::string text =
        "\xEF\xBB\xBF# a tester's script\r\n"
        "\r\n"
        "0 tap Canvas/StartWithoutHost\r\n"
        "   # an indented comment\n"
        "0.25\tpress   Canvas/List/Menu Item 3  \n"
        "0.25 release Canvas/List/Menu Item 3\n"
        ".5 touch down 540 660\n"
        "0.6 touch move 540.5 700 0\n"
        "0.7 touch down 10 20 9\n"
        "0.7 touch up 540.5 700\n"
        "1e0 touch up 10 20 9\n"
        "1 key down escape\n"
        "1 key up BACK\n"
        "2 wheel -1.5\n"
        "2 message SceneNavigator.LuanchSceneWithName MatchStats\n"
        "2 message VolumeButtonHandler.VolumeChanged\n"
        "2 message Canvas.Panel.Show   two  words \n"
        "3 dump out/after tap.json\n"
        "3 screenshot list.png\n"
        "3 device move 1 0 -0.5\n"
        "3 device move 0.25 -1 2e0 1.5\n"
        "3 device turn -20 10 0\n"
        "3 device turn 90.5 -5 2\n"
        "3 device   reset \n"
        "4 quit";
    const ScriptParse parse = ParseScript(text, "run.script");
    // Stops the test on a failed parse, because the checks below index into the command list at
    // fixed positions.
    ASSERT_TRUE(parse.Ok()) << parse.error;
    // The summaries show the normalised form: a missing FINGER becomes 0, "BACK" reads as escape,
    // "2e0" as 2, and a duration of 0 is left out of the text. Trailing blanks go from a path but
    // stay in a message.
    EXPECT_THAT(
        Summaries(parse),
        ElementsAre("0 @3 tap Canvas/StartWithoutHost", "0.25 @5 press Canvas/List/Menu Item 3",
                    "0.25 @6 release Canvas/List/Menu Item 3", "0.5 @7 touch down 540 660 0",
                    "0.6 @8 touch move 540.5 700 0", "0.7 @9 touch down 10 20 9",
                    "0.7 @10 touch up 540.5 700 0", "1 @11 touch up 10 20 9",
                    "1 @12 key down escape", "1 @13 key up escape", "2 @14 wheel -1.5",
                    "2 @15 message SceneNavigator.LuanchSceneWithName MatchStats",
                    "2 @16 message VolumeButtonHandler.VolumeChanged",
                    "2 @17 message Canvas.Panel.Show two  words ", "3 @18 dump out/after tap.json",
                    "3 @19 screenshot list.png", "3 @20 device move 1 0 -0.5",
                    "3 @21 device move 0.25 -1 2 1.5", "3 @22 device turn -20 10",
                    "3 @23 device turn 90.5 -5 2", "3 @24 device reset", "4 @25 quit"));
    // The message text is the rest of the line as written; the object name may hold dots.
    const ScriptCommand& panel = parse.commands[13];
    // The last dot separates object from operation: "Canvas.Panel.Show" gives "Canvas.Panel" and
    // "Show".
    EXPECT_EQ(panel.object, "Canvas.Panel");
    EXPECT_EQ(panel.operation, "Show");
    EXPECT_EQ(panel.text, "two  words ");
    // A message without text is valid and carries an empty string.
    EXPECT_EQ(parse.commands[12].text, "");
    EXPECT_EQ(parse.commands[1].path, "Canvas/List/Menu Item 3");
    EXPECT_EQ(parse.commands[15].file, "list.png");
    const ScriptCommand& walk = parse.commands[17];
    EXPECT_EQ(walk.action, ScriptAction::DeviceMove);
    // Exact comparison is fine here: 0.25, -1 and 2, like the 1.5 and 90.5 below, have exact
    // binary forms.
    EXPECT_EQ(walk.move, glm::vec3(0.25f, -1, 2));
    EXPECT_EQ(walk.seconds, 1.5);
    const ScriptCommand& turn = parse.commands[19];
    EXPECT_EQ(turn.action, ScriptAction::DeviceTurn);
    EXPECT_EQ(turn.yaw, 90.5f);
    EXPECT_EQ(turn.pitch, -5);
    EXPECT_EQ(turn.seconds, 2);

    // A script without commands is a success with an empty list, not an error.
    const ScriptParse empty = ParseScript("# nothing to do\n\n   \n", "empty.script");
    EXPECT_TRUE(empty.Ok());
    EXPECT_THAT(empty.commands, IsEmpty());
}

TEST(ParseScript, ABadLineIsNamedWithItsReason) {
    // One bad script: the text, the line the error must name, counted from 1, and a fragment of
    // the reason.
    struct Case {
        std::string text;
        int line;
        std::string reason;  // a part of the message after "bad.script:LINE: "
    };
    const std::vector<Case> cases = {
        {"0 tapp Canvas", 1, "unknown command \"tapp\""},
        {"# header\n\n1 quit\n2 Tap Canvas", 4, "unknown command \"Tap\""},
        {"soon tap Canvas", 1, "not \"soon\""},
        {"1s tap Canvas", 1, "not \"1s\""},
        {"0x10 quit", 1, "not \"0x10\""},
        {"nan quit", 1, "not \"nan\""},
        {"inf quit", 1, "not \"inf\""},
        {"1e400 quit", 1, "not \"1e400\""},
        {"+1 quit", 1, "not \"+1\""},
        {"-1 quit", 1, "must be 0 to"},
        {"2000000 quit", 1, "must be 0 to"},
        {"2 dump a\n1.5 dump b", 2, "the time 1.5 is before the previous command's 2"},
        {"1", 1, "a command must follow the time"},
        {"1 tap", 1, "tap needs an object path"},
        {"1 tap   \t ", 1, "tap needs an object path"},
        {"1 press", 1, "press needs an object path"},
        {"1 release", 1, "release needs an object path"},
        {"1 dump", 1, "dump needs a file name"},
        {"1 screenshot ", 1, "screenshot needs a file name"},
        {"1 screenshot ../x.png", 1,
         "screenshot \"../x.png\" must name a file inside the screenshots folder"},
        {"1 screenshot a/../../x.png", 1,
         "screenshot \"a/../../x.png\" must name a file inside the screenshots folder"},
        {"1 screenshot /tmp/x.png", 1,
         "screenshot \"/tmp/x.png\" must name a file inside the screenshots folder"},
        {"1 screenshot shots/", 1,
         "screenshot \"shots/\" must name a file inside the screenshots folder"},
        {"1 dump ../../x.json", 1,
         "dump \"../../x.json\" must name a file inside the output folder (the screenshots folder, "
         "else the current one)"},
        {"1 dump /etc/x.json", 1,
         "dump \"/etc/x.json\" must name a file inside the output folder (the screenshots folder, "
         "else the current one)"},
        {"1 touch", 1, "touch needs down, move or up"},
        {"1 touch sideways 1 2", 1, "not \"sideways\""},
        {"1 touch down 5", 1, "touch down needs X and Y"},
        {"1 touch down x 5", 1, "X and Y must be numbers, not \"x\""},
        {"1 touch down 5 1e99", 1, "not \"1e99\""},
        {"1 touch down 5 -1", 1, "not negative"},
        {"1 touch down 1 2 10", 1, "FINGER must be 0 to 9, not \"10\""},
        {"1 touch down 1 2 -1", 1, "FINGER must be 0 to 9"},
        {"1 touch down 1 2 one", 1, "FINGER must be 0 to 9"},
        {"1 touch down 1 2 0 now", 1, "unexpected \"now\" after touch down"},
        {"1 touch move 1 2", 1, "finger 0 is not down"},
        {"1 touch down 1 2 3\n2 touch up 1 2", 2, "finger 0 is not down"},
        {"1 touch down 1 2\n2 touch down 3 4", 2, "finger 0 is already down"},
        {"1 touch down 1 2\n2 touch up 1 2\n3 touch move 1 2", 3, "finger 0 is not down"},
        {"1 key down", 1, "key down needs a key name"},
        {"1 key", 1, "key needs down or up"},
        {"1 key press escape", 1, "not \"press\""},
        {"1 key down hyper", 1, "unknown key \"hyper\""},
        {"1 key down escape now", 1, "unexpected \"now\" after escape"},
        {"1 wheel", 1, "wheel needs DELTA"},
        {"1 wheel up", 1, "DELTA must be a number, not \"up\""},
        {"1 wheel 1 2", 1, "unexpected \"2\""},
        {"1 message", 1, "message needs OBJECT.OPERATION"},
        {"1 message SceneNavigator hello", 1, "not \"SceneNavigator\""},
        {"1 message .SetCompId 4", 1, "not \".SetCompId\""},
        {"1 message SceneNavigator. 4", 1, "not \"SceneNavigator.\""},
        {"1 quit now", 1, "unexpected \"now\" after quit"},
        {"1 device", 1, "device needs move, turn or reset"},
        {"1 device walk 1 0 0", 1, "device needs move, turn or reset, not \"walk\""},
        {"1 device Move 1 0 0", 1, "not \"Move\""},
        {"1 device move 1 0", 1, "device move needs DX DY DZ"},
        {"1 device move", 1, "device move needs DX DY DZ"},
        {"1 device move 1 x 0", 1, "DX DY DZ must be numbers, not \"x\""},
        {"1 device move 1 0 nan", 1, "not \"nan\""},
        {"1 device move 1 0 1e39", 1, "not \"1e39\""},
        {"1 device move 1 0 0 -1", 1, "SECONDS must be 0 to 1e+06, not \"-1\""},
        {"1 device move 1 0 0 soon", 1, "SECONDS must be 0 to"},
        {"1 device move 1 0 0 2e6", 1, "SECONDS must be 0 to"},
        {"1 device move 1 0 0 1 now", 1, "unexpected \"now\" after device move"},
        {"1 device turn 10", 1, "device turn needs DYAW DPITCH"},
        {"1 device turn left 10", 1, "DYAW DPITCH must be numbers, not \"left\""},
        {"1 device turn 10 5 inf", 1, "SECONDS must be 0 to"},
        {"1 device turn 10 5 1 2", 1, "unexpected \"2\" after device turn"},
        {"1 device reset now", 1, "unexpected \"now\" after device reset"},
        {"1 tap Canvas/A\x01"
         "B",
         1, "control character"},
        {std::string("1 dump a\0b", 10), 1, "control character"},
    };
    for (const auto& c : cases) {
        // Adds the row's script to each failure message, since all rows share the same assertions.
        SCOPED_TRACE(c.text);
        const ScriptParse parse = ParseScript(c.text, "bad.script");
        EXPECT_FALSE(parse.Ok());
        // Rows with a good command before the bad one, such as "1 quit" before "2 Tap Canvas",
        // show that the commands already read are dropped too.
        EXPECT_THAT(parse.commands, IsEmpty()) << "a bad script runs nothing";
        EXPECT_THAT(parse.error, StartsWith("bad.script:" + std::to_string(c.line) + ": "));
        EXPECT_THAT(parse.error, HasSubstr(c.reason));
    }
}

TEST(ParseScript, HugeInputIsRefusedOrReadWithinItsBounds) {
    // One byte over the limit. The '#' filling would otherwise read as one harmless comment, so
    // the size alone can cause the refusal.
    std::string tooLarge(kMaxScriptBytes + 1, '#');
    const ScriptParse large = ParseScript(tooLarge, "big.script");
    // The size error concerns the whole script, so it carries the name without a line number.
    EXPECT_EQ(large.error, "big.script: the script is larger than " +
                               std::to_string(kMaxScriptBytes) + " bytes");

    // Each command takes one line of ten bytes. The full text has to stay within kMaxScriptBytes,
    // or the size check would answer before the command count is tested.
    std::string many;
    for (std::size_t i = 0; i < kMaxScriptCommands; ++i) {
        many += "0 wheel 1\n";
    }
    // Exactly the maximum is accepted; the one command added next is refused, and its line number
    // equals its position because there is one command a line.
    EXPECT_EQ(ParseScript(many, "many.script").commands.size(), kMaxScriptCommands);
    many += "0 wheel 1\n";
    EXPECT_EQ(ParseScript(many, "many.script").error,
              "many.script:" + std::to_string(kMaxScriptCommands + 1) + ": more than " +
                  std::to_string(kMaxScriptCommands) + " commands");

    // One long line is fine as a text; as a bad word it is cut short in the message.
    const std::string word(kMaxScriptBytes - 100, 'x');
    // The prefix is 14 characters and the word is 100 short of the limit, so the script ends 86
    // bytes below it and passes the size check.
    const ScriptParse longText = ParseScript("1 message A.B " + word, "long.script");
    // The error is cut to 200 characters so that a failure here does not print a huge text.
    ASSERT_TRUE(longText.Ok()) << longText.error.substr(0, 200);
    EXPECT_EQ(longText.commands.at(0).text.size(), word.size());
    const ScriptParse longWord = ParseScript("1 " + word, "long.script");
    EXPECT_THAT(longWord.error, StartsWith("long.script:1: unknown command \"xxxx"));
    // The bad word is nearly as long as the largest script, so a message under 200 characters
    // proves that it was shortened.
    EXPECT_LT(longWord.error.size(), 200u);
}

TEST(LoadScript, ReadsTheFileAndNamesItInMessages) {
    const auto dir = std::filesystem::path(::testing::TempDir()) / "klo_LoadScript";
    // Succeeds as well when the folder is left from an earlier run; the files in it are then
    // overwritten.
    std::filesystem::create_directories(dir);
    const auto good = dir / "good.script";
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before LoadScript opens it. A named stream would need an explicit close.
    std::ofstream(good) << "0.5 tap Canvas/StartWithoutHost\n1 quit\n";
    const ScriptParse parse = LoadScript(good.string());
    ASSERT_TRUE(parse.Ok()) << parse.error;
    EXPECT_EQ(parse.commands.size(), 2u);

    const auto bad = dir / "bad.script";
    std::ofstream(bad) << "0.5 tap Canvas/StartWithoutHost\n1 jump\n";
    // The message begins with the path exactly as it was passed in, then the line, and an unknown
    // command is answered with the list of valid ones.
    EXPECT_EQ(LoadScript(bad.string()).error,
              bad.string() +
                  ":2: unknown command \"jump\" (the commands: tap, press, release, touch, key, "
                  "wheel, message, dump, screenshot, device, quit)");

    // Larger than the limit by a little: the reader must not stop short of noticing.
    const auto large = dir / "large.script";
    std::ofstream(large) << std::string(kMaxScriptBytes + 10, '#');
    EXPECT_THAT(LoadScript(large.string()).error, HasSubstr("larger than"));

    // A missing file and a folder must give the same error. On some platforms a folder opens as a
    // file and fails at the first read, so checking the open alone would not catch it.
    for (const auto& unreadable : {dir / "missing.script", dir}) {
        SCOPED_TRACE(unreadable);
        EXPECT_EQ(LoadScript(unreadable.string()).error,
                  unreadable.string() + ": cannot read the script");
    }
}

TEST(CheckScriptFitsScreen, TouchesMustLandOnTheScreen) {
    const ScriptParse parse = ParseScript(
        "0 touch down 1080 1920\n0 touch move 0 0\n1 touch up 1080.5 10\n", "edge.script");
    ASSERT_TRUE(parse.Ok()) << parse.error;
    // An empty result means that the touches fit. The far edges are inclusive: y 1920 is accepted
    // on a screen 1920 high, and x 1080.5 fits a width of 1081.
    EXPECT_EQ(CheckScriptFitsScreen(parse.commands, "edge.script", 1081, 1920), "");
    EXPECT_EQ(CheckScriptFitsScreen(parse.commands, "edge.script", 1080, 1920),
              "edge.script:3: the touch at 1080.5 10 is off the 1080x1920 screen");
    EXPECT_THAT(CheckScriptFitsScreen(parse.commands, "edge.script", 1200, 1000),
                StartsWith("edge.script:1: "));
}

// Counts what reaches its object, as a button would take it.
class TapCounter : public Component {
public:
    int presses = 0, releases = 0, taps = 0;
    // The count is above zero once incremented, so this handler and the two below return true from
    // their first call.
    bool OnPress(const PointerEvent&) override { return ++presses > 0; }
    bool OnRelease(const PointerEvent&) override { return ++releases > 0; }
    bool OnTap(const PointerEvent&) override { return ++taps > 0; }
};

// A 1000 x 2000 screen with a target of 200 x 100 pixels at the centre.
struct Stage : SceneHarness {
    // With the target centred, it covers x 400 to 600 and y 950 to 1050. The touch positions in
    // the tests are chosen against these bounds.
    Stage() {
        engine.SetScreenSize(1000, 2000);
        SceneObject& canvas = engine.CreateObject("Canvas");
        auto& screen = canvas.Add<UiRect>();
        screen.Stretch();
        screen.size = {0, 0};
        SceneObject& target = canvas.Child("Target");
        auto& rect = target.Add<UiRect>();
        rect.size = {200, 100};
        target.Add<ImageElement>();
        counter = &target.Add<TapCounter>();
        // An inactive object whose path still resolves, for the test that a tap on it warns
        // instead of failing.
        canvas.Child("Hidden").SetActive(false);
    }

    // Builds a player for a script that must parse. The dump callback keeps a pointer to this
    // Stage, so the Stage has to outlive the player and stay where it is.
    ScriptPlayer Player(const std::string& text) {
        ScriptParse parse = ParseScript(text, "test.script");
        EXPECT_TRUE(parse.Ok()) << parse.error;
        ScriptPlayer player(std::move(parse.commands), "test.script", engine, input);
        player.dump = [this](const std::string& file) {
            // Recorded before the result is decided, so a refused write to "unwritable" appears in
            // the list as well.
            dumps.emplace_back(file, engine.Time().realTime);
            return file != "unwritable"
                       ? Status{}
                       : Status::Failure(Status::Kind::IoError, "cannot write unwritable: full");
        };
        return player;
    }

    // As the host program does: one frame, then what the script has due.
    ScriptPlayer::State Frame(ScriptPlayer& player) {
        // The clock stands still before the first step, so the first frame is at time 0 and frame
        // n at (n - 1) / 60 seconds.
        if (engine.Time().frame > 0) {
            clock.Advance(1.0 / 60);
        }
        // The step comes before the script. Input queued by RunDue is therefore seen by the next
        // step, one frame later, and the input tests count on that delay.
        engine.Step();
        return player.RunDue();
    }

    // Bound to the engine of the base class, which is constructed before this member.
    Input input{engine};
    TapCounter* counter = nullptr;
    std::vector<std::pair<std::string, double>> dumps;  // file and the clock when written
};

TEST(ScriptPlayer, CommandsRunInFileOrderOnceTheClockHasReachedTheirTime) {
    Stage stage;
    ScriptPlayer player = stage.Player("0 dump a\n0.5 dump b\n0.5 dump c\n1 dump d\n");
    // The end time is the last command's time plus one second: 1 + 1 = 2.
    EXPECT_EQ(player.EndTime(), 2.0);
    // 120 frames reach 119/60, about 1.98 seconds: past the last command and just short of the end
    // time.
    for (int i = 0; i < 120; ++i) {
        ASSERT_EQ(stage.Frame(player), ScriptPlayer::State::Running);
    }
    // Guards the indexing in the loop below.
    ASSERT_EQ(stage.dumps.size(), 4u);
    EXPECT_EQ(player.Remaining(), 0u);
    const std::vector<std::pair<std::string, double>> expected = {
        {"a", 0.0}, {"b", 30 / 60.0}, {"c", 30 / 60.0}, {"d", 60 / 60.0}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].first);
        EXPECT_EQ(stage.dumps[i].first, expected[i].first);
        EXPECT_NEAR(stage.dumps[i].second, expected[i].second, 1e-9)
            << "the first frame at its time";
    }
}

TEST(ScriptPlayer, InputLandsInTheFrameAfterItsTime) {
    Stage stage;
    ScriptPlayer player = stage.Player("0.5 tap Canvas/Target\n");
    // The margin of 1e-9 allows for rounding in the summed sixtieths: thirty of them may land a
    // hair below 0.5, and the loop would then run one frame too many.
    while (stage.engine.Time().realTime < 0.5 - 1e-9) {
        stage.Frame(player);
        ASSERT_EQ(stage.counter->taps, 0);
    }
    EXPECT_EQ(player.Remaining(), 0u) << "run in the frame that reached 0.5 s";
    EXPECT_EQ(stage.counter->taps, 0);
    stage.Frame(player);
    // A single tap command yields press, release and tap together in one frame.
    EXPECT_EQ(stage.counter->taps, 1);
    EXPECT_EQ(stage.counter->presses, 1);
    EXPECT_EQ(stage.counter->releases, 1);
}

TEST(ScriptPlayer, EveryInputCommandReachesInput) {
    // A script and the check made on the input and the target after it has been delivered.
    struct Case {
        std::string script;
        std::function<void(const Input&, const TapCounter&)> check;
    };
    const std::vector<Case> cases = {
        {"0 press Canvas/Target",
         [](const Input&, const TapCounter& c) {
             EXPECT_EQ(c.presses, 1);
             EXPECT_EQ(c.releases, 0);
         }},
        {"0 release Canvas/Target",
         [](const Input&, const TapCounter& c) {
             // A release without an earlier press still reaches the target but does not count as a
             // tap.
             EXPECT_EQ(c.presses, 0);
             EXPECT_EQ(c.releases, 1);
             EXPECT_EQ(c.taps, 0);
         }},
        {"0 touch down 500 1000 3",
         [](const Input& in, const TapCounter& c) {
             // ASSERT returns from this lambda alone, which is enough to keep GetTouch(0) from
             // being read when there is no touch.
             ASSERT_EQ(in.TouchCount(), 1);
             EXPECT_EQ(in.GetTouch(0).finger, 3);
             EXPECT_EQ(in.GetTouch(0).position, glm::vec2(500, 1000));
             EXPECT_EQ(c.presses, 1) << "the touch landed on the target";
         }},
        {"0 touch down 500 1000\n0 touch move 520 1010\n0 touch up 520 1010",
         [](const Input&, const TapCounter& c) { EXPECT_EQ(c.taps, 1); }},
        {"0 touch down 500 1000\n0 touch up 500 1500",
         [](const Input&, const TapCounter& c) {
             // The release at y 1500 goes to the object that took the press, although the finger
             // has left its bounds of 950 to 1050.
             EXPECT_EQ(c.releases, 1);
             EXPECT_EQ(c.taps, 0) << "released off the target";
         }},
        {"0 touch down 10 10\n0 touch up 10 10",
         [](const Input&, const TapCounter& c) { EXPECT_EQ(c.presses, 0); }},
        {"0 key down volumeup",
         [](const Input& in, const TapCounter&) {
             EXPECT_TRUE(in.KeyPressed(Key::VolumeUp));
             EXPECT_TRUE(in.KeyHeld(Key::VolumeUp));
         }},
        {"0 key down space\n0 key up space",
         [](const Input& in, const TapCounter&) {
             // Down and up in the same frame still leave a visible release, while the key no
             // longer counts as held.
             EXPECT_TRUE(in.KeyReleased(Key::Space));
             EXPECT_FALSE(in.KeyHeld(Key::Space));
         }},
        {"0 wheel 2.5\n0 wheel -1",
         [](const Input& in, const TapCounter&) { EXPECT_FLOAT_EQ(in.WheelAxis(), 1.5f); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        Stage fresh;  // a new engine and target for each case
        ScriptPlayer player = fresh.Player(c.script);
        // The first frame runs the commands after its step; the second frame's step delivers them.
        // The check must follow directly, since pressed and released keys are read for that frame.
        fresh.Frame(player);
        fresh.Frame(player);
        c.check(fresh.input, *fresh.counter);
    }
}

TEST(ScriptPlayer, DeviceLinesMoveAndTurnTheSimulatedPhone) {
    Stage stage;
    ArSimulation ar;
    ar.sway = 0;
    ar.Install(stage.engine);
    // Moves are relative to the phone's heading. After the turn to 90 degrees, forward is +x and
    // right is -z, so the move "0 0 2" changes x by 2 and the move "1 0.5 0" changes z by -1 and y
    // by 0.5.
    ScriptPlayer player = stage.Player(
        "0 device turn 90 0\n"       // facing +x
        "0 device move 0 0 2\n"      // two metres along it, at once
        "0 device move 1 0.5 0 1\n"  // a metre to its right (-z) and up, over a second
        "0 device turn 0 20 0.5\n"
        "2 dump moved\n"
        "2.5 device reset\n");
    // The first frame starts all four lines due at 0. The second, 1/60 second later, shows the
    // timed move under way: at an even pace z would be about -0.017, inside the range checked
    // below.
    stage.Frame(player);
    stage.Frame(player);
    EXPECT_NEAR(ar.RestingPosition().x, 2, 1e-4f);
    EXPECT_LT(ar.RestingPosition().z, 0) << "begun";
    EXPECT_GT(ar.RestingPosition().z, -0.1f) << "not yet all of it";
    // The dump at 2 seconds serves as a marker: by then the one-second move and the half-second
    // turn have both finished.
    while (stage.dumps.empty()) {
        ASSERT_EQ(stage.Frame(player), ScriptPlayer::State::Running);
    }
    EXPECT_NEAR(ar.RestingPosition().x, 2, 1e-4f);
    EXPECT_NEAR(ar.RestingPosition().y, 1.9f, 1e-4f);
    EXPECT_NEAR(ar.RestingPosition().z, -1, 1e-4f);
    EXPECT_NEAR(ar.RestingYaw(), 90, 1e-4f);
    // A positive DPITCH raises the view, so the 20 degrees are taken off the downward pitch and
    // leave 10.
    EXPECT_NEAR(ar.RestingPitchDown(), 10, 1e-3f);
    while (player.Remaining() > 0) {
        ASSERT_EQ(stage.Frame(player), ScriptPlayer::State::Running);
    }
    // Compared exactly, because the reset restores the starting constants rather than undoing the
    // moves. It takes effect inside RunDue, with no further step needed.
    EXPECT_EQ(ar.RestingPosition(), ArSimulation::kStartPosition);
    EXPECT_EQ(ar.RestingYaw(), 0);
    EXPECT_EQ(ar.RestingPitchDown(), ArSimulation::kStartPitchDown);
}

TEST(ScriptPlayer, DeviceLinesWithoutASimulatedPhoneOnlyWarn) {
    Stage stage;
    ScriptPlayer player = stage.Player("0 device turn 10 0\n0 dump after\n");
    EXPECT_EQ(stage.Frame(player), ScriptPlayer::State::Running);
    EXPECT_TRUE(Log::Contains("test.script:1: device turn 10 0 skipped: no simulated device"));
    // The dump on the next line still ran in the same frame, so the skipped command did not hold
    // up the script.
    EXPECT_EQ(stage.dumps.size(), 1u);
}

TEST(ScriptPlayer, AMissingPathOrAnUnwritableFileStopsTheScript) {
    // A script that must stop at its second command, and the full error text expected.
    struct Case {
        std::string script;
        std::string error;
    };
    // Paths are matched from the root and as written: "Target" without its parent is not found,
    // and a trailing slash is not ignored.
    const std::vector<Case> cases = {
        {"0 dump a\n0.5 tap Canvas/Nowhere\n0.5 dump b",
         "test.script:2: no object at the path \"Canvas/Nowhere\""},
        {"0 dump a\n0.5 press Target\n0.5 dump b",
         "test.script:2: no object at the path \"Target\""},
        {"0 dump a\n0.5 release Canvas/Target/\n0.5 dump b",
         "test.script:2: no object at the path \"Canvas/Target/\""},
        {"0 dump a\n0.5 dump unwritable\n0.5 dump b",
         "test.script:2: cannot write unwritable: full"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        Stage fresh;
        ScriptPlayer player = fresh.Player(c.script);
        ScriptPlayer::State state = ScriptPlayer::State::Running;
        // The failing command is due in the 31st frame. The cap of 60 ends the loop if the script
        // does not fail.
        for (int i = 0; i < 60 && state == ScriptPlayer::State::Running; ++i) {
            state = fresh.Frame(player);
        }
        EXPECT_EQ(state, ScriptPlayer::State::Failed);
        EXPECT_EQ(player.Error(), c.error);
        // The failed command counts as used up, which leaves "dump b" alone.
        EXPECT_EQ(player.Remaining(), 1u);
        // The callback notes "unwritable" before refusing it. In the other cases the last entry is
        // "a", which shows that "dump b" was not run.
        EXPECT_EQ(fresh.dumps.back().first,
                  c.script.find("unwritable") != std::string::npos ? "unwritable" : "a");
        // Another call neither retries the failed command nor goes on to the next one.
        EXPECT_EQ(player.RunDue(), ScriptPlayer::State::Failed) << "and stays stopped";
    }
}

TEST(ScriptPlayer, AnInactiveTargetOrAMissingRendererOnlyWarns) {
    Stage stage;
    ScriptPlayer player =
        stage.Player("0 tap Canvas/Hidden\n0 screenshot list.png\n0 dump after\n");
    // All three commands are due at time 0. This player has no screenshot callback, so that line
    // is skipped with a warning and the dump after it still runs.
    EXPECT_EQ(stage.Frame(player), ScriptPlayer::State::Running);
    EXPECT_TRUE(
        Log::Contains("test.script:1: Canvas/Hidden is inactive: nothing receives the tap"));
    EXPECT_TRUE(
        Log::Contains("test.script:2: screenshot list.png skipped: no renderer is available"));
    EXPECT_TRUE(Log::Contains("script test.script:3: dump after"));
    ASSERT_EQ(stage.dumps.size(), 1u);

    std::vector<std::string> shots;
    ScriptPlayer withRenderer = stage.Player("0 screenshot a.png\n0 screenshot b.png\n0 dump c");
    withRenderer.screenshot = [&](const std::string& file) {
        shots.push_back(file);
        return file != "b.png" ? Status{}
                               : Status::Failure(Status::Kind::IoError, "cannot write b.png: full");
    };
    // Called without a new frame: the clock already stands at 0, so the commands are due at once.
    // Unlike a missing renderer, a screenshot that fails to be written stops the script before
    // "dump c".
    EXPECT_EQ(withRenderer.RunDue(), ScriptPlayer::State::Failed);
    EXPECT_THAT(shots, ElementsAre("a.png", "b.png"));
    EXPECT_EQ(withRenderer.Error(), "test.script:2: cannot write b.png: full");
}

TEST(ScriptPlayer, QuitEndsTheScriptWhereItStands) {
    Stage stage;
    ScriptPlayer player = stage.Player("0 dump a\n1 quit\n1 dump b\n3 dump c");
    // The quit sets the end at its own time, with no extra second and without regard to the later
    // dump at 3.
    EXPECT_EQ(player.EndTime(), 1.0);
    ScriptPlayer::State state = ScriptPlayer::State::Running;
    // The limit of 600 frames, about ten seconds of the test clock, ends the loop if the quit is
    // missed.
    while (state == ScriptPlayer::State::Running && stage.engine.Time().frame < 600) {
        state = stage.Frame(player);
    }
    EXPECT_EQ(state, ScriptPlayer::State::Quit);
    EXPECT_NEAR(stage.engine.Time().realTime, 1.0, 1e-9);
    ASSERT_EQ(stage.dumps.size(), 1u);
    // The quit itself is used up. "dump b", due at the same time but written after it, stays unrun
    // together with "dump c".
    EXPECT_EQ(player.Remaining(), 2u);

    // With no commands the end time is 0 + 1 second, and a comment alone gives the same; a last
    // command at 2.5 gives 3.5.
    EXPECT_EQ(stage.Player("").EndTime(), 1.0);
    EXPECT_EQ(stage.Player("# only a comment\n").EndTime(), 1.0);
    EXPECT_EQ(stage.Player("2.5 dump a").EndTime(), 3.5);
}

}  // namespace
