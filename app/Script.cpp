/*
 * Turns a text script of timed commands into a checked list and plays that list against a running
 * engine. LoadScript reads the file and hands it to ParseScript, which takes the time off each
 * line and lets LineParser fill in one ScriptCommand; the first bad line rejects the whole script.
 * CheckScriptFitsScreen then tests touches against a screen size, which parsing does not know.
 * ScriptPlayer::RunDue, called repeatedly as time advances, runs the commands that have come due,
 * in order, until one quits or fails. Parser methods return the reason for a failure, and an empty
 * string means success.
 */
#include "app/Script.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>

#include "app/OutputFolder.h"
#include "platform/devices/desktop/ArSimulation.h"
#include "platform/engine/Log.h"

using platform::Status;

namespace {

// Frame times are sums of floating-point steps; a command at 1 s must run in the frame at
// 0.99999999... s.
constexpr double kTimeTolerance = 1e-6;

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// Returns a view into the same characters, so the caller's text must outlive it. Blanks inside
// stay, which lets object paths and file names contain spaces.
std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && IsBlank(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

// Splits off the next blank-separated word; `rest` keeps what follows it, blanks included.
std::string_view NextWord(std::string_view& rest) {
    // From " tap Menu/Start" this returns "tap" and leaves " Menu/Start" in `rest`. At the end of
    // the line it returns an empty word, which callers take as a missing argument.
    while (!rest.empty() && IsBlank(rest.front())) {
        rest.remove_prefix(1);
    }
    std::size_t end = 0;
    while (end < rest.size() && !IsBlank(rest[end])) {
        ++end;
    }
    std::string_view word = rest.substr(0, end);
    rest.remove_prefix(end);
    return word;
}

// A word quoted for a message, cut short so that a huge token does not make a huge message.
std::string Quoted(std::string_view word) {
    constexpr std::size_t kShown = 40;
    std::string out = "\"";
    out += word.substr(0, kShown);
    if (word.size() > kShown) {
        out += "...";
    }
    out += '"';
    return out;
}

// For messages and logs only: %g keeps six significant digits, so 1234567 becomes "1.23457e+06".
// The longest results, such as "-1.79769e+308", fit well within the buffer.
std::string FormatNumber(double value) {
    std::array<char, 32> buf{};
    std::snprintf(buf.data(), buf.size(), "%g", value);
    return buf.data();
}

// Accepts a word only if all of it is a number in range for T: "1.5x", "+1" and an int given as
// "2.0" are refused. from_chars ignores the locale, so the decimal sign is a point on every
// machine.
template <class T>
std::optional<T> ParseNumber(std::string_view word) {
    T value{};
    const char* first = word.data();
    const char* last = word.data() + word.size();
    auto [end, ec] = std::from_chars(first, last, value);
    if (word.empty() || ec != std::errc() || end != last) {
        return std::nullopt;
    }
    if constexpr (std::is_floating_point_v<T>) {
        // from_chars reads "inf" and "nan" as valid numbers. They are refused here because NaN
        // would pass the range checks of the callers, whose comparisons with it are all false.
        if (!std::isfinite(value)) {
            return std::nullopt;
        }
    }
    return value;
}

// One row for each first word of a command. The row order is also the order in which the "unknown
// command" message lists the names.
struct CommandName {
    std::string_view name;
    ScriptAction action;
};

// "touch", "key" and "device" take their kind (down, move, up, turn, reset) from the word that
// follows.
constexpr std::array<CommandName, 11> kCommands{{
    {"tap", ScriptAction::Tap},
    {"press", ScriptAction::Press},
    {"release", ScriptAction::Release},
    {"touch", ScriptAction::TouchDown},
    {"key", ScriptAction::KeyDown},
    {"wheel", ScriptAction::Wheel},
    {"message", ScriptAction::Message},
    {"dump", ScriptAction::Dump},
    {"screenshot", ScriptAction::Screenshot},
    {"device", ScriptAction::DeviceMove},
    {"quit", ScriptAction::Quit},
}};

using FingerTable = std::array<bool, kMaxScriptFingers>;

// Parses one command line (time already taken off) into `command`; returns the reason it is bad.
class LineParser {
public:
    // Keeps references to the command and the finger table, so both must outlive the parser. The
    // table is shared by all lines of a script, which is how a "touch up" can be checked against
    // an earlier "touch down".
    LineParser(std::string_view theRest, ScriptCommand& theCommand, FingerTable& theFingersDown)
        : rest(theRest), command(theCommand), fingersDown(theFingersDown) {}

    std::string Parse() {
        const std::string_view name = NextWord(rest);
        if (name.empty()) {
            return "a command must follow the time";
        }
        const CommandName* found = nullptr;
        for (auto& c : kCommands) {
            if (c.name == name) {
                found = &c;
                break;
            }
        }
        if (!found) {
            std::string known;
            for (auto& c : kCommands) {
                known += (known.empty() ? "" : ", ") + std::string(c.name);
            }
            return "unknown command " + Quoted(name) + " (the commands: " + known + ")";
        }
        // A first value only: for touch, key and device, the method called below replaces it once
        // it has read the second word.
        command.action = found->action;
        switch (found->action) {
            case ScriptAction::Tap:
            case ScriptAction::Press:
            case ScriptAction::Release:
                return RestOfLine(name, "an object path", command.path);
            case ScriptAction::Dump:
            case ScriptAction::Screenshot:
                if (auto bad = RestOfLine(name, "a file name", command.file); !bad.empty()) {
                    return bad;
                }
                // The file name is checked while parsing, so a bad one stops the script before
                // anything has run, not at the moment of writing.
                return StaysInside(name, command.file);
            case ScriptAction::TouchDown:
                return ParseTouch();
            case ScriptAction::KeyDown:
                return ParseKey();
            case ScriptAction::Wheel:
                return ParseWheel();
            case ScriptAction::Message:
                return ParseMessage();
            case ScriptAction::DeviceMove:
                return ParseDevice();
            case ScriptAction::Quit:
                return NothingMore(name);
            default:
                return "unknown command " + Quoted(name);
        }
    }

private:
    // Takes everything left as one value, blanks inside included: "tap Main Menu/Start" needs no
    // quotes. For the same reason a "#" later in such a line is part of the value and starts no
    // comment.
    std::string RestOfLine(std::string_view name, const char* what, std::string& out) {
        const std::string_view value = TrimBlanks(rest);
        if (value.empty()) {
            return std::string(name) + " needs " + what;
        }
        out.assign(value);
        return {};
    }

    // A screenshot or dump names a file inside the run's output folder: relative, no step up.
    static std::string StaysInside(std::string_view name, const std::string& file) {
        if (!OutputFolder::StaysInside(file)) {
            return std::string(name) + " " + Quoted(file) +
                   (name == "screenshot"
                        ? " must name a file inside the screenshots folder"
                        : " must name a file inside the output folder (the screenshots "
                          "folder, else the current one)");
        }
        return {};
    }

    // Guards the commands with a fixed number of words, so that a surplus one is reported and not
    // silently dropped.
    std::string NothingMore(std::string_view after) {
        const std::string_view extra = TrimBlanks(rest);
        if (!extra.empty()) {
            return "unexpected " + Quoted(extra) + " after " + std::string(after);
        }
        return {};
    }

    std::string ParseTouch() {
        const std::string_view phase = NextWord(rest);
        if (phase == "down") {
            command.action = ScriptAction::TouchDown;
        } else if (phase == "move") {
            command.action = ScriptAction::TouchMove;
        } else if (phase == "up") {
            command.action = ScriptAction::TouchUp;
        } else {
            return phase.empty() ? "touch needs down, move or up"
                                 : "touch needs down, move or up, not " + Quoted(phase);
        }
        const std::string name = "touch " + std::string(phase);
        const std::string_view xWord = NextWord(rest);
        const std::string_view yWord = NextWord(rest);
        // Testing Y is enough: when X is missing, Y is empty too.
        if (yWord.empty()) {
            return name + " needs X and Y";
        }
        const auto x = ParseNumber<float>(xWord);
        const auto y = ParseNumber<float>(yWord);
        if (!x || !y) {
            // Quotes the first of the two that failed: for "touch down 10 abc" X is good, so the
            // message shows "abc".
            return "X and Y must be numbers, not " + Quoted(x ? yWord : xWord);
        }
        if (*x < 0 || *y < 0) {
            return "X and Y are screen pixels from the bottom left, not negative";
        }
        command.x = *x;
        command.y = *y;
        // FINGER is optional; without it the command keeps the initial value of its `finger`
        // field. The range check also keeps the index into fingersDown valid.
        if (const std::string_view fingerWord = NextWord(rest); !fingerWord.empty()) {
            const auto finger = ParseNumber<int>(fingerWord);
            if (!finger || *finger < 0 || *finger >= kMaxScriptFingers) {
                return "FINGER must be 0 to " + std::to_string(kMaxScriptFingers - 1) + ", not " +
                       Quoted(fingerWord);
            }
            command.finger = *finger;
        }
        if (auto bad = NothingMore(name); !bad.empty()) {
            return bad;
        }
        // A real screen never reports these; in a script they are a mistake in the sequence.
        bool& down = fingersDown[static_cast<std::size_t>(command.finger)];
        const std::string finger = "finger " + std::to_string(command.finger);
        if (command.action == ScriptAction::TouchDown) {
            if (down) {
                return finger + " is already down";
            }
            down = true;
        } else {
            if (!down) {
                return finger + " is not down";
            }
            // Reached for move and up. A move leaves the finger down and an up lifts it, so "down,
            // move, up, down" is a valid sequence for one finger and "down, up, move" is not.
            down = command.action != ScriptAction::TouchUp;
        }
        return {};
    }

    // Unlike touches, keys are not tracked between lines: a second "key down" for the same key is
    // accepted.
    std::string ParseKey() {
        const std::string_view phase = NextWord(rest);
        if (phase == "down") {
            command.action = ScriptAction::KeyDown;
        } else if (phase == "up") {
            command.action = ScriptAction::KeyUp;
        } else {
            return phase.empty() ? "key needs down or up"
                                 : "key needs down or up, not " + Quoted(phase);
        }
        const std::string_view name = NextWord(rest);
        if (name.empty()) {
            return "key " + std::string(phase) + " needs a key name";
        }
        command.key = KeyFromName(name);
        if (command.key == Key::Unknown) {
            return "unknown key " + Quoted(name) +
                   " (escape, back, volumeup, volumedown, space, return, shift, control)";
        }
        return NothingMore(name);
    }

    std::string ParseWheel() {
        const std::string_view word = NextWord(rest);
        if (word.empty()) {
            return "wheel needs DELTA";
        }
        const auto delta = ParseNumber<float>(word);
        if (!delta) {
            return "DELTA must be a number, not " + Quoted(word);
        }
        command.delta = *delta;
        return NothingMore(word);
    }

    // Reads "move DX DY DZ [SECONDS]", "turn DYAW DPITCH [SECONDS]" or "reset". The count of
    // required numbers decides what a further word means: in "device turn 90 0 2" the 2 is the
    // duration, while in "device move 0 0 2" it is DZ.
    std::string ParseDevice() {
        const std::string_view kind = NextWord(rest);
        if (kind == "reset") {
            command.action = ScriptAction::DeviceReset;
            return NothingMore("device reset");
        }
        const bool move = kind == "move";
        if (!move && kind != "turn") {
            return kind.empty() ? "device needs move, turn or reset"
                                : "device needs move, turn or reset, not " + Quoted(kind);
        }
        command.action = move ? ScriptAction::DeviceMove : ScriptAction::DeviceTurn;
        const std::string name = "device " + std::string(kind);
        const char* what = move ? "DX DY DZ" : "DYAW DPITCH";
        const std::size_t count = move ? 3 : 2;
        std::array<float, 3> values{};
        for (std::size_t i = 0; i < count; ++i) {
            const std::string_view word = NextWord(rest);
            if (word.empty()) {
                return name + " needs " + what;
            }
            const auto value = ParseNumber<float>(word);
            if (!value) {
                return std::string(what) + " must be numbers, not " + Quoted(word);
            }
            values[i] = *value;
        }
        if (move) {
            command.move = {values[0], values[1], values[2]};
        } else {
            command.yaw = values[0];
            command.pitch = values[1];
        }
        if (const std::string_view word = NextWord(rest); !word.empty()) {
            const auto seconds = ParseNumber<double>(word);
            if (!seconds || *seconds < 0 || *seconds > kMaxScriptSeconds) {
                return "SECONDS must be 0 to " + FormatNumber(kMaxScriptSeconds) + ", not " +
                       Quoted(word);
            }
            command.seconds = *seconds;
        }
        return NothingMore(name);
    }

    std::string ParseMessage() {
        const std::string_view target = NextWord(rest);
        // Splits at the last dot, so an object name may hold dots itself: "Panel.Left.Open" gives
        // the object "Panel.Left" and the operation "Open". A dot at either end would leave one
        // half empty and is refused.
        const auto dot = target.rfind('.');
        if (target.empty() || dot == std::string_view::npos || dot == 0 ||
            dot + 1 == target.size()) {
            return target.empty() ? "message needs OBJECT.OPERATION"
                                  : "message needs OBJECT.OPERATION, not " + Quoted(target);
        }
        command.object.assign(target.substr(0, dot));
        command.operation.assign(target.substr(dot + 1));
        // Blanks before the text are only separators and go; blanks inside it and at its end
        // belong to the message and stay. The text may be empty.
        while (!rest.empty() && IsBlank(rest.front())) {
            rest.remove_prefix(1);
        }
        command.text.assign(rest);
        return {};
    }

    std::string_view rest;
    ScriptCommand& command;
    FingerTable& fingersDown;
};

}  // namespace

// Writes a command back in the script's own syntax, for the log and for warnings. The finger
// number is shown even where the line left it out; a duration is shown only when it is above zero.
std::string DescribeScriptCommand(const ScriptCommand& c) {
    auto point = [&] {
        return FormatNumber(c.x) + " " + FormatNumber(c.y) + " " + std::to_string(c.finger);
    };
    switch (c.action) {
        case ScriptAction::Tap:
            return "tap " + c.path;
        case ScriptAction::Press:
            return "press " + c.path;
        case ScriptAction::Release:
            return "release " + c.path;
        case ScriptAction::TouchDown:
            return "touch down " + point();
        case ScriptAction::TouchMove:
            return "touch move " + point();
        case ScriptAction::TouchUp:
            return "touch up " + point();
        case ScriptAction::KeyDown:
        case ScriptAction::KeyUp: {
            static constexpr std::array<const char*, 8> kNames{
                "escape", "volumeup", "volumedown", "space", "return", "shift", "control", "?"};
            return std::string(c.action == ScriptAction::KeyDown ? "key down " : "key up ") +
                   kNames.at(static_cast<std::size_t>(c.key));
        }
        case ScriptAction::Wheel:
            return "wheel " + FormatNumber(c.delta);
        case ScriptAction::Message:
            return "message " + c.object + "." + c.operation + (c.text.empty() ? "" : " ") + c.text;
        case ScriptAction::Dump:
            return "dump " + c.file;
        case ScriptAction::Screenshot:
            return "screenshot " + c.file;
        case ScriptAction::DeviceMove:
        case ScriptAction::DeviceTurn: {
            std::string out =
                c.action == ScriptAction::DeviceMove
                    ? "device move " + FormatNumber(c.move.x) + " " + FormatNumber(c.move.y) + " " +
                          FormatNumber(c.move.z)
                    : "device turn " + FormatNumber(c.yaw) + " " + FormatNumber(c.pitch);
            if (c.seconds > 0) {
                out += " " + FormatNumber(c.seconds);
            }
            return out;
        }
        case ScriptAction::DeviceReset:
            return "device reset";
        case ScriptAction::Quit:
            return "quit";
    }
    return "?";
}

// On success `error` stays empty and the commands are in time order, which ScriptPlayer relies on.
// A script with only blank lines and comments succeeds with no commands.
ScriptParse ParseScript(std::string_view text, std::string_view sourceName) {
    ScriptParse result;
    const std::string source(sourceName);
    if (text.size() > kMaxScriptBytes) {
        result.error =
            source + ": the script is larger than " + std::to_string(kMaxScriptBytes) + " bytes";
        return result;
    }
    if (text.starts_with("\xEF\xBB\xBF")) {
        text.remove_prefix(3);  // a byte-order mark some editors write
    }
    auto fail = [&](int line, const std::string& reason) {
        // Drops what was parsed so far, so that a caller who overlooks the error cannot play half
        // a script.
        result.commands.clear();
        result.error = source + ":" + std::to_string(line) + ": " + reason;
        return result;
    };

    FingerTable fingersDown{};
    double lastTime = 0;
    int lineNumber = 0;
    while (!text.empty()) {
        ++lineNumber;
        const auto newline = text.find('\n');
        std::string_view line = text.substr(0, newline);
        // The last line may lack a newline; find then gives npos, which substr accepts but
        // remove_prefix does not, hence the separate case.
        text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        // The char must be unsigned: where plain char is signed, the bytes of UTF-8 names would be
        // negative and look like control characters.
        for (unsigned char c : line) {
            if (c < 0x20 && c != '\t') {
                return fail(lineNumber, "a control character in the line (not a text file?)");
            }
        }
        std::string_view rest = line;
        const std::string_view timeWord = NextWord(rest);
        // Skipped lines have already been counted, so reported numbers match what an editor shows.
        if (timeWord.empty() || timeWord.front() == '#') {
            continue;
        }
        const auto time = ParseNumber<double>(timeWord);
        if (!time) {
            return fail(lineNumber,
                        "a line starts with its time in seconds, not " + Quoted(timeWord));
        }
        if (*time < 0 || *time > kMaxScriptSeconds) {
            return fail(lineNumber, "the time must be 0 to " + FormatNumber(kMaxScriptSeconds) +
                                        " seconds, not " + std::string(timeWord));
        }
        // Equal times are allowed; such commands run in the order of the file. Going back is an
        // error, because the player walks the list once and never sorts it.
        if (*time < lastTime) {
            return fail(lineNumber, "the time " + std::string(timeWord) +
                                        " is before the previous command's " +
                                        FormatNumber(lastTime));
        }
        // Tested before the new command is added, so exactly kMaxScriptCommands are accepted and
        // the next one fails. Blank lines and comments do not count.
        if (result.commands.size() >= kMaxScriptCommands) {
            return fail(lineNumber,
                        "more than " + std::to_string(kMaxScriptCommands) + " commands");
        }
        ScriptCommand command;
        command.time = *time;
        command.line = lineNumber;
        if (auto reason = LineParser(rest, command, fingersDown).Parse(); !reason.empty()) {
            return fail(lineNumber, reason);
        }
        lastTime = *time;
        result.commands.push_back(std::move(command));
    }
    return result;
}

// Reports read failures in the same `error` field as parse failures, so callers have one place to
// look.
ScriptParse LoadScript(const std::string& path) {
    ScriptParse result;
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        result.error = path + ": cannot read the script";
        return result;
    }
    // Read in pieces (the script may be a pipe) and stop one byte past the limit: that is
    // enough for the parser to refuse it.
    std::string text;
    std::array<char, 65536> chunk{};
    while (text.size() <= kMaxScriptBytes && file) {
        file.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        // The last read usually comes up short and sets the fail bit as well as end of file.
        // gcount still tells how much arrived, so the bytes are appended before the loop tests the
        // stream again.
        text.append(chunk.data(), static_cast<std::size_t>(file.gcount()));
    }
    // Only bad() means a real read error here; fail() is also set by an ordinary end of file.
    if (file.bad()) {
        result.error = path + ": cannot read the script";
        return result;
    }
    return ParseScript(text, path);
}

