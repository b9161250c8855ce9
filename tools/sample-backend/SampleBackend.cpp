#include "SampleBackend.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <pthread.h>
#include <sys/socket.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <mutex>
#include <thread>

#include <httplib.h>

#include "SampleBackendAccessLog.h"
#include "SampleBackendFaults.h"
#include "SampleBackendFiles.h"

#ifndef KLO_SAMPLE_DATA_DIR
#define KLO_SAMPLE_DATA_DIR "data"
#endif

namespace {

constexpr std::size_t kMaxFileBytes = 64u << 20;

std::string ErrorBody(int status, std::string_view message) {
    return "{\"status\":" + std::to_string(status) + ",\"message\":\"" + std::string(message) +
           "\",\"result\":[]}";
}

std::string_view ErrorMessage(int status) {
    switch (status) {
        case 400:
            return "bad request";
        case 404:
            return "not found";
        case 405:
            return "method not allowed";
        case 413:
            return "payload too large";
        case 414:
            return "uri too long";
        case 500:
            return "internal error";
        default:
            return "error";
    }
}

void SetError(httplib::Response& res, int status) {
    res.status = status;
    res.set_content(ErrorBody(status, ErrorMessage(status)), "application/json; charset=utf-8");
}

int PortOf(const sockaddr_storage& addr) {
    if (addr.ss_family == AF_INET) {
        return ntohs(reinterpret_cast<const sockaddr_in&>(addr).sin_port);
    }
    if (addr.ss_family == AF_INET6) {
        return ntohs(reinterpret_cast<const sockaddr_in6&>(addr).sin6_port);
    }
    return -1;
}

std::string HostOf(const sockaddr_storage& addr, socklen_t len) {
    char host[NI_MAXHOST] = {};
    if (getnameinfo(reinterpret_cast<const sockaddr*>(&addr), len, host, sizeof host, nullptr, 0,
                    NI_NUMERICHOST) != 0) {
        return {};
    }
    return host;
}

// The HTTP layer gives a handler no way to close its connection without answering, so find
// the connection's socket among this process's descriptors by its two endpoints and shut it
// down: the client then sees the connection end before any byte of a response.
bool ShutDownConnection(int serverPort, const httplib::Request& req) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
        const std::string name = entry.path().filename().string();
        int fd = -1;
        if (std::from_chars(name.data(), name.data() + name.size(), fd).ec != std::errc()) {
            continue;
        }
        sockaddr_storage local{}, peer{};
        socklen_t localLen = sizeof local, peerLen = sizeof peer;
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localLen) != 0 ||
            PortOf(local) != serverPort ||
            getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLen) != 0 ||
            PortOf(peer) != req.remote_port || HostOf(peer, peerLen) != req.remote_addr) {
            continue;
        }
        return ::shutdown(fd, SHUT_RDWR) == 0;
    }
    return false;
}

}  // namespace

std::filesystem::path SampleBackendOptions::DefaultDataDir() {
    return KLO_SAMPLE_DATA_DIR;
}

struct SampleBackend::Impl {
    // Requests on one connection are handled one after another on one worker thread, so the
    // thread remembers which access-log entry belongs to its current request.
    enum class Phase { None, Pending, Done };
    struct Current {
        const Impl* owner = nullptr;
        std::uint64_t id = 0;
        Phase phase = Phase::None;
    };
    static thread_local Current current;

    ::AccessLog log;

    mutable std::mutex rulesMutex;
    std::shared_ptr<const std::vector<FaultRule>> rules =
        std::make_shared<const std::vector<FaultRule>>();

    // Set before the server thread starts, read-only while it runs.
    std::optional<DataFolder> folder;
    std::string baseUrl;
    int port = 0;

    std::unique_ptr<httplib::Server> server;
    std::thread thread;
    std::atomic<bool> listenEnded{false};

    std::mutex stopMutex;
    std::condition_variable stopSignal;
    bool stopping = false;

    std::shared_ptr<const std::vector<FaultRule>> Rules() const {
        std::lock_guard lock(rulesMutex);
        return rules;
    }
    void SetRules(std::vector<FaultRule> parsed) {
        auto next = std::make_shared<const std::vector<FaultRule>>(std::move(parsed));
        std::lock_guard lock(rulesMutex);
        rules = std::move(next);
    }

