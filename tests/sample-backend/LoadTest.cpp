// The sample backend under many clients at once, over loopback: every request gets its whole
// answer, slow first requests are waited for, and idle kept-alive connections keep nobody else
// waiting. Bounded in connections (the default open-file limit) and in time (each client gives
// up on its own), and nothing here asserts how long anything took.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <optional>
#include <thread>

#include "SampleBackend.h"
#include "SmallDataTest.h"
#include "TestSupport.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Answer {
    int status = 0;
    std::string body;
};

// Reads one answer from the front of `bytes`; nullopt until it is complete. Removes it.
std::optional<Answer> TakeAnswer(std::string& bytes) {
    const std::size_t end = bytes.find("\r\n\r\n");
    if (end == std::string::npos || bytes.rfind("HTTP/1.1 ", 0) != 0) {
        return std::nullopt;
    }
    std::string headers = bytes.substr(0, end + 2);
    for (char& c : headers) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    const std::size_t at = headers.find("\r\ncontent-length:");
    if (at == std::string::npos) {
        return std::nullopt;
    }
    const std::size_t length = std::strtoull(headers.c_str() + at + 17, nullptr, 10);
    if (bytes.size() < end + 4 + length) {
        return std::nullopt;
    }
    Answer answer{std::atoi(bytes.c_str() + 9), bytes.substr(end + 4, length)};
    bytes.erase(0, end + 4 + length);
    return answer;
}

std::string Request(int port, const std::string& target, bool close) {
    return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n" +
           (close ? "Connection: close\r\n" : "") + "\r\n";
}

int Connect(int port, bool nonBlocking) {
    const int fd = socket(AF_INET, SOCK_STREAM | (nonBlocking ? SOCK_NONBLOCK : 0), 0);
    if (fd < 0) {
        return -1;
    }
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 && errno != EINPROGRESS) {
        close(fd);
        return -1;
    }
    return fd;
}

// One kept-alive connection used request by request, each read with a generous limit.
class KeptAlive {
public:
    explicit KeptAlive(int thePort) : port(thePort), fd(Connect(thePort, false)) {
        timeval limit{20, 0};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    }
    ~KeptAlive() {
        if (fd >= 0) {
            close(fd);
        }
    }
    bool Connected() const { return fd >= 0; }
    std::optional<Answer> Get(const std::string& target) {
        const std::string request = Request(port, target, false);
        if (send(fd, request.data(), request.size(), MSG_NOSIGNAL) !=
            static_cast<ssize_t>(request.size())) {
            return std::nullopt;
        }
        char buf[16384];
        for (;;) {
            if (auto answer = TakeAnswer(pending)) {
                return answer;
            }
            const ssize_t n = recv(fd, buf, sizeof buf, 0);
            if (n <= 0) {
                return std::nullopt;
            }
            pending.append(buf, static_cast<std::size_t>(n));
        }
    }

private:
    int port;
    int fd;
    std::string pending;
};

using Load = SmallDataTest;

