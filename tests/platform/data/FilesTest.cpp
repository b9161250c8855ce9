/*
 * Runs whole-file writes and reads, the create-mode stream, the clean-up of temporary files, the
 * app's folders and the backend URL against a real file system and environment. In the file tests
 * Put lays down the starting state, the call under test runs, and Contents or the folder's listing
 * shows what is left on disk, so a reported status is checked together with its effect. Failures
 * come from the system itself: a file size limit in a forked child, /dev/full, a held lock, and
 * FIFOs under a FifoWatch, so that a wrong open fails the test and doesn't hang it. Environment
 * variables belong to the whole process, so ScopedEnv puts them back.
 */
#include "platform/data/Files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

#include "platform/data/FifoWatch.h"
#include "platform/data/RunSettings.h"
#include "support/FreshRunContext.h"
#include "support/TempFolder.h"

using platform::Status;

namespace fs = std::filesystem;

namespace {

// A file that can't be opened reads as an empty string, so comparing with some text also proves
// that the file is there.
std::string Contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The stream is a temporary that closes at the end of the statement, so the bytes are in the file
// before the next line runs. An existing file is truncated, and a missing parent folder goes
// unreported.
void Put(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Sets an environment variable for the scope of a test, then puts the old value back.
class ScopedEnv {
public:
    // A null value removes the variable for the scope. The old value is copied before the change,
    // since the pointer from getenv may not outlast setenv.
    ScopedEnv(const char* theName, const char* value) : name(theName) {
        if (const char* old = std::getenv(theName)) {
            previous = old;
        }
        value ? setenv(theName, value, 1) : unsetenv(theName);
    }
    ~ScopedEnv() { previous ? setenv(name, previous->c_str(), 1) : unsetenv(name); }

private:
    // Only the pointer is kept, so the name must outlive the object; the tests pass literals.
    const char* name;
    // Empty when the variable was not set, which the destructor must tell apart from one set to an
    // empty text: the first is removed again, the second restored.
    std::optional<std::string> previous;
};

// GoogleTest builds a new fixture for each test, so no two tests share the folder. The
// FreshRunContext base is constructed before temp and destroyed after it.
class FoldersTest : public ::testing::Test, public FreshRunContext {
protected:
    TempFolder temp;
};

}  // namespace

TEST(WriteWholeFile, ReplacesALongerFileWithExactlyTheNewBytes) {
    TempFolder temp;
    const fs::path target = temp / "cacheicon17";
    // The old file is far longer than the new text: bytes written over it in place, without
    // truncation, would leave a tail of x behind.
    Put(target, std::string(5000, 'x'));
    const Status written = WriteWholeFile(target, std::string_view("new"));
    ASSERT_TRUE(written) << written.message;
    EXPECT_EQ(Contents(target), "new");
    EXPECT_EQ(temp.Files(), std::set<std::string>{"cacheicon17"}) << "no temporary file is left";
}

TEST(WriteWholeFile, FailuresLeaveTheOldFileAndNoTemporaryFile) {
    struct Case {
        const char* name;
        fs::path target;
    };
    TempFolder temp;
    fs::create_directory(temp / "folder");
    Put(temp / "folder" / "inside", "kept");
    // In each case the write fails for a different reason, and the listing must come out the same
    // every time: the one file from before, with no temporary file beside it or inside the folder.
    for (const Case& c :
         {Case{"missing folder", temp / "missing" / "file"},
          Case{"a folder in the way", temp / "folder"}, Case{"no file name", temp.path / ""}}) {
        SCOPED_TRACE(c.name);
        const Status written = WriteWholeFile(c.target, std::string_view("bytes"));
        EXPECT_EQ(written.kind, Status::Kind::IoError);
        EXPECT_FALSE(written.message.empty());
        EXPECT_EQ(temp.Files(), std::set<std::string>{"folder/inside"});
    }
    EXPECT_EQ(Contents(temp / "folder" / "inside"), "kept");
}

// A write cut off part-way (here by the file size limit, as a full disk would) must leave the
// old file whole: the target is only ever replaced by a complete file.
TEST(WriteWholeFile, AWriteCutOffPartWayNeverReachesTheTarget) {
    TempFolder temp;
    const fs::path target = temp / "overlay";
    Put(target, "the complete old picture");
    // The limit is set in a child because it lowers the hard limit too, which an unprivileged
    // process can't raise again. It ends with the child, and the parent goes on to check the files
    // without it.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Otherwise the signal would kill the child at the limit, and WriteWholeFile could not
        // return its failure.
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        const bool written = WriteWholeFile(target, std::string(100000, 'n')).Ok();
        // The exit code is 0 when the write failed, as it should, and 1 when it claimed success.
        // _exit leaves at once, without destructors or exit handlers, so the child doesn't tear
        // down its copy of temp or of the test run.
        _exit(written ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // False if a signal ended the child; its exit code would mean nothing then.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the cut-off write reported success";
    EXPECT_EQ(Contents(target), "the complete old picture");
    EXPECT_EQ(temp.Files(), std::set<std::string>{"overlay"});
}

TEST(CreateModeStream, CreatesOrTruncatesAndReportsAFailedWrite) {
    TempFolder temp;
    const fs::path path = temp / "SharedImg.jpg";
    // 300 bytes against the three written below, so that a missing truncation would show.
    Put(path, std::string(300, 'o'));
    CreateModeStream stream = CreateModeStream::Open(path);
    ASSERT_TRUE(stream.IsOpen()) << stream.Error();
    EXPECT_TRUE(stream.Write(std::string_view("abc")));
    EXPECT_TRUE(stream.Close());
    EXPECT_EQ(Contents(path), "abc");

    // Opening /dev/full works and writing to it fails, which separates a failed write from a
    // failed open.
    CreateModeStream full = CreateModeStream::Open("/dev/full");
    ASSERT_TRUE(full.IsOpen());
    EXPECT_FALSE(full.Write(std::string_view("no space")));
    EXPECT_FALSE(full.Close()) << "closing keeps the earlier failure";
    EXPECT_NE(full.Error().find("/dev/full"), std::string::npos);

    CreateModeStream missing = CreateModeStream::Open(temp / "no" / "file");
    EXPECT_FALSE(missing.IsOpen());
    EXPECT_FALSE(missing.Write(std::string_view("x")));
    EXPECT_FALSE(missing.Error().empty());

    // OpenNew must refuse a path that is taken, say that this is the reason, and leave the file's
    // bytes untouched, where Open above truncated the same path.
    CreateModeStream existing = CreateModeStream::OpenNew(path);
    EXPECT_FALSE(existing.IsOpen());
    EXPECT_TRUE(existing.AlreadyExists());
    EXPECT_EQ(Contents(path), "abc");
}

TEST(ReadWholeFile, ReadsWithinItsLimitOnly) {
    TempFolder temp;
    Put(temp / "small", "12345");
    fs::create_directory(temp / "dir");
    // The limit is inclusive: five bytes pass with a limit of 5 and are refused with 4, as
    // TooLarge and not as a shortened read.
    auto bytes = ReadWholeFile(temp / "small", 5);
    ASSERT_TRUE(bytes) << bytes.Error();
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "12345");
    const auto tooLarge = ReadWholeFile(temp / "small", 4);
    EXPECT_EQ(tooLarge.GetStatus().kind, Status::Kind::TooLarge);
    EXPECT_NE(tooLarge.Error().find("larger than 4"), std::string::npos);
    EXPECT_EQ(ReadWholeFile(temp / "missing", 100).GetStatus().kind, Status::Kind::NotFound);
    EXPECT_EQ(ReadWholeFile(temp / "dir", 100).GetStatus().kind, Status::Kind::IoError);
    Put(temp / "empty", "");
    auto empty = ReadWholeFile(temp / "empty", 100);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());
}

