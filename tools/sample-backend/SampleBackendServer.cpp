/*
 * Runs an HTTP server in which one epoll loop owns the connections and worker threads borrow them
 * one request at a time. Run accepts sockets, gathers each request head through ConnectionStream
 * and queues the connection with Dispatch. A worker answers it and hands it back through a second
 * queue, writing to an eventfd to wake the loop, which then closes, requeues or parks it. The
 * mutex guards both queues and the worker counts, while deadlines and the connection table belong
 * to the loop alone. Bind must succeed before Run.
 */
#include "SampleBackendServer.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <set>
#include <unordered_map>

namespace {

using SteadyClock = std::chrono::steady_clock;

// Set by Answer for the length of one request, so code running inside a handler on the same thread
// can reach its connection without being passed it.
thread_local int currentSocket = -1;
thread_local bool closeAfterAnswer = false;

// Waits for `events` on `fd`; false on time-out, error or hang-up without the event.
bool WaitFor(int fd, short events, std::chrono::milliseconds timeout) {
    pollfd p{fd, events, 0};
    // Fixed once, so interrupted polls don't extend the wait: with 5000 ms and a signal after 2000
    // ms, the next poll gets about 3000 ms.
    const auto deadline = SteadyClock::now() + timeout;
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now());
        // Clamped at 0 because poll takes a negative timeout as "wait forever".
        const int rc = ::poll(&p, 1, static_cast<int>(std::max<long>(0, left.count())));
        if (rc > 0) {
            // poll also reports POLLHUP and POLLERR unasked, so a positive result alone doesn't
            // mean the wanted event came.
            return (p.revents & events) != 0;
        }
        if (rc == 0 || errno != EINTR) {
            return false;
        }
    }
}

// Turns a socket address into its numeric text and sets `port`, without a name lookup. On failure
// the text is empty and the port 0.
std::string NumericHost(const sockaddr_storage& addr, socklen_t len, int& port) {
    char host[NI_MAXHOST] = {}, service[NI_MAXSERV] = {};
    if (getnameinfo(reinterpret_cast<const sockaddr*>(&addr), len, host, sizeof host, service,
                    sizeof service, NI_NUMERICHOST | NI_NUMERICSERV) != 0) {
        port = 0;
        return {};
    }
    port = std::atoi(service);
    return host;
}

void SetFlag(int fd, int level, int option) {
    int yes = 1;
    setsockopt(fd, level, option, &yes, sizeof yes);
}

// A connection's bytes for the HTTP library. It keeps what it read ahead between requests,
// so a pipelined request is never lost.
class ConnectionStream final : public httplib::Stream {
public:
    // Both addresses are read once here and kept, so they can still be given after the client has
    // gone. One that can't be read stays empty with port 0.
    ConnectionStream(int theFd, std::chrono::milliseconds read, std::chrono::milliseconds write)
        : fd(theFd), readTimeout(read), writeTimeout(write) {
        sockaddr_storage addr{};
        socklen_t len = sizeof addr;
        if (getpeername(theFd, reinterpret_cast<sockaddr*>(&addr), &len) == 0) {
            remoteIp = NumericHost(addr, len, remotePort);
        }
        // The previous call overwrote `len` with the size of the peer's address, so it needs the
        // full size again.
        len = sizeof addr;
        if (getsockname(theFd, reinterpret_cast<sockaddr*>(&addr), &len) == 0) {
            localIp = NumericHost(addr, len, localPort);
        }
    }

    bool HasBuffered() const { return offset < buffered.size(); }

    // Whether a whole request head is buffered (or as much as a head may hold, which the HTTP
    // layer then refuses), so that answering it never waits on the client.
    bool HasHead() const {
        return buffered.find("\r\n\r\n", offset) != std::string::npos ||
               buffered.size() - offset >= kMaxHeadBytes;
    }

    // Takes what has arrived, without waiting, until a head is buffered; false once the
    // client has closed or the connection failed.
    bool ReadAhead() {
        // Drops the bytes already consumed, so the buffer holds just what the next request has
        // sent so far.
        if (offset > 0) {
            buffered.erase(0, offset);
            offset = 0;
        }
        char chunk[4096];
        while (!HasHead()) {
            const ssize_t n = ::recv(fd, chunk, sizeof chunk, MSG_DONTWAIT);
            if (n > 0) {
                buffered.append(chunk, static_cast<std::size_t>(n));
            } else if (n == 0) {
                return false;
            } else if (errno != EINTR) {
                // An empty socket is the normal end of reading ahead and keeps the connection;
                // other errors give it up.
                return errno == EAGAIN || errno == EWOULDBLOCK;
            }
        }
        return true;
    }

    bool is_readable() const override { return HasBuffered() || WaitFor(fd, POLLIN, readTimeout); }
    bool is_writable() const override { return WaitFor(fd, POLLOUT, writeTimeout); }

