// The app's folders and file writes that never leave a complete-looking file that is not.
//
//   AppFolders::SetTemporaryCacheFolder("/tmp/run/cache");   // host option --cache-dir
//   std::string cache = AppFolders::TemporaryCacheFolder();   // "/tmp/run/cache", created
//   if (platform::Status written = WriteWholeFile(cache + "/SharedImg.jpg", bytes); !written)
//       Log::Info(written.message);
//
// The folders are settings of the run, process-wide, read and set on the main thread. Each is
// an absolute path text without a trailing separator (as the phone reports its folders), and is
// created when asked for, so a writer can rely on it existing.
//   temporary cache: $XDG_CACHE_HOME/klo/cache, else ~/.cache/klo/cache
//   data (the key-value store): $XDG_DATA_HOME/klo, else ~/.local/share/klo
//   pictures (the gallery's albums): $XDG_PICTURES_DIR, else ~/Pictures
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Status.h"

class AppFolders {
public:
    static std::string TemporaryCacheFolder();
    static std::string DataFolder();
    static std::string PicturesFolder();

    // An empty text goes back to the default. A relative path is taken from the current
    // directory; trailing separators are dropped.
    static void SetTemporaryCacheFolder(std::string_view folder);
    static void SetDataFolder(std::string_view folder);
    static void SetPicturesFolder(std::string_view folder);

    // Without creating anything.
    static std::string DefaultTemporaryCacheFolder();
    static std::string DefaultDataFolder();
    static std::string DefaultPicturesFolder();
};

// A file opened in create mode: a new file, or an existing one truncated to zero length.
// Writes go straight to the file descriptor; Close reports whether everything reached the disk.
class CreateModeStream {
public:
    CreateModeStream() = default;
    ~CreateModeStream();  // closes, ignoring errors
    CreateModeStream(CreateModeStream&& other) noexcept;
    CreateModeStream& operator=(CreateModeStream&& other) noexcept;
    CreateModeStream(const CreateModeStream&) = delete;
    CreateModeStream& operator=(const CreateModeStream&) = delete;

    // Check IsOpen() (and Error()) before writing.
    static CreateModeStream Open(const std::filesystem::path& path);
    // Only a file that does not exist yet; an existing one is left alone (AlreadyExists()).
    static CreateModeStream OpenNew(const std::filesystem::path& path);

    bool IsOpen() const { return fd >= 0; }
    // All bytes, or false with the reason in Error().
    bool Write(std::span<const std::uint8_t> bytes);
    bool Write(std::string_view text);
    // Flushes the file's data to the storage device.
    bool Sync();
    // Closes also after a failed write; false if this or an earlier step failed.
    bool Close();
    const std::string& Error() const { return error; }
    bool AlreadyExists() const { return errorCode == EEXIST; }

private:
    static CreateModeStream OpenWith(const std::filesystem::path& path, int flags);
    bool Fail(const std::string& what);
    int fd = -1;
    int errorCode = 0;
    bool failed = false;
    std::string path;
    std::string error;
};

// Replaces `path` with exactly `bytes`: written to a new temporary file in the same folder,
// flushed to the device, renamed over the target and the folder flushed. A crash or a failure
// at any point leaves either the old file or the new one at `path`, never a part; on failure
// the temporary file is removed and the status says why.
platform::Status WriteWholeFile(const std::filesystem::path& path,
                                std::span<const std::uint8_t> bytes);
platform::Status WriteWholeFile(const std::filesystem::path& path, std::string_view text);

// Removes what interrupted WriteWholeFile calls (a crash, a kill) left in `folder`: regular
// files named ".klo-" + 16 hex digits + ".tmp" that no writer holds locked. Nothing else is
// touched: no other name, no link, folder or special file, no file a writer is still filling.
// Returns how many were removed; each removal is logged.
std::size_t RemoveStaleTemporaryFiles(const std::filesystem::path& folder);

// The whole file, or a failure if it is missing (not found), larger than maxBytes (too large),
// unreadable or not a regular file. The type is checked before the file is opened, and it is
// opened without blocking, so a FIFO or a device at the path never stalls the caller.
platform::Result<std::vector<std::uint8_t>> ReadWholeFile(const std::filesystem::path& path,
                                                          std::size_t maxBytes);