// Whatever is not a regular file counts as missing, and looking at it never waits: a FIFO
// opened for reading would block until some writer came.
TEST(ReadWholeFile, ASpecialFileIsRefusedWithoutBeingOpened) {
    TempFolder temp;
    FifoWatch fifo(temp / "cacheiconfifo");
    ASSERT_TRUE(fifo.Made());
    fs::create_directory(temp / "cacheiconfolder");
    // The link leads to a character device, so the check has to judge what the link points to.
    fs::create_symlink("/dev/null", temp / "cacheicondevice");
    for (const char* name : {"cacheiconfifo", "cacheiconfolder", "cacheicondevice"}) {
        SCOPED_TRACE(name);
        const auto read = ReadWholeFile(temp / name, 100);
        EXPECT_FALSE(read);
        EXPECT_NE(read.Error().find("not a regular file"), std::string::npos) << read.Error();
    }
    EXPECT_FALSE(fifo.Opened()) << "the FIFO was opened for reading";
}

TEST(RemoveStaleTemporaryFiles, RemovesOnlyUnlockedTemporaryFilesOfOurNaming) {
    TempFolder temp;
    // A temporary file's name is .klo-, sixteen lowercase hex digits and .tmp. These two match,
    // are plain files and are held by nobody, so they are the two that go, with or without
    // content.
    Put(temp / ".klo-0123456789abcdef.tmp", "a part of a picture");
    Put(temp / ".klo-fedcba9876543210.tmp", "");
    // Near misses of the pattern: uppercase digits, too few digits, no leading dot, something
    // after .tmp, seventeen digits, and names of another form altogether.
    const std::vector<std::string> kept = {".klo-0123456789ABCDEF.tmp",
                                           ".klo-0123.tmp",
                                           "klo-0123456789abcdef.tmp",
                                           ".klo-0123456789abcdef.tmp.png",
                                           ".klo-0123456789abcdefa.tmp",
                                           "other.tmp",
                                           "cacheicon17"};
    for (const std::string& name : kept) {
        Put(temp / name, "not ours");
    }
    // From here on the names match but the entry must stay: a folder, a link to a file, a FIFO and
    // a locked file.
    fs::create_directory(temp / ".klo-1111111111111111.tmp");
    fs::create_directory(temp / "outside");
    Put(temp / "outside" / "target", "reached through a link");
    fs::create_symlink(temp / "outside" / "target", temp / ".klo-2222222222222222.tmp");
    FifoWatch fifo(temp / ".klo-3333333333333333.tmp");
    ASSERT_TRUE(fifo.Made());
    // A write in progress in another process holds its temporary file locked.
    Put(temp / ".klo-4444444444444444.tmp", "being written");
    // flock belongs to the open file, not to the process, so a lock taken through this descriptor
    // also conflicts with a second open in the same process. It has to stay open until the
    // clean-up has run, since closing it releases the lock.
    const int writer = ::open((temp / ".klo-4444444444444444.tmp").c_str(), O_RDONLY);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(::flock(writer, LOCK_EX | LOCK_NB), 0);

    EXPECT_EQ(RemoveStaleTemporaryFiles(temp.path), 2u);
    ::close(writer);

    std::set<std::string> expected(kept.begin(), kept.end());
    // (The link is listed as what it points to.)
    expected.insert({".klo-3333333333333333.tmp", ".klo-4444444444444444.tmp", "outside/target"});
    // The listing doesn't show the folder, and it shows the link under its target's name, so both
    // are looked at separately below.
    EXPECT_EQ(temp.Files(), expected);
    EXPECT_TRUE(fs::is_directory(temp / ".klo-1111111111111111.tmp"));
    EXPECT_TRUE(fs::is_symlink(temp / ".klo-2222222222222222.tmp"));
    EXPECT_EQ(Contents(temp / "outside" / "target"), "reached through a link");
    EXPECT_FALSE(fifo.Opened());
    // A folder that doesn't exist counts as nothing to remove.
    EXPECT_EQ(RemoveStaleTemporaryFiles(temp / "missing"), 0u);
}

