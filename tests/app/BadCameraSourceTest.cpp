// klo's --cameras with sources that cannot be a camera: the built program opens the camera
// screen with each, says on the console what went wrong and what to do, shows "Camera not
// available" over the camera view, and neither crashes nor hangs (each run has a time limit).
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "platform/render/ImageCodec.h"
#include "platform/render/Texture.h"
#include "support/TempFolder.h"
#include "support/TimeScale.h"

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

// Judges whole runs of the built program from outside, by exit code, stderr and the JSON scene
// dump it writes at the end. Each test prepares a source in a throwaway folder, Klo runs the
// program there through the shell and gathers the results in a KloRun, and ShowsTheNote and Find
// look into the dump. The source has to exist before the run starts, and relative paths in the
// cameras option resolve against that folder because the command changes into it. A file that
// cannot be opened reads as an empty string, so a run without stderr text fails on the missing
// line.
std::string ReadFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The dump's entry for `path`, or null.
const json* Find(const json& dump, const std::string& path) {
    // The first match wins, and the pointer leads into the caller's dump, so it is good only while
    // that dump lives unchanged.
    for (const json& object : dump["objects"]) {
        if (object["path"] == path) {
            return &object;
        }
    }
    return nullptr;
}

// dump stays null when the run left no end.json, and is a discarded value when that file is not
// valid JSON.
struct KloRun {
    int code = -1;  // 124: the time limit ended it
    std::string err;
    json dump;
};

KloRun Klo(const fs::path& dir, const std::string& cameras) {
    // Single quotes carry the folder and the cameras value through the shell whole, including
    // spaces and double quotes, so neither may hold a single quote itself. timeout sends TERM when
    // the limit is up and then reports 124; -k 10 follows with KILL ten seconds later for a
    // process that ignores it.
    const std::string command =
        "cd '" + dir.string() + "' && SDL_AUDIODRIVER=dummy timeout -k 10 " +
        std::to_string(60 * TestTimeScale()) +
        " '" KLO_BINARY_DIR
        "/app/klo' --platform android --extra SceneName=CameraFilters --virtual-time "
        "--seconds 1 --cache-dir cache --data-dir data --pictures-dir pictures "
        "--dump end.json --cameras '" +
        cameras + "' > out.txt 2> err.txt";
    KloRun run;
    const int status = std::system(command.c_str());
    // std::system returns a wait status, not the exit code: on Linux an exit with 2 arrives as
    // 512, and WEXITSTATUS turns it back into 2. An end without a normal exit becomes -1.
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.err = ReadFile(dir / "err.txt");
    if (fs::exists(dir / "end.json")) {
        // The false turns exceptions off, so a half-written dump does not throw out of the helper.
        run.dump = json::parse(ReadFile(dir / "end.json"), nullptr, false);
    }
    return run;
}

bool ShowsTheNote(const json& dump) {
    const json* note = Find(dump, "Canvas/CameraNote");
    const json* text = Find(dump, "Canvas/CameraNote/Text");
    // The note object is in the scene with a working camera too, only inactive, so the active flag
    // has to be checked and not just its presence.
    return note && text && (*note)["active"] == true && (*text)["text"] == "Camera not available";
}

