/*
 * Picks the app's folders from settings or the environment, replaces files whole, clears up after
 * interrupted writes and reads files back under a size limit. A write goes through
 * CreateModeStream into a freshly named temporary file, which takes the target's name only once
 * its data has been flushed. The writer and the clean-up share two agreements: the shape of the
 * temporary name, and an flock held while the file is in use. Changing either on one side alone
 * breaks the clean-up. Failures come back as a Status or a logged line, and stream errors stick
 * until the stream is replaced.
 */
#include "platform/data/Files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <random>
#include <system_error>

#include "platform/engine/Log.h"
#include "platform/engine/RunContext.h"

using platform::Result;
using platform::Status;

namespace fs = std::filesystem;

namespace {

// An empty member means "not set": the getter then works out the default again at each call, so
// nothing computed from the environment is stored here.
struct FolderSettings {
    std::string cache;
    std::string data;
    std::string pictures;
};

// The settings live in a slot of the current RunContext instead of a static of this file, so the
// getters and setters below all reach the same object through this reference.
FolderSettings& Settings() {
    return RunContext::Current().Slot<FolderSettings>();
}

std::string WithoutTrailingSeparators(std::string text) {
    // Stopping at one character keeps the root folder: "/a//" becomes "/a", while "/" stays "/".
    while (text.size() > 1 && text.back() == '/') {
        text.pop_back();
    }
    return text;
}

// Works on the text alone once the path is absolute: no link is resolved and the folder need not
// exist. "/tmp/./run/../cache/" becomes "/tmp/cache/" and then "/tmp/cache". Empty input stays
// empty, which the settings take as "use the default".
std::string Normalised(std::string_view folder) {
    if (folder.empty()) {
        return {};
    }
    std::error_code ec;
    fs::path path = fs::absolute(fs::path(folder), ec);
    // Making a path absolute needs the current directory, which may be unreadable; the text is
    // then used as it was given.
    if (ec) {
        path = fs::path(folder);
    }
    return WithoutTrailingSeparators(path.lexically_normal().string());
}

// Unset, empty and relative values all come back as an empty string, so callers need one test to
// decide on their fallback.
std::string EnvFolder(const char* name) {
    const char* value = std::getenv(name);
    // The XDG rules ignore relative values.
    if (value && value[0] == '/') {
        return WithoutTrailingSeparators(value);
    }
    return {};
}

// Tries HOME, then the system's temporary folder, then "/tmp", so the default folders have a base
// even in an environment without HOME.
std::string Home() {
    std::string home = EnvFolder("HOME");
    if (!home.empty()) {
        return home;
    }
    std::error_code ec;
    fs::path temp = fs::temp_directory_path(ec);
    return WithoutTrailingSeparators((ec ? fs::path("/tmp") : temp).string());
}

// The platform creates its folders before the app asks; here the first ask does.
std::string Ensured(const std::string& folder) {
    // The error_code form does not throw, and a folder that already exists is no error. After a
    // failure the path is still returned, so the caller meets the problem when it first uses the
    // folder.
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        Log::Info("the folder " + folder + " could not be created: " + ec.message());
    }
    return folder;
}

std::string ErrnoText(const std::string& what, const std::string& path, int error) {
    return what + " " + path + ": " + std::strerror(error);
}

// write may accept fewer bytes than asked. If 4096 of 10000 bytes are taken, data moves on by 4096
// and the loop continues with the remaining 5904. A call interrupted by a signal is repeated. The
// error argument is set only when the result is false.
bool WriteAll(int fd, const std::uint8_t* data, std::size_t size, int& error) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            error = errno;
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

constexpr std::string_view kTemporaryPrefix = ".klo-";
constexpr std::string_view kTemporarySuffix = ".tmp";
constexpr std::size_t kTemporaryDigits = 16;

