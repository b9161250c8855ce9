// klo at the console as a user meets it: every usage error ends with 2 and its reason, every
// output that cannot be written with 1 and its reason, and the run's warnings reach stderr.
// Each case runs the built program in a fresh folder; "{dir}" in a text is that folder and
// "{refused}" a port on 127.0.0.1 where nothing listens.
#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "support/TempFolder.h"
#include "support/TimeScale.h"

namespace {

namespace fs = std::filesystem;

// Plays a table of command lines against the built program and checks the exit code, the start of
// one stderr line and sometimes the files left behind. For each case the test makes a new folder,
// writes the case's files, fills the placeholders, runs the program through the shell from inside
// that folder and then reads err.txt. RefusedPort supplies one port number that all the cases
// share. Two separate tests follow for behaviour the table does not cover: where the log goes and
// where the shader cache is put.
std::string ReadFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

void Replace(std::string& text, const std::string& what, const std::string& with) {
    // The search resumes behind the inserted text, so a replacement that contains the searched
    // text is not replaced again without end. The searched text must not be empty.
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at)) {
        text.replace(at, what.size(), with);
        at += with.size();
    }
}

// A port bound but never listened on: a connection to it is refused at once.
class RefusedPort {
public:
    // The port in the zeroed address is 0, which lets the system pick a free one; getsockname then
    // reads back which it was. Keeping the socket bound without listening reserves the number and
    // still has connections refused.
    RefusedPort() : fd(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
            // This records a failure but does not stop the constructor.
            ADD_FAILURE() << "no port to refuse connections on";
        }
        // The address holds the port in network byte order, so it has to be converted before it is
        // printed into a URL.
        port = ntohs(addr.sin_port);
    }
    // Closing gives the port back, after which another process could listen on it, so the object
    // must outlive the runs that use its number.
    ~RefusedPort() { ::close(fd); }
    // A copy would close the same descriptor a second time.
    RefusedPort(const RefusedPort&) = delete;
    RefusedPort& operator=(const RefusedPort&) = delete;
    int fd;
    int port = 0;
};

// One row of the table. The placeholders are filled in arguments, line and the texts of files, but
// not in file names, link targets or environment.
struct Case {
    const char* name;
    std::string arguments;
    int code;
    std::string line;  // a line of stderr starts with this
    // Files the case needs in its folder before the run: {"NAME", "TEXT"}; a TEXT starting
    // with "->" makes NAME a link to the rest.
    std::vector<std::pair<std::string, std::string>> files = {};
    // Goes in front of the command as it stands, so it may be plain assignments or a whole env
    // call. After env, the SDL_AUDIODRIVER assignment that follows is simply one more of its
    // arguments.
    std::string environment = "";
    // Looks at the folder after the run, for cases where the exit code and message do not show
    // that a file was left alone.
    std::function<void(const fs::path& dir)> check = nullptr;
};

// The unknown-command case expects this list word for word, so a command added to the script
// language or moved in its list has to be changed here too.
const char* const kCommands =
    "(the commands: tap, press, release, touch, key, wheel, message, dump, screenshot, device, "
    "quit)";

// Trying the X11 driver reaches libdbus, which keeps its buffers to the end of the process, as
// in the window tests (LeakSanitizer in the asan build).
const std::string kX11LeakRule =
    "LSAN_OPTIONS=suppressions=" KLO_FIXTURE_DIR "/../../../tests/app/lsan-x11.supp";