    // Serves buffered bytes first and waits on the socket only when there are none. What the
    // caller has no room for stays buffered: of 16384 bytes received and 4000 asked for, 12384
    // remain for later calls.
    ssize_t read(char* ptr, size_t size) override {
        if (!HasBuffered()) {
            buffered.resize(16 * 1024);
            offset = 0;
            ssize_t n = -1;
            for (;;) {
                if (!WaitFor(fd, POLLIN, readTimeout)) {
                    // The buffer was just enlarged to receive into; left that way, HasBuffered
                    // would take its filler for data from the client.
                    buffered.clear();
                    return -1;
                }
                n = ::recv(fd, buffered.data(), buffered.size(), MSG_DONTWAIT);
                // Readiness can be gone by the time recv runs; with MSG_DONTWAIT that shows as
                // EAGAIN and leads to another timed wait, not an unbounded block.
                if (n >= 0 || (errno != EAGAIN && errno != EINTR)) {
                    break;
                }
            }
            buffered.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
            if (n <= 0) {
                return n;
            }
        }
        const std::size_t count = std::min(size, buffered.size() - offset);
        std::memcpy(ptr, buffered.data() + offset, count);
        offset += count;
        return static_cast<ssize_t>(count);
    }

    // May send only part of the data and returns how much, so the caller has to continue with the
    // rest. MSG_NOSIGNAL makes a closed peer an error return and not a SIGPIPE.
    ssize_t write(const char* ptr, size_t size) override {
        for (;;) {
            if (!WaitFor(fd, POLLOUT, writeTimeout)) {
                return -1;
            }
            const ssize_t n = ::send(fd, ptr, size, MSG_DONTWAIT | MSG_NOSIGNAL);
            if (n >= 0 || (errno != EAGAIN && errno != EINTR)) {
                return n;
            }
        }
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        ip = remoteIp;
        port = remotePort;
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        ip = localIp;
        port = localPort;
    }
    socket_t socket() const override { return fd; }

    static constexpr std::size_t kMaxHeadBytes = 64 * 1024;

private:
    int fd;
    std::chrono::milliseconds readTimeout, writeTimeout;
    std::string buffered;
    std::size_t offset = 0;
    std::string remoteIp, localIp;
    int remotePort = 0, localPort = 0;
};

}  // namespace

// Owned by the table in Run and lent to workers as a raw pointer. Only one side uses it at a time:
// the loop while it is watched, a worker between Dispatch and its return. Destroying it doesn't
// close `fd`.
struct ConnectionServer::Connection {
    Connection(int theFd, const Limits& limits)
        : fd(theFd), stream(theFd, limits.read, limits.write) {}
    int fd;
    ConnectionStream stream;
    std::size_t answered = 0;
    bool keep = true;
};

ConnectionServer::ConnectionServer() : ConnectionServer(Limits{}) {}

ConnectionServer::ConnectionServer(Limits l) : limits(l) {}

ConnectionServer::~ConnectionServer() {
    if (listenFd >= 0) {
        ::close(listenFd);
    }
    // Run leaves this descriptor open, so a Stop that comes after Run has returned still writes to
    // a valid eventfd.
    if (wakeFd >= 0) {
        ::close(wakeFd);
    }
}

int ConnectionServer::CurrentSocket() {
    return currentSocket;
}

void ConnectionServer::CloseAfterAnswer() {
    closeAfterAnswer = true;
}

int ConnectionServer::Bind(const std::string& host, int port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0 || !found) {
        errno = EADDRNOTAVAIL;
        return -1;
    }
    int fd = -1;
    // Remembers the latest failure, since the close and freeaddrinfo calls that follow may change
    // errno before it is reported.
    int lastErrno = EADDRNOTAVAIL;
    // A host name can resolve to several addresses, such as an IPv6 and an IPv4 one; the first
    // that both binds and listens is used.
    for (addrinfo* a = found; a; a = a->ai_next) {
        fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
        if (fd < 0) {
            lastErrno = errno;
            continue;
        }
        // A restart may take a port still in TIME_WAIT; no SO_REUSEPORT, which would let a
        // second server share a port in use and quietly split the requests.
        SetFlag(fd, SOL_SOCKET, SO_REUSEADDR);
        if (::bind(fd, a->ai_addr, a->ai_addrlen) == 0 && ::listen(fd, limits.backlog) == 0) {
            break;
        }
        lastErrno = errno;
        ::close(fd);
        fd = -1;
    }
    freeaddrinfo(found);
    if (fd < 0) {
        errno = lastErrno;
        return -1;
    }
    // Asks the socket for its port, because with port 0 the kernel picks it.
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    int bound = -1;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ::close(fd);
        return -1;
    }
    NumericHost(addr, len, bound);
    wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd < 0) {
        ::close(fd);
        return -1;
    }
    listenFd = fd;
    // The HTTP layer stops streaming a body once this is invalid, as at a shutdown.
    svr_sock_ = fd;
    listening = true;
    return bound;
}

