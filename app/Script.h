// Scripted input for the host program: a text file of timed commands that taps, touches, types
// and messages the running system the way a tester would, and dumps what it shows.
//
//   # seconds  command  arguments
//   0.5 tap Canvas/StartWithoutHost
//   2   touch down 540 660
//   2.1 touch up 540 660 0
//   3   key down escape
//   3   message SceneNavigator.SetCompId 42
//   3.5 device move 1 0 0.5 2
//   3.5 device turn -20 10
//   4   dump after-back.json
//   5   quit
//
// One command per line. Blank lines and lines whose first non-blank character is '#' are
// skipped. Times are seconds of the run's clock and never decrease. The last argument of tap,
// press, release, dump and screenshot runs to the end of the line (paths and file names may hold
// spaces); a message's text is the rest of the line after the blanks that follow
// OBJECT.OPERATION, kept as written (it may be empty). A screenshot or dump names a file inside
// the run's output folder (the screenshots folder, or the current one without it): an absolute
// path or one that steps up with ".." is a bad line. A tap
// touches the object's visible centre through the hit test, so whatever covers it receives it.
// A device line moves the simulated phone: `device move DX DY DZ [SECONDS]` in metres (right,
// up, forward along its heading on the floor), `device turn DYAW DPITCH [SECONDS]` in degrees
// (right, up) from the pose it has, both at once without SECONDS; `device reset` puts it back
// where it started.
//
//   auto parsed = ParseScript(text, "run.script");
//   if (!parsed.Ok()) std::cerr << parsed.error << "\n";   // "run.script:3: unknown command ..."
#pragma once

#include <cstddef>
#include <functional>
#include <glm/glm.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Status.h"
#include "platform/input/Input.h"

enum class ScriptAction {
    Tap,
    Press,
    Release,
    TouchDown,
    TouchMove,
    TouchUp,
    KeyDown,
    KeyUp,
    Wheel,
    Message,
    Dump,
    Screenshot,
    DeviceMove,
    DeviceTurn,
    DeviceReset,
    Quit,
};

struct ScriptCommand {
    double time = 0;  // seconds of the run's clock
    int line = 0;     // in the script, from 1
    ScriptAction action = ScriptAction::Quit;
    std::string path;       // tap, press, release: the object's path as the dump writes it
    std::string file;       // dump, screenshot
    std::string object;     // message
    std::string operation;  // message
    std::string text;       // message
    float x = 0, y = 0;     // touch: screen pixels, origin bottom left
    int finger = 0;         // touch
    Key key = Key::Unknown;
    float delta = 0;       // wheel
    glm::vec3 move{0.0f};  // device move: metres to the right, up and forward
    float yaw = 0;         // device turn: degrees to the right
    float pitch = 0;       // device turn: degrees up
    double seconds = 0;    // device move and turn: how long the motion takes; 0 at once
};

// The command as a script line would write it, without the time ("tap Canvas/Start").
std::string DescribeScriptCommand(const ScriptCommand& command);

// Bounds that keep a mistaken or hostile file from costing unbounded memory.
inline constexpr std::size_t kMaxScriptBytes = 4u << 20;
inline constexpr std::size_t kMaxScriptCommands = 100000;
inline constexpr double kMaxScriptSeconds = 1e6;
inline constexpr int kMaxScriptFingers = 10;

struct ScriptParse {
    std::vector<ScriptCommand> commands;
    std::string error;  // "SOURCE:LINE: reason" (or "SOURCE: reason"); empty when good
    bool Ok() const { return error.empty(); }
};

// Parses a whole script; stops at the first bad line. Never throws.
ScriptParse ParseScript(std::string_view text, std::string_view sourceName);

// Reads and parses the file at `path`; the source name in messages is the path.
ScriptParse LoadScript(const std::string& path);

// The first touch off a `width` x `height` screen, as "SOURCE:LINE: reason"; empty if none.
std::string CheckScriptFitsScreen(const std::vector<ScriptCommand>& commands,
                                  std::string_view sourceName, int width, int height);

// Plays parsed commands into the running system. The host program calls RunDue between frames:
// every command whose time the clock (the time of the frame just stepped) has reached runs then,
// in file order, so the input it queues is taken at the start of the next frame. Device lines
// move the engine's AR simulation; where none is installed they are skipped with a warning.
class ScriptPlayer {
public:
    enum class State { Running, Quit, Failed };

    ScriptPlayer(std::vector<ScriptCommand> commands, std::string sourceName, Engine& engine,
                 Input& input);

    // What the host program does for `dump` and `screenshot`; each fails with the reason when
    // the file could not be written. Without a screenshot writer the command is skipped with a
    // warning.
    std::function<platform::Status(const std::string& file)> dump;
    std::function<platform::Status(const std::string& file)> screenshot;

    State RunDue();
    State GetState() const { return state; }
    // Why the script failed, "SOURCE:LINE: reason".
    const std::string& Error() const { return error; }
    std::size_t Remaining() const { return commands.size() - next; }
    // Where a run with no other limit ends: at the script's quit, else 1 second after its last
    // command (1 second for a script without commands).
    double EndTime() const;

private:
    bool Run(const ScriptCommand& command);
    std::string Where(const ScriptCommand& command) const;
    void Warn(const std::string& text) const;

    std::vector<ScriptCommand> commands;
    std::string source;
    Engine& engine;
    Input& input;
    std::size_t next = 0;
    State state = State::Running;
    std::string error;
};
