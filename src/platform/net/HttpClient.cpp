/*
 * Turns each GET into a transfer on a transport, and what the transport reports into the caller's
 * finished request. Start registers the request under a fresh id in `pending`, then either hands
 * the transfer over or queues a refusal in `failedAtStart`. Poll drains both sources and passes
 * each result to Finish, which settles the outcome. `pending` holds weak references, so it does
 * not keep a request alive, and an id missing from it means the result is no longer wanted.
 * HttpClient is a thin front over the shared core.
 */
#include "platform/net/HttpClient.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/net/CurlTransport.h"
#include "platform/net/Url.h"
#include "platform/net/internal/HttpClientCore.h"

using platform::HttpOutcome;
using platform::HttpRequestState;
using platform::Status;

namespace {

std::string SecondsText(double seconds) {
    std::ostringstream text;
    text << seconds << " s";
    return text.str();
}

// NaN, infinite, zero and negative settings become 0, which the transport reads as no limit.
double Limit(double seconds) {
    return std::isfinite(seconds) && seconds > 0 ? seconds : 0;
}

}  // namespace

std::string ConnectTimeoutError(double seconds) {
    return "timed out: no connection within " + SecondsText(seconds);
}

std::string IdleTimeoutError(double seconds) {
    return "timed out: nothing received for " + SecondsText(seconds);
}

std::string LowSpeedError(long bytesPerSecond, double seconds) {
    return "too slow: less than " + std::to_string(bytesPerSecond) + " bytes/s for " +
           SecondsText(seconds);
}

// ---- HttpClientCore

HttpClientCore::HttpClientCore(std::shared_ptr<HttpTransport> t, HttpSettings s)
    : transport(std::move(t)), settings(s) {
    if (!transport) {
        throw std::invalid_argument("an HTTP client needs a transport");
    }
}

HttpClientCore::~HttpClientCore() {
    // Refused URLs go first and leave `pending`, so they keep their own error and the loop below
    // does not cancel an id the transport was never given.
    for (auto& [id, result] : failedAtStart) {
        const auto it = pending.find(id);
        if (it == pending.end()) {
            continue;
        }
        if (auto request = it->second.lock()) {
            Finish(*request, std::move(result));
        }
        pending.erase(it);
    }
    for (auto& [id, weak] : pending) {
        transport->Cancel(id);
        if (auto request = weak.lock()) {
            TransferResult result;
            result.outcome =
                Status::Failure(Status::Kind::ConnectionError, "the HTTP client was shut down");
            Finish(*request, std::move(result));
        }
    }
}

std::shared_ptr<HttpRequest> HttpClientCore::Start(std::string url, const RequestOptions& options) {
    // Plain `new`, because the constructor is private and std::make_shared is no friend of
    // HttpRequest.
    std::shared_ptr<HttpRequest> request(new HttpRequest(std::move(url)));
    const TransferId id = nextId++;
    request->owner = weak_from_this();
    request->transferId = id;
    pending.emplace(id, request);
    // The id stays in `pending` and the refusal is queued, so a bad URL takes the same path
    // through Poll as a failed transfer.
    if (std::string problem = WebUrlProblem(request->url); !problem.empty()) {
        TransferResult refused;
        refused.outcome = Status::Failure(HttpOutcome::ConnectionError, std::move(problem));
        failedAtStart.emplace_back(id, std::move(refused));
        return request;
    }
    TransferSpec params;
    params.url = request->url;
    if (options.timeoutSeconds && std::isfinite(*options.timeoutSeconds) &&
        *options.timeoutSeconds > 0) {
        params.timeoutSeconds = options.timeoutSeconds;
    }
    params.connectTimeoutSeconds = Limit(settings.connectTimeoutSeconds);
    params.idleTimeoutSeconds = Limit(settings.idleTimeoutSeconds);
    // Both halves must be set for the limit to apply. Rounding up keeps a fraction from becoming
    // 0: 0.4 becomes 1, 2.2 becomes 3.
    if (settings.lowSpeedBytesPerSecond > 0 && Limit(settings.lowSpeedSeconds) > 0) {
        params.lowSpeedBytesPerSecond = settings.lowSpeedBytesPerSecond;
        params.lowSpeedSeconds = std::ceil(settings.lowSpeedSeconds);
    }
    params.maxBodyBytes = HttpClient::kMaxBodyBytes;
    transport->Start(id, params);
    return request;
}