// Adds to the eventfd's counter, so several wakes before the loop reads it merge into one event.
// The loop therefore has to take everything returned each time.
void ConnectionServer::Wake() {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(wakeFd, &one, sizeof one);
}

void ConnectionServer::Stop() {
    // Set before the wake, so the loop sees it when it comes round. If the loop had just passed
    // its check, the pending eventfd count makes epoll_wait return at once. It is never cleared,
    // so a stopped server can't be run again.
    stopping = true;
    if (wakeFd >= 0) {
        Wake();
    }
}

void ConnectionServer::Dispatch(Connection* connection) {
    {
        std::lock_guard lock(mutex);
        work.push_back(connection);
        // Workers only answer requests, so a new one is needed only when all are busy (a delay
        // fault holds one for as long as it lasts).
        if (idleWorkers < work.size() && workers.size() < limits.maxWorkers) {
            workers.emplace_back([this] { Work(); });
        }
    }
    workAvailable.notify_one();
}

void ConnectionServer::Work() {
    std::unique_lock lock(mutex);
    for (;;) {
        ++idleWorkers;
        workAvailable.wait(lock, [this] { return workersQuit || !work.empty(); });
        --idleWorkers;
        // Tested instead of `workersQuit`, so requests still queued at shutdown are answered
        // before the worker leaves.
        if (work.empty()) {
            return;
        }
        Connection* connection = work.front();
        work.pop_front();
        lock.unlock();
        Answer(*connection);
        lock.lock();
        // Queued before the wake, so the loop finds the connection when it reacts. From here the
        // worker must not touch it, as the loop may destroy it.
        returned.push_back(connection);
        Wake();
    }
}

void ConnectionServer::Answer(Connection& connection) {
    currentSocket = connection.fd;
    // Cleared for each request, because this thread may have served another connection before.
    closeAfterAnswer = false;
    // Counts the current request first: with a limit of 100, the 100th answer is the last on its
    // connection.
    ++connection.answered;
    const bool last = connection.answered >= limits.requestsPerConnection || stopping;
    bool closed = false;
    const bool ok = process_request(connection.stream, last, closed, nullptr);
    if (afterRequest) {
        afterRequest();
    }
    currentSocket = -1;
    connection.keep = ok && !closed && !last && !closeAfterAnswer;
}

