/*
 * Creates an output folder and writes files into it so that a name holds either its old content or
 * the complete new one. Write checks the name as text, prepares the folder, then walks down one
 * directory at a time through descriptors, each step relative to the one before. The bytes go to a
 * temporary name in the last directory, and a rename puts them in place. Failures come back as a
 * Status with a readable reason, and one that comes after the temporary file was opened removes
 * that file first.
 */
#include "app/OutputFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

using platform::Status;

namespace {

Status Failure(const std::string& what) {
    return Status::Failure(Status::Kind::IoError, what);
}

// Reads errno, so it must run before another system call can change it; the cleanup paths below
// save its text before they call unlinkat.
std::string Why() {
    return std::strerror(errno);
}

// A descriptor closed when it goes.
struct Fd {
    int fd = -1;
    explicit Fd(int f) : fd(f) {}
    ~Fd() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
    // A copy would close the same descriptor twice, the second time perhaps one that has been
    // reused elsewhere.
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    void Reset(int f) {
        if (fd >= 0) {
            ::close(fd);
        }
        fd = f;
    }
};

}  // namespace

OutputFolder::OutputFolder(std::filesystem::path f) : folder(std::move(f)) {}

// Looks only at the text of the name, never at the disk. "list/end.png" and "./a.png" pass; "",
// "/a.png", "list/" (no file name), "." and "a/../b.png" fail, the last although it would end up
// inside.
bool OutputFolder::StaysInside(std::string_view name) {
    const std::filesystem::path path(name);
    bool inside = !name.empty() && path.is_relative() && !path.has_root_name() &&
                  !path.has_root_directory() && path.has_filename() && path.filename() != "." &&
                  path.filename() != "..";
    for (const auto& part : path) {
        inside = inside && part != "..";
    }
    return inside;
}

Status OutputFolder::Prepare() const {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    // The outcome is judged by what is on disk, not by `error`: a folder that already exists is a
    // success.
    if (!std::filesystem::is_directory(folder)) {
        return Failure(folder.string() + " cannot be used as a folder: " +
                       (error ? error.message() : std::string("a file of that name is there")));
    }
    return {};
}

Status OutputFolder::Write(std::string_view name, std::string_view text) const {
    return Write(name, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

Status OutputFolder::Write(std::string_view name, std::span<const std::uint8_t> bytes) const {
    const std::string shown = (folder / name).string();
    if (!StaysInside(name)) {
        return Failure(shown + ": the name must stay inside " + folder.string());
    }
    if (Status ready = Prepare(); !ready) {
        return ready;
    }
    // Opened without O_NOFOLLOW, so the output folder itself may be a link; only what lies below
    // it may not.
    Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.fd < 0) {
        return Failure("cannot open the folder " + folder.string() + ": " + Why());
    }
    const std::filesystem::path path(name);
    std::vector<std::string> parts;
    for (const auto& part : path) {
        // Drops "." and empty parts, so "./list//end.png" gives "list" and "end.png". StaysInside
        // has ensured a real file name at the end, so `parts` is not empty when back() is called.
        if (part != "." && !part.empty()) {
            parts.push_back(part.string());
        }
    }
    const std::string file = parts.back();
    parts.pop_back();
    // Each folder on the way is made or opened without following a link.
    for (const std::string& part : parts) {
        // EEXIST is accepted whatever holds the name; the openat that follows refuses it if it is
        // a link or not a folder.
        if (::mkdirat(dir.fd, part.c_str(), 0755) != 0 && errno != EEXIST) {
            return Failure("cannot write " + shown + ": cannot make the folder " + part + ": " +
                           Why());
        }
        const int next =
            ::openat(dir.fd, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0) {
            return Failure(
                "cannot write " + shown + ": " + part +
                (errno == ELOOP || errno == ENOTDIR ? " is a link or not a folder" : ": " + Why()));
        }
        // The parent is closed only now, because the openat above still needed it.
        dir.Reset(next);
    }
    struct stat existing {};
    if (::fstatat(dir.fd, file.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0 &&
        !S_ISREG(existing.st_mode)) {
        return Failure("cannot write " + shown + ": " +
                       (S_ISLNK(existing.st_mode) ? "a link is in its place"
                                                  : "something other than a file is in its place"));
    }
    // For "end.png" and process 42 this is ".end.png.writing-42". It lies in the target's own
    // directory, so the rename stays within one file system and can replace the name in one step.
    const std::string temporary = "." + file + ".writing-" + std::to_string(::getpid());
    Fd out(::openat(dir.fd, temporary.c_str(),
                    O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (out.fd < 0) {
        return Failure("cannot write " + shown + ": " + Why());
    }
    std::size_t done = 0;
    // write may take fewer bytes than asked: of 10 bytes it may take 4, and the next round offers
    // the other 6. Empty input skips the loop and leaves an empty file.
    while (done < bytes.size()) {
        const ssize_t n = ::write(out.fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            const std::string why = n < 0 ? Why() : "nothing more could be written";
            ::unlinkat(dir.fd, temporary.c_str(), 0);
            return Failure("cannot write " + shown + ": " + why);
        }
        done += static_cast<std::size_t>(n);
    }
    const int closed = ::close(out.fd);
    // Cleared before the result is checked, since the destructor would otherwise close the same
    // number again.
    out.fd = -1;
    if (closed != 0) {
        const std::string why = Why();
        ::unlinkat(dir.fd, temporary.c_str(), 0);
        return Failure("cannot write " + shown + ": " + why);
    }
    // A rename replaces the name itself, never what a link there would point to.
    if (::renameat(dir.fd, temporary.c_str(), dir.fd, file.c_str()) != 0) {
        const std::string why = Why();
        ::unlinkat(dir.fd, temporary.c_str(), 0);
        return Failure("cannot write " + shown + ": " + why);
    }
    return {};
}