void HttpClientCore::Poll() {
    // Collected first, so that the transport is not re-entered while it reports.
    std::vector<std::pair<TransferId, TransferResult>> finished = std::move(failedAtStart);
    failedAtStart.clear();
    transport->Poll([&finished](TransferId id, TransferResult&& result) {
        finished.emplace_back(id, std::move(result));
    });
    for (auto& [id, result] : finished) {
        const auto it = pending.find(id);
        if (it == pending.end()) {
            continue;  // cancelled after the transport had finished it
        }
        // Null when the caller has already dropped the request; the result is then discarded.
        std::shared_ptr<HttpRequest> request = it->second.lock();
        pending.erase(it);
        if (request) {
            Finish(*request, std::move(result));
        }
    }
}

bool HttpClientCore::WaitForActivity(int maxMilliseconds) {
    if (pending.empty()) {
        return false;
    }
    // A queued refusal is already something for Poll to deliver, so blocking would only delay it.
    if (!failedAtStart.empty()) {
        return true;
    }
    return transport->WaitForActivity(std::max(maxMilliseconds, 0));
}

// An id that has already finished is not in `pending`, so the call does nothing. If Poll has
// collected a result but not delivered it yet, erasing the id here makes Poll skip it.
void HttpClientCore::Abandon(TransferId id) {
    if (pending.erase(id) == 0) {
        return;
    }
    // A refusal still queued here never reached the transport, so only other ids are cancelled
    // there.
    if (std::erase_if(failedAtStart, [id](const auto& entry) { return entry.first == id; }) == 0) {
        transport->Cancel(id);
    }
}

// `owner` is cleared because no transfer is left to cancel, and `state` turns to Done last, once
// status, body and result are in place.
void HttpClientCore::Finish(HttpRequest& request, TransferResult&& result) {
    request.owner.reset();
    request.statusCode = result.status;
    Status outcome;
    if (!result.outcome) {
        // Every transport failure but a refused answer, a time-out too, is a connection error
        // to the caller.
        std::string why = std::move(result.outcome.message);
        const HttpOutcome kind = result.outcome.kind == Status::Kind::Refused
                                     ? HttpOutcome::Refused
                                     : HttpOutcome::ConnectionError;
        outcome = Status::Failure(kind, why.empty() ? "connection failed" : std::move(why));
        // A wrong base URL or a server that is down shows here first: the person running the
        // program sees it, not only the component that gets the outcome.
        Log::Warning("HTTP request " + outcome.message + ": " + request.url);
    } else if (result.body.size() > HttpClient::kMaxBodyBytes) {
        // Covers a transport that does not enforce maxBodyBytes itself. Exactly 33554432 bytes
        // still pass; one more is refused and the request's body stays empty.
        outcome =
            Status::Failure(HttpOutcome::Refused, BodyTooLargeError(HttpClient::kMaxBodyBytes));
        Log::Warning("HTTP request " + outcome.message + ": " + request.url);
    } else {
        request.body = std::move(result.body);
        // The body is already stored, so an error page stays readable: 404 gives a protocol error,
        // while 399 leaves the default outcome, a success.
        if (request.statusCode >= 400) {
            outcome = Status::Failure(HttpOutcome::ProtocolError,
                                      "HTTP status " + std::to_string(request.statusCode));
        }
    }
    request.result = std::move(outcome);
    request.state = HttpRequestState::Done;
}

// ---- HttpClient

HttpClient::HttpClient(HttpSettings settings)
    : HttpClient(std::make_shared<CurlTransport>(), settings) {}

HttpClient::HttpClient(std::shared_ptr<HttpTransport> transport, HttpSettings settings)
    : core(std::make_shared<HttpClientCore>(std::move(transport), settings)) {}

// Requests hold the core weakly, so releasing it here normally runs ~HttpClientCore, which ends
// whatever is pending.
HttpClient::~HttpClient() = default;

std::shared_ptr<HttpRequest> HttpClient::Get(std::string url, RequestOptions options) {
    return core->Start(std::move(url), options);
}

void HttpClient::Poll() {
    core->Poll();
}

bool HttpClient::WaitForActivity(int maxMilliseconds) {
    return core->WaitForActivity(maxMilliseconds);
}

void HttpClient::WaitUntil(std::chrono::steady_clock::time_point deadline) {
    core->Transport().WaitUntil(deadline);
}

std::size_t HttpClient::PendingCount() const {
    return core->PendingCount();
}

void HttpClient::UseClock(const Clock* clock) {
    core->Transport().UseClock(clock);
}

const HttpSettings& HttpClient::Settings() const {
    return core->Settings();
}

// A limit that is off counts as 0 in the comparison; with the defaults of 10 and 15 the result is
// 15.
double HttpClient::LongestSilenceSeconds() const {
    return std::max(Limit(Settings().connectTimeoutSeconds), Limit(Settings().idleTimeoutSeconds));
}