// Accepts exactly 5 + 16 + 4 = 25 characters with lower-case hex digits, which is what the
// "%016llx" in TemporaryName prints. The two must change together, or leftovers are no longer
// recognised.
bool IsTemporaryName(std::string_view name) {
    if (name.size() != kTemporaryPrefix.size() + kTemporaryDigits + kTemporarySuffix.size() ||
        !name.starts_with(kTemporaryPrefix) || !name.ends_with(kTemporarySuffix)) {
        return false;
    }
    const std::string_view digits = name.substr(kTemporaryPrefix.size(), kTemporaryDigits);
    return std::all_of(digits.begin(), digits.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// A name no other writer uses: created with O_EXCL, so an existing file is never taken over.
// IsTemporaryName knows it again.
std::string TemporaryName() {
    static std::atomic<std::uint64_t> counter{0};
    static const std::uint64_t seed = [] {
        std::random_device device;
        return (static_cast<std::uint64_t>(device()) << 32) ^ device() ^
               static_cast<std::uint64_t>(::getpid());
    }();
    // The multiplier is odd, so different counter values give different products modulo 2^64 and
    // names do not repeat within a process. The seed sets processes apart; should two names still
    // clash, O_EXCL reports it and WriteWholeFile tries another.
    const std::uint64_t n = seed + 0x9e3779b97f4a7c15ull * ++counter;
    char name[40];
    std::snprintf(name, sizeof name, ".klo-%016llx.tmp", static_cast<unsigned long long>(n));
    return name;
}

// Marks a temporary file as being written from just after its creation until it has been
// renamed into place or removed (or the process ends): RemoveStaleTemporaryFiles leaves a
// locked file alone. A descriptor of its own, so that closing the written stream keeps it.
class WriterLock {
public:
    // flock works on a read-only descriptor, and LOCK_NB keeps the writer from ever waiting here.
    explicit WriterLock(const fs::path& path) : fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
        if (fd >= 0) {
            ::flock(fd, LOCK_EX | LOCK_NB);
        }
    }
    // Closing the descriptor is what releases the lock, so the object's scope has to cover the
    // rename or the removal of the file.
    ~WriterLock() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
    // A copy would close the same descriptor a second time and end the lock while the other object
    // still counts on it.
    WriterLock(const WriterLock&) = delete;
    WriterLock& operator=(const WriterLock&) = delete;

private:
    int fd;
};

// A rename changes the folder, not the file, so the folder needs its own flush for the new name to
// survive a power loss. A bare file name such as "a.txt" has an empty parent path, hence ".".
void SyncFolder(const fs::path& folder) {
    const int fd =
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    // Some file systems cannot flush a folder; the rename itself has happened either way.
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

// ---- folders ----

std::string AppFolders::DefaultTemporaryCacheFolder() {
    std::string base = EnvFolder("XDG_CACHE_HOME");
    if (base.empty()) {
        base = Home() + "/.cache";
    }
    return base + "/klo/cache";
}

std::string AppFolders::DefaultDataFolder() {
    std::string base = EnvFolder("XDG_DATA_HOME");
    if (base.empty()) {
        base = Home() + "/.local/share";
    }
    return base + "/klo";
}

std::string AppFolders::DefaultPicturesFolder() {
    std::string folder = EnvFolder("XDG_PICTURES_DIR");
    return folder.empty() ? Home() + "/Pictures" : folder;
}

std::string AppFolders::TemporaryCacheFolder() {
    // Only the chosen folder is created; the default is not touched while a setting replaces it.
    const std::string& set = Settings().cache;
    return Ensured(set.empty() ? DefaultTemporaryCacheFolder() : set);
}

std::string AppFolders::DataFolder() {
    const std::string& set = Settings().data;
    return Ensured(set.empty() ? DefaultDataFolder() : set);
}

std::string AppFolders::PicturesFolder() {
    const std::string& set = Settings().pictures;
    return Ensured(set.empty() ? DefaultPicturesFolder() : set);
}

void AppFolders::SetTemporaryCacheFolder(std::string_view folder) {
    Settings().cache = Normalised(folder);
}

void AppFolders::SetDataFolder(std::string_view folder) {
    Settings().data = Normalised(folder);
}

void AppFolders::SetPicturesFolder(std::string_view folder) {
    Settings().pictures = Normalised(folder);
}

// ---- create-mode stream ----

CreateModeStream::~CreateModeStream() {
    if (fd >= 0) {
        ::close(fd);
    }
}

CreateModeStream::CreateModeStream(CreateModeStream&& other) noexcept
    : fd(other.fd),
      errorCode(other.errorCode),
      failed(other.failed),
      path(std::move(other.path)),
      error(std::move(other.error)) {
    // Exactly one stream may own the descriptor. Without this both destructors would close the
    // same number, which by then may belong to another file.
    other.fd = -1;
}

CreateModeStream& CreateModeStream::operator=(CreateModeStream&& other) noexcept {
    if (this != &other) {
        // The stream being overwritten gives up its own file first; the retry loop in
        // WriteWholeFile assigns to one stream repeatedly.
        if (fd >= 0) {
            ::close(fd);
        }
        fd = other.fd;
        errorCode = other.errorCode;
        failed = other.failed;
        path = std::move(other.path);
        error = std::move(other.error);
        other.fd = -1;
    }
    return *this;
}

// Both ways of opening share this; the extra flag decides between emptying an existing file
// (O_TRUNC) and refusing it (O_EXCL). Failure is recorded in the returned stream. The process's
// umask may narrow the 0644 permissions.
CreateModeStream CreateModeStream::OpenWith(const fs::path& path, int flags) {
    CreateModeStream stream;
    stream.path = path.string();
    stream.fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | flags, 0644);
    if (stream.fd < 0) {
        stream.Fail("cannot create");
    }
    return stream;
}

CreateModeStream CreateModeStream::Open(const fs::path& path) {
    return OpenWith(path, O_TRUNC);
}

CreateModeStream CreateModeStream::OpenNew(const fs::path& path) {
    return OpenWith(path, O_EXCL);
}

// Reads errno, so it has to be called straight after the failing system call. Only the first
// failure is kept, because later ones are usually its consequences. The result is false in every
// case, which lets callers return it directly.
bool CreateModeStream::Fail(const std::string& what) {
    if (!failed) {
        failed = true;
        errorCode = errno;
        error = ErrnoText(what, path, errorCode);
    }
    return false;
}

bool CreateModeStream::Write(std::span<const std::uint8_t> bytes) {
    if (fd < 0 || failed) {
        return false;
    }
    int code = 0;
    if (!WriteAll(fd, bytes.data(), bytes.size(), code)) {
        // Hands the code saved by WriteAll to Fail, which looks at errno.
        errno = code;
        return Fail("cannot write");
    }
    return true;
}

bool CreateModeStream::Write(std::string_view text) {
    return Write(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

bool CreateModeStream::Sync() {
    if (fd < 0 || failed) {
        return false;
    }
    if (::fsync(fd) != 0) {
        return Fail("cannot flush");
    }
    return true;
}

// May be called again: without an open descriptor it just repeats the verdict on the earlier
// steps.
bool CreateModeStream::Close() {
    if (fd < 0) {
        return !failed;
    }
    const int result = ::close(fd);
    // Forgotten even if close failed, since Linux releases the descriptor anyway and a second
    // close could hit an unrelated file.
    fd = -1;
    if (result != 0) {
        return Fail("cannot close");
    }
    return !failed;
}

// ---- whole files ----

Status WriteWholeFile(const fs::path& path, std::span<const std::uint8_t> bytes) {
    const fs::path folder = path.parent_path();
    // A path ending in a separator, such as "a/", has no file name to rename onto.
    if (path.filename().empty()) {
        return Status::Failure(Status::Kind::IoError, "not a file path: " + path.string());
    }
    fs::path temporary;
    CreateModeStream stream;
    // Only a name clash is worth another attempt; an error such as a missing folder or denied
    // access ends the loop at once.
    for (int attempt = 0; attempt < 8; ++attempt) {
        temporary = folder / TemporaryName();
        stream = CreateModeStream::OpenNew(temporary);
        if (stream.IsOpen() || !stream.AlreadyExists()) {
            break;
        }
    }
    if (!stream.IsOpen()) {
        return Status::Failure(Status::Kind::IoError,
                               "cannot write " + path.string() + ": " + stream.Error());
    }
    const WriterLock writing(temporary);
    // The flush must come before the rename. Otherwise a crash could leave the target name on a
    // file whose data never reached the device.
    const bool written = stream.Write(bytes) && stream.Sync();
    // Kept apart from the line above so that the descriptor is closed even when writing failed.
    const bool closed = stream.Close();
    if (!written || !closed) {
        ::unlink(temporary.c_str());
        return Status::Failure(Status::Kind::IoError, stream.Error());
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        // The status is built before the unlink below, which may overwrite errno.
        Status failed = Status::Failure(Status::Kind::IoError,
                                        ErrnoText("cannot replace", path.string(), errno));
        ::unlink(temporary.c_str());
        return failed;
    }
    SyncFolder(folder);
    return {};
}

Status WriteWholeFile(const fs::path& path, std::string_view text) {
    return WriteWholeFile(
        path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

std::size_t RemoveStaleTemporaryFiles(const fs::path& folder) {
    std::size_t removed = 0;
    std::error_code ec;
    // Looks at this folder only, not at subfolders. A folder that is missing or cannot be listed
    // ends the loop through ec, and the count so far is returned.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path path = it->path();
        if (!IsTemporaryName(path.filename().string())) {
            continue;
        }
        // No link is followed and no special file opened; the open cannot block should the
        // name change in between, and the file opened must be the one looked at.
        struct stat named {};
        if (::lstat(path.c_str(), &named) != 0 || !S_ISREG(named.st_mode)) {
            continue;
        }
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        // The checks below run in order and stop at the first that fails: device and inode must
        // match the lstat result, then the lock must be free, and only then is the name removed. A
        // file locked by a writer makes flock fail at once and stays.
        struct stat opened {};
        // A writer holds its lock until it has renamed the file into place or given it up.
        if (::fstat(fd, &opened) == 0 && opened.st_dev == named.st_dev &&
            opened.st_ino == named.st_ino && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::unlink(path.c_str()) == 0) {
            ++removed;
            Log::Info("removed the temporary file " + path.string() + " of an interrupted write");
        }
        ::close(fd);
    }
    return removed;
}

Result<std::vector<std::uint8_t>> ReadWholeFile(const fs::path& path, std::size_t maxBytes) {
    auto fail = [](std::string why, Status::Kind kind = Status::Kind::IoError) {
        return Status::Failure(kind, std::move(why));
    };
    // Opening a FIFO for reading waits for a writer: the type is checked first, and the open
    // does not block should the path change in between (checked again once it is open).
    struct stat info {};
    // Unlike the clean-up above, stat follows links, so a link to a regular file can be read.
    if (::stat(path.c_str(), &info) != 0) {
        // Saved at once, because building the message may change errno.
        const int code = errno;
        return fail(ErrnoText("cannot open", path.string(), code),
                    code == ENOENT ? Status::Kind::NotFound : Status::Kind::IoError);
    }
    if (!S_ISREG(info.st_mode)) {
        return fail("not a regular file: " + path.string());
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return fail(ErrnoText("cannot open", path.string(), errno));
    }
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return fail("not a regular file: " + path.string());
    }
    if (static_cast<std::uint64_t>(info.st_size) > maxBytes) {
        ::close(fd);
        return fail("larger than " + std::to_string(maxBytes) + " bytes: " + path.string(),
                    Status::Kind::TooLarge);
    }
    // The reported size is only a first guess: files under /proc, for instance, report 0 and still
    // have contents. The loop therefore reads until the end of the file.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(info.st_size));
    std::size_t filled = 0;
    while (true) {
        if (filled == bytes.size()) {
            // The file may have grown since fstat; read on, within the limit.
            if (bytes.size() >= maxBytes) {
                std::uint8_t probe;
                const ssize_t more = ::read(fd, &probe, 1);
                if (more > 0) {
                    ::close(fd);
                    return fail(
                        "larger than " + std::to_string(maxBytes) + " bytes: " + path.string(),
                        Status::Kind::TooLarge);
                }
                break;
            }
            // A 100-byte file with a large limit fills its buffer, which then grows to max(200,
            // 4096) = 4096 bytes; the next read returns 0 and ends the loop. The 4096 also gets an
            // empty buffer growing, as doubling 0 would not.
            bytes.resize(std::min(maxBytes, std::max<std::size_t>(bytes.size() * 2, 4096)));
        }
        const ssize_t got = ::read(fd, bytes.data() + filled, bytes.size() - filled);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            const int code = errno;
            ::close(fd);
            return fail(ErrnoText("cannot read", path.string(), code));
        }
        if (got == 0) {
            break;
        }
        filled += static_cast<std::size_t>(got);
    }
    ::close(fd);
    // Cuts off the zero-filled part that was never read into.
    bytes.resize(filled);
    return bytes;
}