TEST_F(FoldersTest, DefaultsFollowTheXdgFoldersAndHome) {
    {
        ScopedEnv cache("XDG_CACHE_HOME", "/xdg/cache");
        // The trailing slash must not end up doubled in the joined path. The pictures folder,
        // unlike the other two, is taken as it is, without klo added.
        ScopedEnv data("XDG_DATA_HOME", "/xdg/data/");
        ScopedEnv pictures("XDG_PICTURES_DIR", "/xdg/pictures");
        EXPECT_EQ(AppFolders::DefaultTemporaryCacheFolder(), "/xdg/cache/klo/cache");
        EXPECT_EQ(AppFolders::DefaultDataFolder(), "/xdg/data/klo");
        EXPECT_EQ(AppFolders::DefaultPicturesFolder(), "/xdg/pictures");
    }
    // The block above has ended and put its variables back. Setting or removing each one here
    // keeps the result independent of the environment the tests run in.
    ScopedEnv home("HOME", "/home/fan");
    // Only an absolute path counts; with a relative one the default falls back to HOME, just as
    // for a variable that isn't set.
    ScopedEnv cache("XDG_CACHE_HOME", "relative/is/ignored");
    ScopedEnv data("XDG_DATA_HOME", nullptr);
    ScopedEnv pictures("XDG_PICTURES_DIR", nullptr);
    EXPECT_EQ(AppFolders::DefaultTemporaryCacheFolder(), "/home/fan/.cache/klo/cache");
    EXPECT_EQ(AppFolders::DefaultDataFolder(), "/home/fan/.local/share/klo");
    EXPECT_EQ(AppFolders::DefaultPicturesFolder(), "/home/fan/Pictures");
}