// Returns the first touch beyond the right or top edge, or an empty string when all fit. The edge
// itself passes: on a screen 1920 wide, x = 1920 is accepted and 1921 is not. Negative positions
// were already refused by the parser.
std::string CheckScriptFitsScreen(const std::vector<ScriptCommand>& commands,
                                  std::string_view sourceName, int width, int height) {
    for (auto& c : commands) {
        const bool touch = c.action == ScriptAction::TouchDown ||
                           c.action == ScriptAction::TouchMove || c.action == ScriptAction::TouchUp;
        if (touch && (c.x > static_cast<float>(width) || c.y > static_cast<float>(height))) {
            return std::string(sourceName) + ":" + std::to_string(c.line) + ": the touch at " +
                   FormatNumber(c.x) + " " + FormatNumber(c.y) + " is off the " +
                   std::to_string(width) + "x" + std::to_string(height) + " screen";
        }
    }
    return {};
}

ScriptPlayer::ScriptPlayer(std::vector<ScriptCommand> theCommands, std::string sourceName,
                           Engine& theEngine, Input& theInput)
    : commands(std::move(theCommands)),
      source(std::move(sourceName)),
      engine(theEngine),
      input(theInput) {}

// The time of the first quit, or else one second after the last command: a script whose last
// command is at 5 s ends at 6, and an empty one at 1.
double ScriptPlayer::EndTime() const {
    for (auto& c : commands) {
        if (c.action == ScriptAction::Quit) {
            return c.time;
        }
    }
    return (commands.empty() ? 0.0 : commands.back().time) + 1.0;
}

