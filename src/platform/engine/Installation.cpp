#include "platform/engine/Installation.h"

#include <mutex>
#include <system_error>

namespace {

std::mutex mutex;
std::filesystem::path chosen;

std::filesystem::path BesideProgram() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        return {};
    }
    // The program's folder itself, then up to four parents: <prefix>/bin, or a test deep in
    // the build tree's tests/ folder.
    std::filesystem::path folder = program.parent_path();
    for (int level = 0; level < 5 && !folder.empty(); ++level) {
        const std::filesystem::path candidate = folder / KLO_SHARE_SUBDIR;
        if (std::filesystem::is_directory(candidate, error)) {
            return candidate;
        }
        if (folder == folder.root_path()) {
            break;
        }
        folder = folder.parent_path();
    }
    return {};
}

}  // namespace

std::filesystem::path ShippedFolder() {
    std::lock_guard lock(mutex);
    if (chosen.empty()) {
        // Looked for each time: cheap, and nothing to keep stale when the host moves it.
        return BesideProgram();
    }
    return chosen;
}

std::filesystem::path ShippedFile(std::string_view relative) {
    const std::filesystem::path folder = ShippedFolder();
    return folder.empty() ? std::filesystem::path(relative) : folder / relative;
}

void SetShippedFolder(const std::filesystem::path& folder) {
    std::lock_guard lock(mutex);
    chosen = folder;
}