TEST_F(FoldersTest, SetFoldersAreCleanAbsoluteAndCreatedWhenAskedFor) {
    const std::string cache = (temp / "run" / "cache").string();
    // Neither run nor cache exists yet, so the parent folder has to be created as well.
    AppFolders::SetTemporaryCacheFolder(cache + "//");
    EXPECT_EQ(AppFolders::TemporaryCacheFolder(), cache) << "no trailing separator";
    EXPECT_TRUE(fs::is_directory(cache));

    const fs::path previous = fs::current_path();
    // A relative folder is resolved when it is set: the working directory is changed back before
    // DataFolder is asked, and the answer still lies under temp. The directory is shared by the
    // whole process, so it must be restored for later tests.
    fs::current_path(temp.path);
    AppFolders::SetDataFolder("data/./klo");
    fs::current_path(previous);
    EXPECT_EQ(AppFolders::DataFolder(), (temp / "data" / "klo").string());

    AppFolders::SetPicturesFolder((temp / "pictures").string());
    EXPECT_EQ(AppFolders::PicturesFolder(), (temp / "pictures").string());

    AppFolders::SetTemporaryCacheFolder("");
    EXPECT_EQ(AppFolders::TemporaryCacheFolder(), AppFolders::DefaultTemporaryCacheFolder());
}

TEST(RunSettings, TheBackendBaseUrlIsAWebUrlEndingInASlash) {
    FreshRunContext run;
    EXPECT_EQ(RunSettings::BackendBaseUrl(), "http://127.0.0.1:8080/");
    // The missing slash is added here, and the next address, which already ends in one, gets no
    // second. That one also shows that the scheme is recognised in capitals and kept as written.
    EXPECT_TRUE(RunSettings::SetBackendBaseUrl("https://api.example/klo"));
    EXPECT_EQ(RunSettings::BackendBaseUrl(), "https://api.example/klo/");
    EXPECT_TRUE(RunSettings::SetBackendBaseUrl("HTTP://10.0.0.2:9000/"));
    EXPECT_EQ(RunSettings::BackendBaseUrl(), "HTTP://10.0.0.2:9000/");
    // In order: two schemes other than http and https, no host, no scheme, a space, a line break,
    // a port above 65535, and an IPv6 bracket that is never closed.
    for (const char* bad : {"ftp://host/", "file:///etc/", "http://", "host:8080/", "http://a b/",
                            "http://host/\n", "http://host:99999/", "http://[::1/"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(RunSettings::SetBackendBaseUrl(bad));
        EXPECT_EQ(RunSettings::BackendBaseUrl(), "HTTP://10.0.0.2:9000/") << "left as it was";
    }
    EXPECT_TRUE(RunSettings::SetBackendBaseUrl(""));
    EXPECT_EQ(RunSettings::BackendBaseUrl(), RunSettings::kDefaultBackendBaseUrl);
}
