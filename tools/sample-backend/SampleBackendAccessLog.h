// The sample backend's access log: "METHOD <target> <status>" per request, in order of arrival.
// Requests are answered concurrently, so a request gets its place when it arrives and its
// line is released once it and every earlier request are complete. Thread-safe.
//
//   auto id = log.Arrive("GET", "/demo/matches?date=2026-12-23");
//   log.Complete(id, "200");   // the line appears (in memory and in the file, flushed)
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class AccessLog {
public:
    // Appends to `file` from now on; false with the reason if it cannot be opened.
    bool OpenFile(const std::filesystem::path& file, std::string* error = nullptr);
    void CloseFile();

    std::uint64_t Arrive(std::string method, std::string target);
    void Complete(std::uint64_t id, std::string status);
    // A request that was answered without ever being seen arriving (a malformed request that
    // the HTTP layer rejected by itself).
    void Add(std::string method, std::string target, std::string status);
    // Gives every request still waiting for its answer the status `status`.
    void CompleteAll(const std::string& status);

    std::vector<std::string> Lines() const;
    bool WaitForLines(std::size_t count, std::chrono::milliseconds timeout) const;
    void Clear();
    std::size_t Pending() const;

    // Lines kept in memory; older ones are forgotten (the file keeps everything).
    static constexpr std::size_t kMaxLines = 100000;

private:
    struct Entry {
        std::uint64_t id;
        std::string method, target;
        std::optional<std::string> status;
    };
    void ReleaseLocked();

    mutable std::mutex mutex;
    mutable std::condition_variable released;
    std::uint64_t nextId = 1;
    std::deque<Entry> waiting;  // arrival order; the front is released first
    std::deque<std::string> lines;
    std::size_t releasedTotal = 0;  // lines released since the last Clear, counting forgotten ones
    std::ofstream file;
};
