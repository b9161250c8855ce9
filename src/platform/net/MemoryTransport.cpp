/*
 * Answers transfers from a table of scripted responses keyed by URL, with no network behind it.
 * Start only queues; the script is looked up when Poll ends the transfer, so one set or replaced
 * after Start still applies. Transfers to a held URL stay in flight until it is released or a
 * time-out passes on the given clock.
 */
#include "platform/net/MemoryTransport.h"

#include <algorithm>
#include <utility>

#include "platform/engine/Clock.h"

using platform::Status;

void MemoryTransport::Script(const std::string& url, ScriptedResponse response) {
    scripts[url] = std::move(response);
}

void MemoryTransport::Respond(const std::string& url, long status, std::string body) {
    Script(url, ScriptedResponse{status, std::move(body), {}});
}

// An empty text is replaced because ResultFor takes an empty connectionError to mean that a
// response arrived.
void MemoryTransport::FailConnection(const std::string& url, std::string error) {
    Script(url, ScriptedResponse{0, {}, error.empty() ? "connection refused" : std::move(error)});
}

void MemoryTransport::Hold(const std::string& url) {
    held.insert(url);
}

// `held` keeps the transfer waiting; `unconnected` makes the connect time-out apply to it as well.
void MemoryTransport::HoldUnconnected(const std::string& url) {
    held.insert(url);
    unconnected.insert(url);
}

// Ends nothing itself: it counts the transfers in flight to this URL, which the next Poll can
// finish.
std::size_t MemoryTransport::Release(const std::string& url) {
    held.erase(url);
    unconnected.erase(url);
    return static_cast<std::size_t>(
        std::count_if(inFlight.begin(), inFlight.end(),
                      [&url](const Transfer& t) { return t.params.url == url; }));
}

std::size_t MemoryTransport::ReleaseAll() {
    held.clear();
    unconnected.clear();
    return inFlight.size();
}

void MemoryTransport::Start(TransferId id, const TransferSpec& params) {
    inFlight.push_back(Transfer{id, params, Now()});
    started.push_back(params.url);
}

void MemoryTransport::Cancel(TransferId id) {
    const auto it = std::find_if(inFlight.begin(), inFlight.end(),
                                 [id](const Transfer& t) { return t.id == id; });
    if (it != inFlight.end()) {
        cancelled.push_back(it->params.url);
        inFlight.erase(it);
    }
}

// A status of 400 or above is still a success at this level; HttpClientCore::Finish makes it a
// protocol error. The script is copied, not consumed, so it answers later requests too.
TransferResult MemoryTransport::ResultFor(const Transfer& transfer) const {
    TransferResult result;
    const auto it = scripts.find(transfer.params.url);
    if (it == scripts.end()) {
        result.outcome = Status::Failure(Status::Kind::ConnectionError,
                                         "no response scripted for " + transfer.params.url);
    } else if (!it->second.connectionError.empty()) {
        result.outcome = Status::Failure(Status::Kind::ConnectionError, it->second.connectionError);
    } else if (it->second.body.size() > transfer.params.maxBodyBytes) {
        result.outcome =
            Status::Failure(Status::Kind::Refused, BodyTooLargeError(transfer.params.maxBodyBytes));
        result.status = it->second.status;
    } else {
        result.status = it->second.status;
        result.body = it->second.body;
    }
    return result;
}

// Only the pointer is kept, so the clock must outlive its use here. Set it before Start: a
// transfer started without one is stamped 0, and its wait would count from the clock's zero.
void MemoryTransport::UseClock(const Clock* c) {
    clock = c;
}

double MemoryTransport::Now() const {
    return clock != nullptr ? clock->Now() : 0.0;
}

// No bytes arrive while a transfer is held, so both limits count from its start. With connect 10
// and idle 15, an unconnected transfer ends at 10 and a merely held one at 15.
std::optional<TransferResult> MemoryTransport::TimedOut(const Transfer& transfer) const {
    if (clock == nullptr) {
        return std::nullopt;
    }
    const double waited = Now() - transfer.startedAt;
    const double connect = transfer.params.connectTimeoutSeconds;
    const double idle = transfer.params.idleTimeoutSeconds;
    TransferResult result;
    if (unconnected.count(transfer.params.url) > 0 && connect > 0 && waited >= connect) {
        result.outcome = Status::Failure(Status::Kind::TimedOut, ConnectTimeoutError(connect));
    } else if (idle > 0 && waited >= idle) {
        result.outcome = Status::Failure(Status::Kind::TimedOut, IdleTimeoutError(idle));
    } else {
        return std::nullopt;
    }
    return result;
}

void MemoryTransport::Poll(const FinishedHandler& onFinished) {
    std::vector<std::pair<TransferId, TransferResult>> finished;
    std::vector<Transfer> waiting;
    for (Transfer& transfer : inFlight) {
        if (IsHeld(transfer)) {
            if (auto timedOut = TimedOut(transfer)) {
                finished.emplace_back(transfer.id, std::move(*timedOut));
                continue;
            }
            waiting.push_back(std::move(transfer));
        } else {
            finished.emplace_back(transfer.id, ResultFor(transfer));
        }
    }
    // The list is settled before a handler runs, so a handler may call Start or Cancel without
    // disturbing the loop above.
    inFlight = std::move(waiting);
    for (auto& [id, result] : finished) {
        onFinished(id, std::move(result));
    }
}

// Does not block, whatever the limit; true when the next Poll would have something to report.
bool MemoryTransport::WaitForActivity(int) {
    return std::any_of(inFlight.begin(), inFlight.end(),
                       [this](const Transfer& t) { return !IsHeld(t) || TimedOut(t).has_value(); });
}
