// A FIFO at a path under test, and a watch on it from another thread: whenever something opens
// the FIFO for reading, the watch opens its write end at once and closes it, which lets a
// blocked reader go on (it then reads nothing), and it records that this happened. A test
// asserts on Opened() instead of hanging on code that opens the FIFO.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

class FifoWatch {
public:
    explicit FifoWatch(const std::filesystem::path& thePath) : path(thePath) {
        made = ::mkfifo(thePath.c_str(), 0644) == 0;
        watcher = std::thread([this] {
            while (!stop) {
                // Without a reader this fails with ENXIO at once.
                const int fd = ::open(this->path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) {
                    // The thePath may hold a regular file by now (written over the FIFO).
                    struct stat info {};
                    if (::fstat(fd, &info) == 0 && S_ISFIFO(info.st_mode)) {
                        opened = true;
                    }
                    ::close(fd);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    }
    ~FifoWatch() {
        stop = true;
        watcher.join();
    }
    FifoWatch(const FifoWatch&) = delete;
    FifoWatch& operator=(const FifoWatch&) = delete;

    bool Made() const { return made; }
    // Whether anything opened the FIFO for reading so far.
    bool Opened() const { return opened; }

private:
    std::filesystem::path path;
    bool made = false;
    std::atomic<bool> stop{false};
    std::atomic<bool> opened{false};
    std::thread watcher;
};