    void Arrive(const httplib::Request& req) {
        if (current.owner == this && current.phase == Phase::Pending) {
            // The previous request on this thread never got as far as an answer.
            log.Complete(current.id, "drop");
        }
        current = Current{this, log.Arrive(req.method, req.target), Phase::Pending};
    }
    void Finish(std::string status) {
        if (current.owner == this && current.phase == Phase::Pending) {
            log.Complete(current.id, std::move(status));
            current.phase = Phase::Done;
        }
    }
    void Logged(const httplib::Request& req, const httplib::Response& res) {
        if (current.owner == this && current.phase == Phase::Pending) {
            log.Complete(current.id, std::to_string(res.status));
        } else if (current.owner != this || current.phase == Phase::None) {
            log.Add(req.method, req.target, std::to_string(res.status));
        }
        current = Current{this, 0, Phase::None};
    }

    // Waits `ms` milliseconds unless the server is stopping.
    void Delay(long ms) {
        std::unique_lock lock(stopMutex);
        stopSignal.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stopping; });
    }

    void Answer(const httplib::Request& req, httplib::Response& res) const {
        const auto relative = RouteToFile(req.path);
        const auto file = relative ? folder->Resolve(*relative) : std::nullopt;
        if (!file) {
            SetError(res, 404);
            return;
        }
        auto data = ReadWholeFile(*file, kMaxFileBytes);
        if (!data) {
            SetError(res, 500);
            return;
        }
        const std::string type = ContentTypeFor(*file);
        if (type.rfind("application/json", 0) == 0) {
            *data = ReplaceBase(std::move(*data), baseUrl);
        }
        res.status = 200;
        res.set_content(std::move(*data), type);
    }

    void Serve(const httplib::Request& req, httplib::Response& res) {
        const auto activeRules = Rules();
        const FaultRule* fault = FindFault(*activeRules, req.target);
        if (fault && fault->action == FaultAction::Drop) {
            Finish("drop");
            if (!ShutDownConnection(port, req)) {
                // Not expected; a response that ends right after its headers is the closest
                // thing to no answer that is still available.
                res.status = 200;
                res.set_content_provider(
                    1, "application/octet-stream",
                    [](std::size_t, std::size_t, httplib::DataSink&) { return false; });
            }
            return;
        }
        if (fault && fault->action == FaultAction::Delay) {
            Delay(fault->value);
        }
        Answer(req, res);
        if (fault && fault->action == FaultAction::Status) {
            res.status = static_cast<int>(fault->value);
        } else if (fault && fault->action == FaultAction::Garbage) {
            res.body = std::string(GarbageBody());
        } else if (fault && fault->action == FaultAction::Truncate &&
                   static_cast<std::size_t>(fault->value) < res.body.size()) {
            auto body = std::make_shared<const std::string>(std::move(res.body));
            const std::size_t keep = static_cast<std::size_t>(fault->value);
            const std::string type = res.get_header_value("Content-Type");
            res.body.clear();
            res.headers.erase("Content-Type");
            res.set_content_provider(
                body->size(), type,
                [body, keep](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                    // Returning false ends the transfer and closes the connection short of
                    // the length that Content-Length announced.
                    if (offset >= keep) {
                        return false;
                    }
                    return sink.write(body->data() + offset, keep - offset);
                });
        }
        Finish(std::to_string(res.status));
    }

    void Configure(httplib::Server& srv) {
        srv.set_keep_alive_max_count(100);
        // Headers and body go out in separate writes: without this, Nagle's algorithm holds the
        // body until the client's delayed acknowledgement, some 40 ms per request.
        srv.set_tcp_nodelay(true);
        // Short, so that stopping never waits long for an idle kept-alive connection.
        srv.set_keep_alive_timeout(1);
        srv.set_read_timeout(5, 0);
        srv.set_write_timeout(5, 0);
        srv.set_payload_max_length(64 * 1024);
        // SO_REUSEADDR so a restart may take a port still in TIME_WAIT, but not the HTTP
        // layer's default SO_REUSEPORT, which would let a second server share a port that is
        // in use and quietly split the requests between the two.
        srv.set_socket_options([](int sock) {
            int yes = 1;
            setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        });
        srv.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
            Arrive(req);
            if (req.method != "GET" && req.method != "HEAD") {
                SetError(res, 405);
                res.set_header("Allow", "GET, HEAD");
                Finish("405");
                return httplib::Server::HandlerResponse::Handled;
            }
            return httplib::Server::HandlerResponse::Unhandled;
        });
        srv.Get(".*",
                [this](const httplib::Request& req, httplib::Response& res) { Serve(req, res); });
        // Errors that the HTTP layer produces by itself get the backend's error body; answers
        // that already carry a body (status faults keep the normal one) are left alone.
        srv.set_error_handler(httplib::Server::HandlerWithResponse(
            [](const httplib::Request&, httplib::Response& res) {
                if (!res.body.empty() || res.content_provider_) {
                    return httplib::Server::HandlerResponse::Unhandled;
                }
                SetError(res, res.status);
                return httplib::Server::HandlerResponse::Handled;
            }));
        srv.set_logger([this](const httplib::Request& req, const httplib::Response& res) {
            Logged(req, res);
        });
    }
};

