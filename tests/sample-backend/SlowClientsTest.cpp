// Clients that send their request head slowly, over loopback: however many there are, they
// hold no worker, so a probe request is answered while every one of them is still connected,
// and each is closed once its head's deadline has passed. Bounded in connections (1000, fewer
// where the open-file limit is lower) and in time (every wait has its own limit); the probe's
// time is recorded, not asserted.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "SampleBackendServer.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

int Connect(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool SendAll(int fd, const std::string& bytes) {
    return bytes.empty() || ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
                                static_cast<ssize_t>(bytes.size());
}

// Whether the server has closed `fd` (an end of stream or a reset is waiting to be read).
bool ClosedByServer(int fd, int waitMs) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, waitMs) <= 0) {
        return false;
    }
    char byte;
    const ssize_t n = ::recv(fd, &byte, 1, MSG_DONTWAIT);
    return n == 0 || (n < 0 && errno != EAGAIN);
}

// The whole answer to one request on a fresh connection, read until the server closes it or
// `limit` has passed.
std::string Probe(int port, std::chrono::milliseconds limit) {
    const int fd = Connect(port);
    if (fd < 0 || !SendAll(fd, "GET /probe HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n")) {
        if (fd >= 0) {
            ::close(fd);
        }
        return {};
    }
    std::string answer;
    const auto end = Clock::now() + limit;
    char buf[4096];
    while (Clock::now() < end) {
        pollfd p{fd, POLLIN, 0};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
        if (::poll(&p, 1, static_cast<int>(std::max<long>(1, left.count()))) <= 0) {
            continue;
        }
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) {
            break;
        }
        answer.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return answer;
}

// As many slow clients as the open-file limit leaves room for (each is two descriptors here,
// its own end and the server's), up to 1000.
std::size_t SlowClientCount() {
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    if (files.rlim_cur < files.rlim_max && files.rlim_cur < 2200) {
        files.rlim_cur = std::min<rlim_t>(files.rlim_max, 2200);
        setrlimit(RLIMIT_NOFILE, &files);
        getrlimit(RLIMIT_NOFILE, &files);
    }
    const rlim_t room = files.rlim_cur > 200 ? (files.rlim_cur - 200) / 2 : 0;
    return static_cast<std::size_t>(std::min<rlim_t>(1000, room));
}

TEST(SlowClients, HoldNoWorkerAndAreClosedAtTheirHeadsDeadline) {
    struct Case {
        const char* name;
        // What every slow client sends in each round, one round after another as fast as the
        // machine goes: a byte a second, sped up.
        std::vector<std::string> rounds;
    };
    const std::vector<Case> cases = {
        {"connected and silent", {""}},
        {"a byte at a time", {"G", "E", "T", " ", "/"}},
        {"a head short of its blank line",
         {"GET /slow HTTP/1.1\r\n", "Host: x\r\n", "X-Slow: 1\r\n"}},
    };
    const std::size_t count = SlowClientCount();
    ASSERT_GE(count, 100u) << "too few descriptors for the test";
    RecordProperty("slow_clients", static_cast<int>(count));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConnectionServer::Limits limits;
        limits.firstRequest = 3000ms;  // the head's deadline, shorter than the real 5 s
        ConnectionServer server(limits);
        server.Get(".*", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("answered", "text/plain");
        });
        const int port = server.Bind("127.0.0.1", 0);
        ASSERT_GT(port, 0);
        std::thread loop([&] { server.Run(); });

        std::vector<int> slow;
        for (std::size_t i = 0; i < count; ++i) {
            const int fd = Connect(port);
            ASSERT_GE(fd, 0) << "slow client " << i;
            slow.push_back(fd);
        }
        for (const std::string& bytes : c.rounds) {
            for (int fd : slow) {
                ASSERT_TRUE(SendAll(fd, bytes));
            }
            const auto asked = Clock::now();
            const std::string answer = Probe(port, 10s);
            const auto took =
                std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - asked);
            ASSERT_EQ(answer.rfind("HTTP/1.1 200", 0), 0u) << answer;
            EXPECT_NE(answer.find("answered"), std::string::npos);
            std::printf("%s: probe answered in %.2f ms beside %zu slow clients\n", c.name,
                        static_cast<double>(took.count()) / 1000, count);
            // Answered before any slow head's deadline: no slow client has been closed yet.
            std::size_t closed = 0;
            for (int fd : slow) {
                closed += ClosedByServer(fd, 0) ? 1 : 0;
            }
            EXPECT_EQ(closed, 0u) << "the probe waited for slow clients to be closed";
        }
        // Past the deadline every slow client is closed; each wait is bounded.
        std::size_t closed = 0;
        for (int fd : slow) {
            closed += ClosedByServer(fd, 10000) ? 1 : 0;
        }
        EXPECT_EQ(closed, slow.size());
        for (int fd : slow) {
            ::close(fd);
        }
        server.Stop();
        loop.join();
    }
}

}  // namespace