TEST(Console, EachCaseEndsWithItsCodeAndSaysWhyOnStderr) {
    // Lives through the whole loop, so each case sees the same refused port.
    const RefusedPort refused;
    const std::string launcher = "--platform editor --virtual-time --frames 3 ";
    const std::string ios = "--platform ios --virtual-time --frames 3 ";
    // The refused address is given twice, once as the parameter handed to the scene and once as
    // the program's own option.
    const std::string stats =
        "--platform android --extra SceneName=MatchStats --extra CompId=1 --extra "
        "BaseUrl=http://127.0.0.1:{refused}/ --base-url http://127.0.0.1:{refused}/ "
        "--virtual-time --seconds 1";
    // Script mistakes count as usage errors: steps set for 0.5 end with 2 although only 3 frames
    // are asked for, so the script is refused before it plays. The screenshot through a link is a
    // failed output instead, found only when its step is carried out, which is why that case runs
    // 30 frames. The number after the script's name is its line, counted from 1.
    const std::vector<Case> cases = {
        // Usage errors: 2, with the reason.
        {"a base URL without its final /", "--base-url http://127.0.0.1:{refused}/api", 2,
         "--base-url http://127.0.0.1:{refused}/api: must end in \"/\" (the request paths are "
         "appended to it)"},
        {"a base URL of another scheme", "--base-url ftp://h/ " + launcher, 2,
         "--base-url ftp://h/: expected an http or https URL"},
        {"a live speed of nan", "--live-speed nan", 2,
         "--live-speed: expected a number above 0, up to 1000000, not nan"},
        {"a live speed too large", "--live-speed 1e308", 2,
         "--live-speed: expected a number above 0, up to 1000000, not 1e308"},
        {"negative seconds", "--seconds -1", 2,
         "--seconds: expected a number of seconds from 0 to 1000000, not -1"},
        {"a fraction of a frame", "--frames 2.5", 2,
         "--frames: expected a whole number of frames from 0 to 100000000, not 2.5"},
        {"an unknown option", "--no-such-option", 2,
         "The following argument was not expected: --no-such-option"},
        {"a word that is no option", "stray", 2, "The following argument was not expected: stray"},
        {"an unknown platform", "--platform windows", 2, "--platform: windows not in"},
        {"an unknown scene", "--scene Minigame --virtual-time --frames 1", 2,
         "--scene Minigame: no such scene; the scenes are CamFilter, Launcher, MiniGame, "
         "StatsScene, screen1"},
        {"an unknown script command",
         launcher + "--script run.script",
         2,
         "run.script:2: unknown command \"tapp\" " + std::string(kCommands),
         {{"run.script", "0.5 tap Canvas/StartWithoutHost\n1 tapp x\n"}}},
        {"a script dump that steps out of its folder",
         launcher + "--script run.script",
         2,
         "run.script:1: dump \"../../x.json\" must name a file inside the output folder",
         {{"run.script", "0.5 dump ../../x.json\n"}}},
        {"a script dump at an absolute path",
         launcher + "--script run.script",
         2,
         "run.script:1: dump \"{dir}/x.json\" must name a file inside the output folder",
         {{"run.script", "0.5 dump {dir}/x.json\n"}}},
        // Outputs that cannot be written: 1, with the reason.
        {"screenshots into a plain file",
         launcher + "--screenshots plain",
         1,
         "--screenshots: plain cannot be used as a folder: Not a directory",
         {{"plain", "x"}}},
        {"a screenshot through a link out of its folder",
         "--platform editor --virtual-time --frames 30 --script run.script --screenshots shots",
         1,
         "run.script:1: cannot write shots/out/x.png: out is a link or not a folder",
         {{"outside/keep", ""},
          {"shots/out", "->../outside"},
          {"run.script", "0.1 screenshot out/x.png\n"}},
         "",
         [](const fs::path& dir) {
             // shots/out leads to the outside folder, so a program that followed the link would
             // have put x.png there.
             EXPECT_FALSE(fs::exists(dir / "outside/x.png")) << "nothing written out of it";
         }},
        {"the end screenshot where a link stands",
         launcher + "--screenshots shots",
         1,
         "--screenshots: cannot write shots/end.png: a link is in its place",
         {{"outside/end.png", "kept"}, {"shots/end.png", "->../outside/end.png"}},
         "",
         [](const fs::path& dir) { EXPECT_EQ(ReadFile(dir / "outside/end.png"), "kept"); }},
        {"a dump into a missing folder", launcher + "--dump nowhere/d.json", 1,
         "--dump: cannot write nowhere/d.json: No such file or directory"},
        {"a dump that is a folder",
         launcher + "--dump shots",
         1,
         "--dump: cannot write shots: Is a directory",
         {{"shots/keep", ""}}},
        {"sound into a missing folder", launcher + "--audio-out nowhere/a.wav", 1,
         "--audio-out: cannot write nowhere/a.wav: No such file or directory"},
        {"sound onto a full disk", launcher + "--audio-out /dev/full", 1,
         "--audio-out: cannot write /dev/full: No space left on device"},
        {"a log into a missing folder", launcher + "--log nowhere/run.log", 1,
         "--log: cannot write nowhere/run.log: No such file or directory"},
        // Warnings of a run that goes on: 0, and the console says what went wrong.
        {"a backend that refuses", stats, 0,
         "warning: HTTP request Failed to connect to 127.0.0.1 port {refused}"},
        {"an unanswered host message", ios + "--message Nobody.Hello=x", 0,
         "warning: host message Nobody.Hello dropped: no active object of that name"},
        {"the same message unanswered twice",
         ios + "--message Nobody.Hello=x --message Nobody.Hello=y", 0,
         "(said 2 times) warning: host message Nobody.Hello dropped"},
        {"a camera that is not there",
         "--platform android --extra SceneName=CameraFilters --cameras front=/dev/video77 "
         "--virtual-time --seconds 1",
         0,
         "warning: camera \"Front Camera\" is not available: nothing at /dev/video77 (--cameras "
         "front=SRC picks another source"},
        {"a dead display",
         "--platform editor --frames 3",
         0,
         "warning: no display (the display \":97\" (DISPLAY) cannot be opened): running headless",
         {},
         "env -u SDL_VIDEODRIVER -u WAYLAND_DISPLAY DISPLAY=:97 " + kX11LeakRule},
        {"no display at all",
         "--platform editor --frames 3",
         0,
         "warning: no display (neither DISPLAY nor WAYLAND_DISPLAY is set): running headless",
         {},
         "env -u SDL_VIDEODRIVER -u WAYLAND_DISPLAY -u DISPLAY " + kX11LeakRule},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TempFolder temp;
        const fs::path& dir = temp.path;
        // Takes its text by value, so the table keeps its placeholders. Arguments and expected
        // line go through the same fill and so agree: with port 40123, both the URL and the
        // message about it say 40123.
        auto fill = [&](std::string text) {
            Replace(text, "{dir}", dir.string());
            Replace(text, "{refused}", std::to_string(refused.port));
            return text;
        };
        for (const auto& [name, text] : c.files) {
            // For a plain name the parent is the case's folder itself, which already exists, and
            // the call does nothing.
            fs::create_directories((dir / name).parent_path());
            if (text.rfind("->", 0) == 0) {
                // A relative target counts from the folder the link is in: "->../outside" at
                // shots/out leads to outside beside shots.
                fs::create_symlink(text.substr(2), dir / name);
            } else {
                std::ofstream(dir / name, std::ios::binary) << fill(text);
            }
        }
        // The arguments stay unquoted so that the shell splits them into options. No case expects
        // 124, so a run that timeout has to end fails the exit code check.
        const std::string command =
            "cd '" + dir.string() + "' && " + c.environment +
            " SDL_AUDIODRIVER=dummy timeout -k 10 " + std::to_string(120 * TestTimeScale()) +
            " '" KLO_BINARY_DIR "/app/klo' " + fill(c.arguments) + " > out.txt 2> err.txt";
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status)) << command;
        EXPECT_EQ(WEXITSTATUS(status), c.code) << command;
        const std::string err = ReadFile(dir / "err.txt");
        const std::string line = fill(c.line);
        bool found = false;
        std::istringstream lines(err);
        for (std::string l; std::getline(lines, l);) {
            // Other lines may come before or after; one line with the right start is enough.
            found = found || l.rfind(line, 0) == 0;
        }
        EXPECT_TRUE(found) << "expected a line starting with\n  " << line << "\nstderr:\n" << err;
        // Most rows leave check empty, and calling an empty std::function throws.
        if (c.check) {
            c.check(dir);
        }
    }
}

