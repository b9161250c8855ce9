/*
 * Passes each write through three stages guarded by one mutex: queued, in progress (busy and
 * current), and written, where it waits for Finish to run its callback. The single worker takes
 * from the front, so the written list keeps the order of the Write calls.
 */
#include "camerafilters/FilterCacheWriter.h"

#include <algorithm>

#include "platform/data/Files.h"

FilterCacheWriter::FilterCacheWriter() : worker([this] { Run(); }) {}

FilterCacheWriter::~FilterCacheWriter() {
    {
        std::lock_guard lock(mutex);
        ending = true;
        queued.clear();
    }
    wake.notify_all();
    worker.join();
}

void FilterCacheWriter::Write(std::string path, std::string bytes, Done done) {
    {
        std::lock_guard lock(mutex);
        queued.push_back(Job{std::move(path), std::move(bytes), std::move(done), {}});
    }
    wake.notify_all();
}

void FilterCacheWriter::Finish(std::size_t leave) {
    std::deque<Job> taken;
    {
        std::unique_lock lock(mutex);
        finished.wait(lock, [&] { return queued.size() + (busy ? 1 : 0) <= leave; });
        const std::size_t total = written.size() + queued.size() + (busy ? 1 : 0);
        // The wait left at most `leave` jobs unwritten, so the front exists on each pass. With
        // three written and `leave` 1, two are taken.
        for (std::size_t i = 0; i + leave < total; ++i) {
            taken.push_back(std::move(written.front()));
            written.pop_front();
        }
    }
    // The mutex is released by now, so a callback may call Write or Pending without deadlock.
    for (Job& job : taken) {
        if (job.done) {
            job.done(job.written);
        }
    }
}

std::size_t FilterCacheWriter::Pending() const {
    std::lock_guard lock(mutex);
    return queued.size() + written.size() + (busy ? 1 : 0);
}

bool FilterCacheWriter::Writes(const std::string& path) const {
    std::lock_guard lock(mutex);
    auto same = [&](const Job& job) { return job.path == path; };
    return std::any_of(queued.begin(), queued.end(), same) ||
           std::any_of(written.begin(), written.end(), same) || (busy && current == path);
}

void FilterCacheWriter::Run() {
    std::unique_lock lock(mutex);
    for (;;) {
        wake.wait(lock, [this] { return ending || !queued.empty(); });
        if (ending) {
            return;
        }
        Job job = std::move(queued.front());
        queued.pop_front();
        busy = true;
        current = job.path;
        // Unlocked during the disk write, so that Write and Pending need not wait for it.
        lock.unlock();
        job.written = WriteWholeFile(job.path, job.bytes);
        lock.lock();
        busy = false;
        written.push_back(std::move(job));
        finished.notify_all();
    }
}
