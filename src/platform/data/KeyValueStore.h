// The persistent key-value store: integer entries under text keys, kept in one SQLite table in
// WAL mode in the app's data folder. Every change is committed when it is made, so an entry
// survives the end of the process and a crash of it.
//
//   KeyValueStore store;                           // <data folder>/klo-store.db, opened on first
//   use store.SetInt("trophy_gold_icon", 1); if (store.HasKey("trophy_gold_icon")) ...
//
// Failures never throw and never crash; each is logged:
//  - a file that is not a database, one found damaged, or one whose "entries" is not our table
//    (another program's of the same name), is moved aside to "<file>.corrupt" (with its -wal
//    and -shm files) and a new, empty store takes its place: the entries only save downloads,
//    so losing them costs a download and nothing else;
//  - a store another connection keeps locked fails that one call at once: the store runs on the
//    main thread, and waiting for a lock would stall a frame;
//  - a store that cannot be opened at all (an unwritable folder) answers every call with
//    "no such key" / false, and is tried again at most once per kRetrySeconds.
// Keys are 1 to kMaxKeyBytes bytes without NUL; any other key is refused.
// Main thread only: the store keeps one connection and no lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;

class KeyValueStore {
public:
    static constexpr const char* kFileName = "klo-store.db";
    static constexpr std::size_t kMaxKeyBytes = 1024;
    static constexpr double kRetrySeconds = 5;

    // The store in the data folder of the run (AppFolders), as it is set at first use.
    KeyValueStore();
    explicit KeyValueStore(std::filesystem::path file);
    ~KeyValueStore();
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    bool HasKey(std::string_view key);
    std::optional<std::int32_t> GetInt(std::string_view key);
    std::int32_t GetInt(std::string_view key, std::int32_t fallback);
    // Committed before it returns; false (and a log line) if it was not.
    bool SetInt(std::string_view key, std::int32_t value);
    bool DeleteKey(std::string_view key);
    bool DeleteAll();

    // Opens the store now if it is not open; false if it cannot be.
    bool Open();
    void Close();
    bool IsOpen() const { return db != nullptr; }
    // The database file; empty before the first use of a store in the data folder.
    const std::filesystem::path& File() const { return file; }

    static bool IsValidKey(std::string_view key);

private:
    enum class Readiness { Ready, Damaged, Foreign, Failed };
    bool OpenAt(const std::filesystem::path& path);
    Readiness Prepare();
    void MoveAside(const std::string& why);
    // After a failed call: damage resets the store, anything else is logged.
    void Report(int code, const char* what);
    bool Execute(const char* sql);

    std::filesystem::path file;
    bool fixedFile = false;
    sqlite3* db = nullptr;
    bool openFailed = false;
    double lastAttempt = 0;
};
