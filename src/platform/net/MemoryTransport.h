// A transport for tests: responses are scripted per URL and a transfer finishes at the first
// Poll after it was started, or, for a held URL, at the first Poll after its release. So a test
// decides in exactly which frame a request finishes. Held transfers time out like real ones, on
// the clock given to UseClock (the engine's), so no test waits in wall time for a time-out;
// without a clock they wait for ever.
//
//   auto transport = std::make_shared<MemoryTransport>();
//   transport->Respond("http://backend/1/matches/7", 200, R"({"result":{}})");
//   transport->Hold("http://backend/1/matches/7");
//   HttpClient client(transport);
//   ...                                       // frames pass, the request stays pending
//   transport->Release("http://backend/1/matches/7");  // finishes at the next Poll
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/net/HttpTransport.h"

struct ScriptedResponse {
    long status = 200;
    std::string body;
    std::string connectionError;  // not empty: the transfer fails with this text instead
};

class MemoryTransport final : public HttpTransport {
public:
    // The response to every later finish of a transfer to url; a URL without one fails to
    // connect.
    void Script(const std::string& url, ScriptedResponse response);
    void Respond(const std::string& url, long status, std::string body);
    void FailConnection(const std::string& url, std::string error);
    // Transfers to url, started before or after, stay pending until released: a server that
    // accepted the connection and does not answer (the idle time-out applies).
    void Hold(const std::string& url);
    // Like Hold, for a server that never completes the connection (the connect time-out
    // applies).
    void HoldUnconnected(const std::string& url);
    // Lets the transfers to url finish at the next Poll and stops holding the URL; returns how
    // many were waiting.
    std::size_t Release(const std::string& url);
    std::size_t ReleaseAll();

    // Every started transfer's URL, in start order.
    const std::vector<std::string>& StartedUrls() const { return started; }
    const std::vector<std::string>& CancelledUrls() const { return cancelled; }
    std::size_t InFlightCount() const { return inFlight.size(); }

    void Start(TransferId id, const TransferSpec& params) override;
    void Cancel(TransferId id) override;
    void Poll(const FinishedHandler& onFinished) override;
    // Never blocks: true when a transfer would finish at the next Poll.
    bool WaitForActivity(int maxMilliseconds) override;
    void UseClock(const Clock* clock) override;

private:
    struct Transfer {
        TransferId id;
        TransferSpec params;
        double startedAt;
    };

    bool IsHeld(const Transfer& transfer) const { return held.count(transfer.params.url) > 0; }
    // The time-out failure of a held transfer whose time has run out, if any.
    std::optional<TransferResult> TimedOut(const Transfer& transfer) const;
    double Now() const;
    TransferResult ResultFor(const Transfer& transfer) const;

    std::map<std::string, ScriptedResponse> scripts;
    std::set<std::string> held;
    std::set<std::string> unconnected;
    const Clock* clock = nullptr;
    std::vector<Transfer> inFlight;  // in start order
    std::vector<std::string> started;
    std::vector<std::string> cancelled;
};