// Runs everything due by the current real time, so a slow frame catches up: at 1.2 s, commands for
// 1.0 and 1.1 both run in this one call. Once the state is no longer Running, further calls do
// nothing but return it.
ScriptPlayer::State ScriptPlayer::RunDue() {
    const double now = engine.Time().realTime;
    while (state == State::Running && next < commands.size() &&
           commands[next].time <= now + kTimeTolerance) {
        // `next` moves on before the command runs, so a command that fails is not tried again.
        const ScriptCommand& command = commands[next++];
        Log::Info("script " + Where(command) + DescribeScriptCommand(command));
        if (!Run(command) && state == State::Running) {
            state = State::Failed;
        }
    }
    return state;
}

// Has the same "source:line: " form as the parser's errors, so messages from before and during a
// run point to the script in the same way.
std::string ScriptPlayer::Where(const ScriptCommand& command) const {
    return source + ":" + std::to_string(command.line) + ": ";
}

// For problems that do not stop the script. The text goes to stderr as well as to the log, so it
// can be seen without opening the log.
void ScriptPlayer::Warn(const std::string& text) const {
    Log::Warning(text);
    std::cerr << text << "\n";
}

// Carries out one command. False means the script must stop, and `error` has then been set with
// the place and the reason; a command that is merely skipped gives a warning and returns true.
bool ScriptPlayer::Run(const ScriptCommand& c) {
    switch (c.action) {
        case ScriptAction::Tap:
        case ScriptAction::Press:
        case ScriptAction::Release: {
            SceneObject* object = engine.FindPath(c.path);
            if (!object) {
                error = Where(c) + "no object at the path \"" + c.path + "\"";
                return false;
            }
            // An inactive object is only a warning, and the input call is still made. A path that
            // leads to no object, by contrast, ends the script above.
            if (!object->ActiveInHierarchy()) {
                const char* what = c.action == ScriptAction::Tap     ? "tap"
                                   : c.action == ScriptAction::Press ? "press"
                                                                     : "release";
                Warn(Where(c) + c.path + " is inactive: nothing receives the " + what);
            }
            if (c.action == ScriptAction::Tap) {
                input.Tap(*object);
            } else if (c.action == ScriptAction::Press) {
                input.Press(*object);
            } else {
                input.Release(*object);
            }
            return true;
        }
        case ScriptAction::TouchDown:
            input.TouchDown(c.finger, c.x, c.y);
            return true;
        case ScriptAction::TouchMove:
            input.TouchMove(c.finger, c.x, c.y);
            return true;
        case ScriptAction::TouchUp:
            input.TouchUp(c.finger, c.x, c.y);
            return true;
        case ScriptAction::KeyDown:
            input.KeyDown(c.key);
            return true;
        case ScriptAction::KeyUp:
            input.KeyUp(c.key);
            return true;
        case ScriptAction::Wheel:
            input.Wheel(c.delta);
            return true;
        case ScriptAction::Message:
            // A message nobody answers is logged by the engine, as for the host's own messages.
            engine.SendMessage(c.object, c.operation, c.text);
            return true;
        case ScriptAction::Dump:
            // `dump` may be unset; the command then counts as done.
            if (dump) {
                if (const Status written = dump(c.file); !written) {
                    error = Where(c) + written.message;
                    return false;
                }
            }
            return true;
        case ScriptAction::Screenshot:
            if (!screenshot) {
                Warn(Where(c) + "screenshot " + c.file + " skipped: no renderer is available");
                return true;
            }
            if (const Status written = screenshot(c.file); !written) {
                error = Where(c) + written.message;
                return false;
            }
            return true;
        case ScriptAction::DeviceMove:
        case ScriptAction::DeviceTurn:
        case ScriptAction::DeviceReset: {
            ArSimulation* ar = ArSimulation::Of(engine);
            // Without a simulated device the command is skipped with a warning, so the same script
            // can still run to its end.
            if (!ar) {
                Warn(Where(c) + DescribeScriptCommand(c) + " skipped: no simulated device");
                return true;
            }
            if (c.action == ScriptAction::DeviceMove) {
                ar->MoveDevice(c.move, c.seconds);
            } else if (c.action == ScriptAction::DeviceTurn) {
                ar->TurnDevice(c.yaw, c.pitch, c.seconds);
            } else {
                ar->ResetDevicePose();
            }
            return true;
        }
        case ScriptAction::Quit:
            // Returns true, as quitting is no failure. The changed state ends the loop in RunDue,
            // so later commands do not run even if they are due at the same time.
            state = State::Quit;
            return true;
    }
    return true;
}