thread_local SampleBackend::Impl::Current SampleBackend::Impl::current;

SampleBackend::SampleBackend(Options opts) : options(std::move(opts)), impl(new Impl) {}

SampleBackend::~SampleBackend() {
    Stop();
}

bool SampleBackend::Start(std::string* error) {
    auto fail = [&](std::string message) {
        lastError = std::move(message);
        if (error) {
            *error = lastError;
        }
        return false;
    };
    if (Running()) {
        return fail("already running at " + BaseUrl());
    }
    if (options.host.empty()) {
        return fail("no host to listen on");
    }
    if (options.port < 0 || options.port > 65535) {
        return fail("port " + std::to_string(options.port) + " is out of range (0-65535)");
    }
    std::string why;
    auto folder = DataFolder::Open(options.dataDir, &why);
    if (!folder) {
        return fail(why);
    }
    std::vector<FaultRule> rules;
    if (!ParseFaultRules(options.faults, rules, &why)) {
        return fail(why);
    }
    if (!options.accessLogFile.empty() && !impl->log.OpenFile(options.accessLogFile, &why)) {
        return fail(why);
    }

    auto server = std::make_unique<httplib::Server>();
    impl->Configure(*server);
    errno = 0;
    int port = options.port;
    if (port == 0) {
        port = server->bind_to_any_port(options.host);
    } else if (!server->bind_to_port(options.host, port)) {
        port = -1;
    }
    if (port <= 0) {
        const int err = errno;
        impl->log.CloseFile();
        return fail("cannot listen on " + options.host + ":" + std::to_string(options.port) +
                    (err ? std::string(": ") + std::strerror(err) : std::string()));
    }

    impl->SetRules(std::move(rules));
    impl->folder = std::move(folder);
    impl->port = port;
    const bool ipv6 = options.host.find(':') != std::string::npos;
    impl->baseUrl = "http://" + (ipv6 ? "[" + options.host + "]" : options.host) + ":" +
                    std::to_string(port) + "/";
    {
        std::lock_guard lock(impl->stopMutex);
        impl->stopping = false;
    }
    impl->listenEnded = false;
    impl->server = std::move(server);
    impl->thread = std::thread([state = impl.get()] {
        // Writing to a connection the client (or a drop fault) has closed must fail with
        // EPIPE, not end the process. The HTTP layer's workers start on this thread and
        // inherit the mask, and the rest of the process is left as it was.
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
        state->server->listen_after_bind();
        state->listenEnded = true;
    });
    // stop() only works once the server loop has begun, so wait for that before handing out
    // the address; connections made meanwhile already queue on the bound socket.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!impl->server->is_running() && !impl->listenEnded &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!impl->server->is_running()) {
        Stop();
        return fail("the server on " + options.host + ":" + std::to_string(port) +
                    " did not start");
    }
    lastError.clear();
    return true;
}

void SampleBackend::Stop() {
    if (!impl->server) {
        return;
    }
    {
        std::lock_guard lock(impl->stopMutex);
        impl->stopping = true;
    }
    impl->stopSignal.notify_all();
    // Until the loop runs, stop() would have nothing to stop; Start() waits for it, but a
    // loop that ended by itself is fine too.
    while (!impl->server->is_running() && !impl->listenEnded) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    impl->server->stop();
    if (impl->thread.joinable()) {
        impl->thread.join();
    }
    impl->server.reset();
    impl->log.CompleteAll("drop");
    impl->log.CloseFile();
    impl->baseUrl.clear();
    impl->port = 0;
}

bool SampleBackend::Running() const {
    return impl->server != nullptr;
}

std::string SampleBackend::BaseUrl() const {
    return impl->baseUrl;
}

int SampleBackend::Port() const {
    return impl->port;
}

bool SampleBackend::SetFaults(const std::vector<std::string>& rules, std::string* error) {
    std::vector<FaultRule> parsed;
    if (!ParseFaultRules(rules, parsed, error)) {
        return false;
    }
    options.faults = rules;
    impl->SetRules(std::move(parsed));
    return true;
}

std::vector<std::string> SampleBackend::AccessLog() const {
    return impl->log.Lines();
}

bool SampleBackend::WaitForAccessLog(std::size_t count, std::chrono::milliseconds timeout) const {
    return impl->log.WaitForLines(count, timeout);
}

void SampleBackend::ClearAccessLog() {
    impl->log.Clear();
}

std::size_t SampleBackend::RequestsInProgress() const {
    return impl->log.Pending();
}
