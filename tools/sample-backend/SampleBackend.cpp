/*
 * Serves a folder of sample data over HTTP on a thread of its own, with faults on request. A
 * request is entered in the access log before routing, answered by Serve, and its entry is closed
 * with a status or "drop". A thread-local record links the worker thread to that entry, so the
 * several places that can close it do so once. Start fills the shared state before the server
 * thread exists, and only the fault rules are replaced while it runs, as a whole and under a lock.
 * Stop wakes delayed requests, joins the thread and closes what is left in the log.
 */
#include "SampleBackend.h"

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
#include "SampleBackendLive.h"
#include "SampleBackendServer.h"
#include "platform/engine/Installation.h"

namespace {

// 64 MiB, or 67,108,864 bytes. A file that ReadFileText returns nothing for is answered with 500.
constexpr std::size_t kMaxFileBytes = 64u << 20;

// The message is inserted unescaped, so it must hold no quotes or backslashes. Status 404 gives
// {"status":404,"message":"not found","result":[]}.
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

}  // namespace

std::filesystem::path SampleBackendOptions::DefaultDataDir() {
    return ShippedFile("sample-data");
}

struct SampleBackend::Impl {
    // A request is handled from start to end on one worker thread, so the thread remembers
    // which access-log entry belongs to its current request.
    enum class Phase { None, Pending, Done };
    // The record is shared by all backends that run on a thread, so owner tells whose log the id
    // belongs to. Pending means the entry is still open, Done that it has its status but the
    // logger has not run yet.
    struct Current {
        const Impl* owner = nullptr;
        std::uint64_t id = 0;
        Phase phase = Phase::None;
    };
    static thread_local Current current;

    ::AccessLog log;

    // Guards the pointer only; the vector behind it is const and is replaced, not edited.
    mutable std::mutex rulesMutex;
    std::shared_ptr<const std::vector<FaultRule>> rules =
        std::make_shared<const std::vector<FaultRule>>();

    // Set before the server thread starts, read-only while it runs.
    std::optional<DataFolder> folder;
    std::unique_ptr<LiveDay> live;  // with a live speed only
    double liveSpeed = 0;
    std::function<double()> liveClock;
    std::string baseUrl;
    int port = 0;

    std::unique_ptr<ConnectionServer> server;
    std::thread thread;

    std::mutex stopMutex;
    std::condition_variable stopSignal;
    bool stopping = false;