// --log - is standard output, and no file of that name is made.
TEST(Console, LogDashIsStandardOutput) {
    const TempFolder temp;
    const std::string command = "cd '" + temp.path.string() +
                                "' && SDL_AUDIODRIVER=dummy '" KLO_BINARY_DIR
                                "/app/klo' --platform editor --virtual-time --frames 3 --log - "
                                "> out.txt 2> err.txt";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // Looks for one entry only, since the log may hold further lines around it.
    EXPECT_THAT(ReadFile(temp / "out.txt"), ::testing::HasSubstr("INFO scene loaded: Launcher\n"));
    // The program ran inside temp, so a dash taken as a file name would have left a file here.
    EXPECT_FALSE(fs::exists(temp / "-"));
}

// Mesa's compiled shaders stay with the run's caches, not in the home folder.
TEST(Console, TheShaderCacheIsInTheRunsCacheFolder) {
    const TempFolder temp;
    // XDG_CACHE_HOME points into the temporary folder, so a cache put in the default place would
    // show up there and not in the home folder of whoever runs the test.
    const std::string command = "cd '" + temp.path.string() + "' && XDG_CACHE_HOME='" +
                                (temp / "home-cache").string() +
                                "' SDL_AUDIODRIVER=dummy '" KLO_BINARY_DIR
                                "/app/klo' --scene MiniGame --headless --virtual-time --frames 3 "
                                "--screenshots shots --cache-dir run-cache > out.txt 2> err.txt";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << ReadFile(temp / "err.txt");
    // The two names differ on purpose: hyphens in the folder expected under the run's cache,
    // underscores in Mesa's own default name, which must not appear.
    EXPECT_TRUE(fs::is_directory(temp / "run-cache/mesa-shader-cache"));
    EXPECT_FALSE(fs::exists(temp / "home-cache/mesa_shader_cache"));
}

}  // namespace
