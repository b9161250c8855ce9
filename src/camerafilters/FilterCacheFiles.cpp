/*
 * Keeps a running byte total over the cache files it was told of and deletes the oldest once that
 * total passes the limit. Files come in through Note; Trim sorts by the times recorded there, not
 * by the disk's current ones, so a file touched since counts as recent only after being noted
 * again. Remove takes key, file and entry out together.
 */
#include "camerafilters/FilterCacheFiles.h"

#include <algorithm>
#include <system_error>
#include <vector>

#include "platform/data/KeyValueStore.h"
#include "platform/engine/Log.h"

namespace fs = std::filesystem;

FilterCacheFiles::FilterCacheFiles(KeyValueStore* keys, std::uint64_t limitBytes)
    : store(keys), limit(limitBytes) {}

void FilterCacheFiles::Note(const std::string& id, const std::string& path) {
    if (id.empty() || path.empty()) {
        return;
    }
    std::error_code error;
    // The link itself is examined, not its target, so a symbolic link counts as 0 bytes.
    const fs::file_status status = fs::symlink_status(path, error);
    File file{id, 0, {}};
    if (!error && fs::is_regular_file(status)) {
        file.size = fs::file_size(path, error);
        file.time = fs::last_write_time(path, error);
        if (error) {
            file.size = 0;
        }
    }
    auto it = files.find(path);
    if (it != files.end()) {
        // A path noted again replaces its old share: 5 bytes, then 7, adds 2 in all. The min keeps
        // the unsigned total from wrapping.
        bytes -= std::min(bytes, it->second.size);
        it->second = file;
    } else {
        files.emplace(path, file);
    }
    bytes += file.size;
}

void FilterCacheFiles::Trim(const std::string& keepPath) {
    if (bytes <= limit) {
        return;
    }
    std::vector<std::pair<fs::file_time_type, std::string>> oldest;
    for (const auto& [path, file] : files) {
        if (file.size > 0 && path != keepPath) {
            oldest.emplace_back(file.time, path);
        }
    }
    std::sort(oldest.begin(), oldest.end());
    for (const auto& [time, path] : oldest) {
        if (bytes <= limit) {
            break;
        }
        // Copied, because Remove erases the entry while the id is still needed for onRemoved.
        const std::string id = files[path].id;
        Log::Info("the filter cache holds more than " + std::to_string(limit >> 20) +
                  " MiB: the picture \"" + id + "\" used longest ago goes");
        Remove(id, path);
        if (onRemoved) {
            onRemoved(id, path);
        }
    }
}

void FilterCacheFiles::Remove(const std::string& id, const std::string& path) {
    // The key first: a key must never name a file that is gone.
    if (store) {
        store->DeleteKey(id);
    }
    std::error_code error;
    const fs::file_status status = fs::symlink_status(path, error);
    if (!error && (fs::is_regular_file(status) || fs::is_symlink(status))) {
        fs::remove(path, error);
    }
    auto it = files.find(path);
    if (it != files.end()) {
        bytes -= std::min(bytes, it->second.size);
        files.erase(it);
    }
}