void ConnectionServer::Run() {
    const int poller = epoll_create1(EPOLL_CLOEXEC);
    if (poller < 0 || listenFd < 0) {
        if (poller >= 0) {
            ::close(poller);
        }
        listening = false;
        return;
    }
    auto watch = [&](int fd, std::uint32_t events, int op = EPOLL_CTL_ADD) {
        epoll_event e{};
        e.events = events;
        e.data.fd = fd;
        return epoll_ctl(poller, op, fd, &e) == 0;
    };
    watch(wakeFd, EPOLLIN);
    watch(listenFd, EPOLLIN);

    // Holds pointers so that a Connection's address stays the same while it sits in a queue or
    // with a worker.
    std::unordered_map<int, std::unique_ptr<Connection>> connections;
    // Ordered by time, so the first entry is the next to expire; the descriptor separates equal
    // times. `deadlineOf` finds an entry by descriptor, and idle and unidle keep the two in step.
    std::set<std::pair<SteadyClock::time_point, int>> deadlines;  // idle connections only
    std::map<int, SteadyClock::time_point> deadlineOf;
    // Connections dispatched and not yet taken back. The loop doesn't finish a stop until this is
    // 0.
    std::size_t busy = 0;
    bool accepting = true;
    SteadyClock::time_point resumeAccepting{};

    // Destroys the Connection as well, so references to it are dead afterwards. A watched
    // connection must go through unidle first, or its deadline would outlive it and could hit a
    // new client given the same descriptor number.
    auto close = [&](int fd) {
        ::shutdown(fd, SHUT_RDWR);
        ::close(fd);
        connections.erase(fd);
    };
    auto idle = [&](Connection& c, std::chrono::milliseconds wait) {
        const auto at = SteadyClock::now() + wait;
        deadlines.emplace(at, c.fd);
        deadlineOf[c.fd] = at;
        watch(c.fd, EPOLLIN | EPOLLRDHUP);
    };
    // Also needed before Dispatch: while still watched, the loop could read into the stream's
    // buffer at the same time as the worker.
    auto unidle = [&](int fd) {
        auto it = deadlineOf.find(fd);
        if (it != deadlineOf.end()) {
            deadlines.erase({it->second, fd});
            deadlineOf.erase(it);
        }
        epoll_ctl(poller, EPOLL_CTL_DEL, fd, nullptr);
    };
    auto stopAccepting = [&] {
        if (accepting) {
            epoll_ctl(poller, EPOLL_CTL_DEL, listenFd, nullptr);
            accepting = false;
        }
    };

    std::vector<epoll_event> events(256);
    bool stopped = false;
    for (;;) {
        if (stopping && !stopped) {
            stopped = true;
            stopAccepting();
            ::close(listenFd);
            listenFd = -1;
            while (!deadlines.empty()) {
                const int fd = deadlines.begin()->second;
                unidle(fd);
                close(fd);
            }
        }
        if (stopped && busy == 0) {
            break;
        }
        int timeout = -1;
        const auto now = SteadyClock::now();
        auto next = deadlines.empty() ? SteadyClock::time_point::max() : deadlines.begin()->first;
        if (!accepting && !stopped) {
            next = std::min(next, resumeAccepting);
        }
        if (next != SteadyClock::time_point::max()) {
            // Rounded up, since 0.4 ms left cut down to 0 would make the loop spin until the
            // deadline. A deadline already past gives 0, and -1 stays when nothing is due.
            timeout = static_cast<int>(std::max<long>(
                0, std::chrono::ceil<std::chrono::milliseconds>(next - now).count()));
        }
        const int n = epoll_wait(poller, events.data(), static_cast<int>(events.size()), timeout);
        if (n < 0 && errno != EINTR) {
            break;
        }
        for (int i = 0; i < n; ++i) {
            const int fd = events[static_cast<std::size_t>(i)].data.fd;
            if (fd == wakeFd) {
                std::uint64_t count;
                // The counter is reset before the queue is taken. The other way round, a
                // connection returned between the two steps would lose its wake and could wait
                // unnoticed.
                [[maybe_unused]] const ssize_t r = ::read(wakeFd, &count, sizeof count);
                std::vector<Connection*> back;
                {
                    std::lock_guard lock(mutex);
                    back.swap(returned);
                }
                for (Connection* c : back) {
                    --busy;
                    if (!c->keep || stopping) {
                        close(c->fd);
                    } else if (c->stream.HasHead()) {
                        // Its bytes have already left the socket, so epoll might never report
                        // them.
                        ++busy;  // the next request is already here
                        Dispatch(c);
                    } else {
                        idle(*c, limits.keepAliveIdle);
                    }
                }
            } else if (fd == listenFd) {
                for (;;) {
                    const int client = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
                    if (client < 0) {
                        if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS ||
                            errno == ENOMEM) {
                            // Out of descriptors: let the queue wait in the kernel a little.
                            stopAccepting();
                            // The listening socket stays readable while clients queue, so watching
                            // it now would wake the loop again and again without progress.
                            resumeAccepting = SteadyClock::now() + std::chrono::milliseconds(50);
                        }
                        break;
                    }
                    SetFlag(client, IPPROTO_TCP, TCP_NODELAY);
                    auto c = std::make_unique<Connection>(client, limits);
                    idle(*c, limits.firstRequest);
                    connections.emplace(client, std::move(c));
                }
            } else if (auto it = connections.find(fd); it != connections.end()) {
                // A worker takes the connection only once its whole head is here: a client
                // that sends it slowly holds no worker, and its deadline stands meanwhile.
                Connection& c = *it->second;
                if (!c.stream.ReadAhead()) {
                    unidle(fd);
                    close(fd);
                } else if (c.stream.HasHead()) {
                    unidle(fd);
                    ++busy;
                    Dispatch(&c);
                }
            }
        }
        // Expiry is checked after the events, so a head completed in this round has already been
        // dispatched and lost its deadline.
        const auto after = SteadyClock::now();
        while (!deadlines.empty() && deadlines.begin()->first <= after) {
            const int fd = deadlines.begin()->second;
            unidle(fd);
            close(fd);
        }
        if (!accepting && !stopped && after >= resumeAccepting) {
            // If watching fails again, `accepting` stays false and the next round retries.
            accepting = watch(listenFd, EPOLLIN);
        }
    }

    {
        std::lock_guard lock(mutex);
        // Set under the mutex, so a worker can't check the condition, miss the change and then
        // sleep through the notification.
        workersQuit = true;
    }
    workAvailable.notify_all();
    for (std::thread& t : workers) {
        t.join();
    }
    workers.clear();
    // After a normal stop the table is already empty; this covers leaving the loop on an epoll
    // error. It follows the joins because workers may use these sockets until then.
    for (auto& [fd, c] : connections) {
        ::close(fd);
    }
    if (listenFd >= 0) {
        ::close(listenFd);
        listenFd = -1;
    }
    ::close(poller);
    svr_sock_ = INVALID_SOCKET;
    listening = false;
}
