// Writes the catalogue's downloaded pictures into their cache files on a thread of its own, so
// that a file's write and flush overlap the next request instead of holding up the frame. Each
// file is written whole (a temporary file beside it, renamed into place) and in the order
// given; what follows a finished write (its key, its place in the cache's size) runs on the
// main thread, in Finish, so that a key is only ever set for a complete file, at a point of the
// caller's choosing however fast the disk is.
//
//   writer.Write(path, bytes, [=](const platform::Status& written) { if (written) ... });
//   writer.Finish(1);   // all but the newest write done, their callbacks run, oldest first
//   writer.Finish();    // every write done
//
// The writing thread logs nothing (the log is the main thread's); a failed write comes back in
// its callback.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "platform/engine/Status.h"

class FilterCacheWriter {
public:
    using Done = std::function<void(const platform::Status& written)>;

    FilterCacheWriter();
    // Waits for the write under way; writes not begun are dropped, and no callback runs.
    ~FilterCacheWriter();
    FilterCacheWriter(const FilterCacheWriter&) = delete;
    FilterCacheWriter& operator=(const FilterCacheWriter&) = delete;

    void Write(std::string path, std::string bytes, Done done);
    // Waits until all but the `leave` newest writes are done, and runs the callbacks of the
    // others (those `leave` stay for a later Finish, done or not).
    void Finish(std::size_t leave = 0);
    // Writes given and not yet finished.
    std::size_t Pending() const;
    // Whether a write of that file is not yet finished.
    bool Writes(const std::string& path) const;

private:
    struct Job {
        std::string path;
        std::string bytes;
        Done done;
        platform::Status written;
    };
    void Run();

    mutable std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable finished;
    std::deque<Job> queued;
    std::deque<Job> written;
    bool busy = false;
    std::string current;  // the file being written
    bool ending = false;
    std::thread worker;
};
