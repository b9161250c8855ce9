// The size of the catalogue's cache files, held within a limit. The files are those the
// catalogue names from its filters' ids (<cache folder text>"icon"<id>, ..."image"<id>): they lie
// beside the cache folder, which on a phone is inside the host app's own folder, so nothing
// else there is ever looked at or removed. Past the limit the files used longest ago go (their
// modification times: showing a picture touches its file), key first, so that no key ever names
// a file that is not there.
//
//   FilterCacheFiles files(store, 256 << 20);
//   files.Note("trophy_gold_icon", path);      // a file of the catalogue, seen or just written
//   files.Trim(path);                          // keeps that one, removes the oldest past the limit
//   files.Remove("old_id", path);              // a filter gone from the catalogue
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <unordered_map>

class KeyValueStore;

class FilterCacheFiles {
public:
    FilterCacheFiles(KeyValueStore* keys, std::uint64_t limitBytes);

    // Takes the file's size and time from the disk (a missing file counts nothing).
    void Note(const std::string& id, const std::string& path);
    // Removes the files used longest ago until the noted ones fit the limit; the file at
    // `keepPath` (the picture being stored) stays.
    void Trim(const std::string& keepPath = {});
    // Removes a file and its key.
    void Remove(const std::string& id, const std::string& path);

    std::uint64_t Bytes() const { return bytes; }
    std::uint64_t Limit() const { return limit; }
    // Told about every file the limit removed, so that its picture can be downloaded again
    // when it is shown.
    std::function<void(const std::string& id, const std::string& path)> onRemoved;

private:
    struct File {
        std::string id;
        std::uint64_t size = 0;
        std::filesystem::file_time_type time;
    };
    KeyValueStore* store;
    std::uint64_t limit;
    std::uint64_t bytes = 0;
    std::unordered_map<std::string, File> files;  // by path: an icon and an overlay may share an id
};
