/*
 * Keeps requests in a queue by arrival and turns them into lines from the front, stopping at the
 * first one without a status. Arrive hands out the id that Complete later needs, and Add covers
 * both steps at once. One mutex guards the queue, the lines and the file.
 */
#include "SampleBackendAccessLog.h"

#include <algorithm>

bool AccessLog::OpenFile(const std::filesystem::path& path, std::string* error) {
    std::lock_guard lock(mutex);
    file.close();
    // Closing a stream that is not open sets its fail bit, which is cleared before the new
    // attempt.
    file.clear();
    file.open(path, std::ios::out | std::ios::app);
    if (!file) {
        if (error) {
            *error = "cannot open access log '" + path.string() + "' for appending";
        }
        return false;
    }
    return true;
}

void AccessLog::CloseFile() {
    std::lock_guard lock(mutex);
    file.close();
}

std::uint64_t AccessLog::Arrive(std::string method, std::string target) {
    std::lock_guard lock(mutex);
    const std::uint64_t id = nextId++;
    waiting.push_back(Entry{id, std::move(method), std::move(target), std::nullopt});
    return id;
}

void AccessLog::Complete(std::uint64_t id, std::string status) {
    std::lock_guard lock(mutex);
    auto it =
        std::find_if(waiting.begin(), waiting.end(), [id](const Entry& e) { return e.id == id; });
    // Unknown or released ids are ignored, and the first status wins.
    if (it == waiting.end() || it->status) {
        return;
    }
    it->status = std::move(status);
    ReleaseLocked();
}

void AccessLog::Add(std::string method, std::string target, std::string status) {
    std::lock_guard lock(mutex);
    waiting.push_back(Entry{nextId++, std::move(method), std::move(target), std::move(status)});
    ReleaseLocked();
}

void AccessLog::CompleteAll(const std::string& status) {
    std::lock_guard lock(mutex);
    for (Entry& e : waiting) {
        if (!e.status) {
            e.status = status;
        }
    }
    ReleaseLocked();
}

// The caller must hold the mutex. If requests 1 and 2 wait and 2 completes first, nothing is
// released; completing 1 then releases both in order.
void AccessLog::ReleaseLocked() {
    bool any = false;
    while (!waiting.empty() && waiting.front().status) {
        Entry& e = waiting.front();
        std::string line = (e.method.empty() ? "-" : e.method) + " " +
                           (e.target.empty() ? "-" : e.target) + " " + *e.status;
        if (file.is_open()) {
            file << line << '\n';
            file.flush();
        }
        lines.push_back(std::move(line));
        if (lines.size() > kMaxLines) {
            lines.pop_front();
        }
        ++releasedTotal;
        waiting.pop_front();
        any = true;
    }
    if (any) {
        released.notify_all();
    }
}

std::vector<std::string> AccessLog::Lines() const {
    std::lock_guard lock(mutex);
    return {lines.begin(), lines.end()};
}

bool AccessLog::WaitForLines(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex);
    // Compares the running total because `lines` is capped at kMaxLines.
    return released.wait_for(lock, timeout, [&] { return releasedTotal >= count; });
}

// Requests still waiting stay queued and count towards the new total once released.
void AccessLog::Clear() {
    std::lock_guard lock(mutex);
    lines.clear();
    releasedTotal = 0;
}

std::size_t AccessLog::Pending() const {
    std::lock_guard lock(mutex);
    return static_cast<std::size_t>(
        std::count_if(waiting.begin(), waiting.end(), [](const Entry& e) { return !e.status; }));
}