    // Hands out a shared reference, so a request keeps the rules it started with even if SetRules
    // replaces them meanwhile.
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
    // Does nothing unless the entry is open, so a status once given is not overwritten.
    void Finish(std::string status) {
        if (current.owner == this && current.phase == Phase::Pending) {
            log.Complete(current.id, std::move(status));
            current.phase = Phase::Done;
        }
    }
    // An open entry gets the response's status, and a finished one is left as it is. With no
    // entry, the request was answered without passing the pre-routing handler, so a complete line
    // is added at once. The record is then reset for the thread's next request.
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
        // The condition is checked before waiting too, so a request that reaches this point after
        // Stop has begun does not wait at all.
        stopSignal.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stopping; });
    }

    void Answer(const httplib::Request& req, httplib::Response& res) {
        const auto relative = RouteToFile(req.path);
        // A path with no route and a route with no file in the folder both end as 404.
        const auto file = relative ? folder->Resolve(*relative) : std::nullopt;
        if (!file) {
            SetError(res, 404);
            return;
        }
        auto data = ReadFileText(*file, kMaxFileBytes);
        if (!data) {
            SetError(res, 500);
            return;
        }
        const std::string type = ContentTypeFor(*file);
        // Compares the start only, as a charset may follow the type.
        if (type.rfind("application/json", 0) == 0) {
            if (live) {
                if (const auto route = MatchRouteOf(req.path)) {
                    // The clock's seconds are multiplied by the speed: 2 seconds at speed 60 are
                    // passed as 120. An empty result leaves the file's text as it is. The base
                    // address is filled in afterwards, so it reaches rewritten text too.
                    if (auto now = live->Rewrite(*route, *data, liveClock() * liveSpeed)) {
                        *data = std::move(*now);
                    }
                }
            }
            *data = ReplaceBase(std::move(*data), baseUrl);
        }
        res.status = 200;
        res.set_content(*data, type);
    }

    void Serve(const httplib::Request& req, httplib::Response& res) {
        // Has to stay in scope for the whole method, as fault points into this vector.
        const auto activeRules = Rules();
        const FaultRule* fault = FindFault(*activeRules, req.target);
        if (fault && fault->action == FaultAction::Drop) {
            // Logged before the connection is cut, so a client that notices the end already finds
            // the line. It also keeps the logger from adding a status later.
            Finish("drop");
            const int socket = ConnectionServer::CurrentSocket();
            if (socket < 0 || ::shutdown(socket, SHUT_RDWR) != 0) {
                // Not expected; a response that ends right after its headers is the closest
                // thing to no answer that is still available.
                res.status = 200;
                // Announces one byte and then fails to deliver it, so the answer stays incomplete.
                res.set_content_provider(
                    1, "application/octet-stream",
                    [](std::size_t, std::size_t, httplib::DataSink&) { return false; });
            }
            return;
        }
        if (fault && fault->action == FaultAction::Delay) {
            // Waits before the file is read, so live data is that of the moment of the answer and
            // not of the arrival.
            Delay(fault->value);
        }
        Answer(req, res);
        if (fault && fault->action == FaultAction::Status) {
            // Only the status changes; the body stays the one Answer made.
            res.status = static_cast<int>(fault->value);
        } else if (fault && fault->action == FaultAction::Garbage) {
            res.body = std::string(GarbageBody());
        } else if (fault && fault->action == FaultAction::Truncate &&
                   static_cast<std::size_t>(fault->value) < res.body.size()) {
            // The provider runs after this method has returned, so it shares ownership of the
            // body. With a value of 100 and a body of 250 bytes, 250 are announced, bytes 0 to 99
            // are sent, and the call at offset 100 ends the transfer. A value of at least the
            // body's size leaves the answer whole.
            auto body = std::make_shared<const std::string>(std::move(res.body));
            const std::size_t keep = static_cast<std::size_t>(fault->value);
            const std::string type = res.get_header_value("Content-Type");
            res.body.clear();
            // set_content_provider adds the type again, and headers may repeat, so the old one is
            // removed first.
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
        // Runs before the response is written, so a client that has its answer finds the line in
        // the log. A write that fails afterwards does not change the status.
        Finish(std::to_string(res.status));
    }

    void Configure(ConnectionServer& srv) {
        // Limits request bodies to 65,536 bytes.
        srv.set_payload_max_length(64 * 1024);
        // A request that never got as far as an answer (a client gone mid-way, a failed write).
        srv.afterRequest = [this] {
            if (current.owner == this && current.phase == Phase::Pending) {
                log.Complete(current.id, "drop");
            }
            // Worker threads are reused, so nothing of this request may remain for the next.
            current = Current{this, 0, Phase::None};
        };
        srv.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
            Arrive(req);
            // HEAD is let through because httplib routes it to the Get handlers.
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
                // With these errors part of the request may still be unread, and on a connection
                // kept open it would be taken for the next request.
                if (res.status == 400 || res.status == 413 || res.status == 414) {
                    ConnectionServer::CloseAfterAnswer();
                }
                // A truncated answer has an empty body but a provider, so both are checked.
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
    // The thread uses impl and must be joined before impl goes; destroying a joinable std::thread
    // ends the process.
    Stop();
}

// Options are checked and the port is bound with the results held in locals, so these failures
// leave the folder, rules and address of the backend unchanged. The log file is the exception and
// is closed again when binding fails.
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

    auto server = std::make_unique<ConnectionServer>();
    impl->Configure(*server);
    // Cleared so that an old error is not reported as the reason; if Bind sets none, the message
    // goes without one.
    errno = 0;
    const int port = server->Bind(options.host, options.port);
    if (port <= 0) {
        const int err = errno;
        impl->log.CloseFile();
        return fail("cannot listen on " + options.host + ":" + std::to_string(options.port) +
                    (err ? std::string(": ") + std::strerror(err) : std::string()));
    }

    impl->SetRules(std::move(rules));
    impl->folder = std::move(folder);
    // Drops the live data of an earlier run, which this one may not want.
    impl->live.reset();
    if (options.liveSpeed > 0) {
        impl->live = std::make_unique<LiveDay>(*impl->folder);
        impl->liveSpeed = options.liveSpeed;
        impl->liveClock = options.liveClock;
        if (!impl->liveClock) {
            // Without a clock from the options, live time starts at zero with each Start.
            const auto started = std::chrono::steady_clock::now();
            impl->liveClock = [started] {
                return std::chrono::duration<double>(std::chrono::steady_clock::now() - started)
                    .count();
            };
        }
    }
    impl->port = port;
    // A colon means an IPv6 address, which needs brackets in a URL to keep its colons apart from
    // the port's.
    const bool ipv6 = options.host.find(':') != std::string::npos;
    // Uses the port that was bound, since options.port may be 0 to let the system choose.
    impl->baseUrl = "http://" + (ipv6 ? "[" + options.host + "]" : options.host) + ":" +
                    std::to_string(port) + "/";
    {
        std::lock_guard lock(impl->stopMutex);
        // Still true after an earlier Stop; left so, delay faults would not wait.
        impl->stopping = false;
    }
    impl->server = std::move(server);
    impl->thread = std::thread([state = impl.get()] {
        // Writes use MSG_NOSIGNAL; blocking SIGPIPE as well keeps any other write to a closed
        // connection from ending the process. Workers start on this thread and inherit the
        // mask, and the rest of the process is left as it was.
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
        state->server->Run();
    });
    lastError.clear();
    return true;
}

void SampleBackend::Stop() {
    // Makes a repeated call harmless, such as the destructor's after an explicit Stop.
    if (!impl->server) {
        return;
    }
    {
        std::lock_guard lock(impl->stopMutex);
        // Set before the server is stopped, so that a delayed request returns at once and does not
        // hold up the join.
        impl->stopping = true;
    }
    impl->stopSignal.notify_all();
    impl->server->Stop();
    if (impl->thread.joinable()) {
        impl->thread.join();
    }
    // Only after the join, as the thread runs inside this object.
    impl->server.reset();
    // Closes open entries while the log file is still open, so their lines can reach it.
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
    // Rules that do not parse leave the current ones in force.
    if (!ParseFaultRules(rules, parsed, error)) {
        return false;
    }
    // Kept because a later Start parses the options again and would otherwise bring back the old
    // rules.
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
    // Counts entries without a status, so an answer that is logged but still being written no
    // longer counts.
    return impl->log.Pending();
}