TEST_F(Load, EveryOneOfManyConcurrentClientsGetsFullAnswers) {
    Start();
    const int port = backend->Port();
    // Each client connects at once and sends two requests in one go (the second closes), so
    // the server also sees requests that arrive together on one connection.
    struct Target {
        std::string path, body;
    };
    const Target targets[] = {
        {"/demo/matches?date=2026-12-23", WithBase(kListing)},
        {"/demo/matches/7", WithBase(kDetails)},
        {"/pic.png", sbtest::ReadFile(data / "pic.png")},
        {"/pic.jpg?player=3", sbtest::ReadFile(data / "pic.jpg")},
    };
    constexpr int kClients = 300;
    struct Client {
        int fd = -1;
        std::string out, in;
        std::size_t sent = 0;
        std::vector<Answer> answers;
        bool done = false;
        int first = 0, second = 0;
    };
    std::vector<Client> clients(kClients);
    for (int i = 0; i < kClients; ++i) {
        Client& c = clients[static_cast<std::size_t>(i)];
        c.first = i % 4;
        c.second = (i / 4) % 4;
        c.out = Request(port, targets[c.first].path, false) +
                Request(port, targets[c.second].path, true);
        c.fd = Connect(port, true);
        ASSERT_GE(c.fd, 0) << "client " << i << ": " << std::strerror(errno);
    }
    // Stops by itself: each client waits at most this long in all.
    const auto giveUp = Clock::now() + std::chrono::seconds(60);
    int open = kClients;
    while (open > 0 && Clock::now() < giveUp) {
        std::vector<pollfd> fds;
        std::vector<Client*> owners;
        for (Client& c : clients) {
            if (!c.done) {
                fds.push_back(
                    {c.fd, static_cast<short>(c.sent < c.out.size() ? POLLOUT : POLLIN), 0});
                owners.push_back(&c);
            }
        }
        if (poll(fds.data(), fds.size(), 200) < 0) {
            break;
        }
        for (std::size_t k = 0; k < fds.size(); ++k) {
            Client& c = *owners[k];
            if (fds[k].revents == 0) {
                continue;
            }
            if (c.sent < c.out.size()) {
                const ssize_t n = send(c.fd, c.out.data() + c.sent, c.out.size() - c.sent,
                                       MSG_NOSIGNAL | MSG_DONTWAIT);
                if (n > 0) {
                    c.sent += static_cast<std::size_t>(n);
                } else if (n < 0 && errno != EAGAIN) {
                    c.done = true;
                }
            } else {
                char buf[65536];
                const ssize_t n = recv(c.fd, buf, sizeof buf, MSG_DONTWAIT);
                if (n > 0) {
                    c.in.append(buf, static_cast<std::size_t>(n));
                    while (auto answer = TakeAnswer(c.in)) {
                        c.answers.push_back(std::move(*answer));
                    }
                } else if (n == 0 || errno != EAGAIN) {
                    c.done = true;
                }
            }
            if (c.done) {
                close(c.fd);
                --open;
            }
        }
    }
    int complete = 0;
    for (int i = 0; i < kClients; ++i) {
        Client& c = clients[static_cast<std::size_t>(i)];
        if (!c.done) {
            close(c.fd);
        }
        SCOPED_TRACE("client " + std::to_string(i));
        ASSERT_EQ(c.answers.size(), 2u) << "unanswered bytes: " << c.in.size();
        EXPECT_EQ(c.answers[0].status, 200);
        EXPECT_EQ(c.answers[0].body, targets[c.first].body);
        EXPECT_EQ(c.answers[1].status, 200);
        EXPECT_EQ(c.answers[1].body, targets[c.second].body);
        complete += c.answers[0].body == targets[c.first].body &&
                    c.answers[1].body == targets[c.second].body;
    }
    EXPECT_EQ(complete, kClients);
    // Every request was logged as answered.
    EXPECT_TRUE(backend->WaitForAccessLog(2 * kClients, std::chrono::seconds(10)));
}

TEST_F(Load, AFirstRequestThatComesLateIsStillAnswered) {
    Start();
    // Longer than a kept-alive connection may stay idle, well within the time a new
    // connection has for its first request.
    KeptAlive slow(backend->Port());
    ASSERT_TRUE(slow.Connected());
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const auto answer = slow.Get("/demo/matches/7");
    ASSERT_TRUE(answer) << "the connection was closed before its first request";
    EXPECT_EQ(answer->status, 200);
    EXPECT_EQ(answer->body, WithBase(kDetails));
}

TEST_F(Load, IdleKeptAliveConnectionsKeepNobodyWaiting) {
    Start();
    const int port = backend->Port();
    // More idle connections than a machine has cores: none of them may hold up the client
    // that comes after them, and each is still open for its next request afterwards.
    constexpr int kIdle = 100;
    std::vector<std::unique_ptr<KeptAlive>> idle;
    for (int i = 0; i < kIdle; ++i) {
        idle.push_back(std::make_unique<KeptAlive>(port));
        ASSERT_TRUE(idle.back()->Connected());
        const auto answer = idle.back()->Get("/demo/matches/7");
        ASSERT_TRUE(answer) << "idle client " << i;
        EXPECT_EQ(answer->status, 200);
    }
    const sbtest::RawResult fresh = sbtest::RawGet(port, "/demo/matches?date=2026-12-23");
    EXPECT_EQ(fresh.status, 200);
    EXPECT_EQ(fresh.body, WithBase(kListing));
    for (int i = 0; i < kIdle; ++i) {
        SCOPED_TRACE("idle client " + std::to_string(i));
        const auto again = idle[static_cast<std::size_t>(i)]->Get("/pic.png");
        ASSERT_TRUE(again) << "closed while the other client was answered";
        EXPECT_EQ(again->status, 200);
    }
}

}  // namespace