TEST(BadCameraSource, EachIsRefusedWithALineAndTheNoteWithoutACrashOrAHang) {
    struct Case {
        const char* name;
        std::function<std::string(const fs::path&)> make;  // makes the source, returns --cameras
        std::string line;                                  // how the console line starts
    };
    // front, a reason and hint together make the start of the expected console line. Cases that
    // give front alone leave the wording of the reason open.
    const std::string front = "warning: camera \"Front Camera\" is not available: ";
    const std::string hint = " (--cameras front=SRC picks another source";
    // The path in the too-long case counts without "front=": 5000 letters and the 5 characters of
    // ".webm" make the 5005 bytes in its message.
    const std::vector<Case> cases = {
        {"a missing file", [](const fs::path&) { return "front=none.webm"; },
         front + "nothing at none.webm" + hint},
        {"a missing device", [](const fs::path&) { return "front=/dev/video77"; },
         front + "nothing at /dev/video77" + hint},
        {"a folder",
         [](const fs::path& dir) {
             fs::create_directory(dir / "clips");
             return "front=clips";
         },
         front + "clips is a folder, not a video file or picture" + hint},
        {"a pipe, which would block whoever opens it",
         [](const fs::path& dir) {
             // Opening a FIFO for reading waits until somebody opens it for writing, and nobody
             // does here, so a plain open would last until the time limit.
             EXPECT_EQ(mkfifo((dir / "pipe.webm").c_str(), 0600), 0);
             return "front=pipe.webm";
         },
         front + "pipe.webm is a pipe (FIFO), not a video file or picture" + hint},
        {"a loop of links",
         [](const fs::path& dir) {
             // The links name each other, a to b and b to a. A link may be made before its target
             // exists, so the order is free.
             fs::create_symlink("b.webm", dir / "a.webm");
             fs::create_symlink("a.webm", dir / "b.webm");
             return "front=a.webm";
         },
         front + "a.webm is a loop of symbolic links" + hint},
        {"a path too long",
         [](const fs::path&) { return "front=" + std::string(5000, 'x') + ".webm"; },
         front + "the path is too long (5005 bytes)" + hint},
        {"an unreadable file",
         [](const fs::path& dir) {
             // The temporary stream closes at the end of this statement, so the content is written
             // before the next one takes the permissions away.
             std::ofstream(dir / "secret.webm") << "x";
             fs::permissions(dir / "secret.webm", fs::perms::none);
             return "front=secret.webm";
         },
         front + "secret.webm cannot be read (permission denied)" + hint},
        {"a file that is no video",
         [](const fs::path& dir) {
             std::ofstream(dir / "broken.webm") << std::string(4096, 'x');
             return "front=broken.webm";
         },
         front},
        {"a device that is no camera", [](const fs::path&) { return "front=/dev/null"; }, front},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (std::string(c.name) == "an unreadable file" && geteuid() == 0) {
            // Root reads any file: nothing to refuse.
            continue;
        }
        const TempFolder temp;
        const KloRun run = Klo(temp.path, c.make(temp.path));
        // An assertion leaves the whole test, so after one hang the remaining cases do not each
        // wait for their own time limit.
        ASSERT_NE(run.code, 124) << "the run hung";
        EXPECT_EQ(run.code, 0) << run.err;
        bool found = false;
        std::istringstream lines(run.err);
        for (std::string l; std::getline(lines, l);) {
            // rfind with position 0 can match only at the start of the line, which makes it a
            // starts-with test.
            found = found || l.rfind(c.line, 0) == 0;
        }
        EXPECT_TRUE(found) << "expected a line starting with\n  " << c.line << "\nstderr:\n"
                           << run.err;
        EXPECT_TRUE(ShowsTheNote(run.dump)) << "the note on the camera view";
    }
}

// A picture whose name holds a comma, quoted: the camera shows it and no note.
TEST(BadCameraSource, AQuotedPathMayHoldACommaAndAWorkingCameraShowsNoNote) {
    const TempFolder temp;
    const Texture picture(64, 48, Rgba{200, 40, 40, 255});
    // The stream is a temporary, so the picture is complete on disk before the program starts.
    std::ofstream(temp / "me, at home.png", std::ios::binary) << [&] {
        const auto bytes = EncodePng(picture);
        return std::string(bytes.begin(), bytes.end());
    }();
    const KloRun run = Klo(temp.path, "front=\"me, at home.png\",back=test");
    ASSERT_NE(run.code, 124) << "the run hung";
    EXPECT_EQ(run.code, 0) << run.err;
    // A refusal of either camera would put its name after this text, so its absence covers front
    // and back.
    EXPECT_EQ(run.err.find("camera \""), std::string::npos) << run.err;
    const json* note = Find(run.dump, "Canvas/CameraNote");
    ASSERT_TRUE(note);
    EXPECT_EQ((*note)["active"], false);
}

}  // namespace
