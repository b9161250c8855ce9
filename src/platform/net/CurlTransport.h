// The real transport: one libcurl multi handle, so transfers never block a frame. A transfer
// goes on the wire in Start; waiting (WaitForActivity, WaitUntil) reads what arrives as it
// arrives, and Poll hands over what has ended. Its connection cache lives as long as the transport,
// and easy handles are recycled, so consecutive requests to one server share a connection. Its
// time-outs run on wall time.
#pragma once

#include <curl/curl.h>

#include <chrono>
#include <cstddef>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/net/HttpTransport.h"

class CurlTransport final : public HttpTransport {
public:
    CurlTransport();
    CurlTransport(const CurlTransport&) = delete;
    CurlTransport& operator=(const CurlTransport&) = delete;
    ~CurlTransport() override;

    void Start(TransferId id, const TransferSpec& params) override;
    void Cancel(TransferId id) override;
    void Poll(const FinishedHandler& onFinished) override;
    bool WaitForActivity(int maxMilliseconds) override;
    void WaitUntil(std::chrono::steady_clock::time_point deadline) override;

    // New connections opened by finished transfers; shows whether connections are reused.
    std::size_t ConnectionsOpened() const { return connectionsOpened; }
    // Transfers that have ended and wait for the next Poll to be reported.
    std::size_t EndedUnreported() const { return ended.size(); }

private:
    struct Transfer;

    using SteadyTime = std::chrono::steady_clock::time_point;

    static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user);
    static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user);
    // Ends the transfers that have received nothing for their idle time-out.
    void EndSilentTransfers(std::vector<std::pair<TransferId, TransferResult>>& finished);
    // Milliseconds until the nearest idle deadline, at most maxMilliseconds.
    int UntilNextDeadline(int maxMilliseconds) const;
    // Runs libcurl's part of every transfer without blocking; ended transfers wait in `ended`.
    void Progress();
    // Blocks on the transfers' sockets up to maxMilliseconds (less when a time-out falls due
    // sooner), then makes progress; true when something was ready.
    bool WaitOnSockets(int maxMilliseconds);
    CURL* TakeHandle();
    void Recycle(CURL* easy);
    TransferResult Conclude(Transfer& transfer, CURLcode code);

    CURLM* multi = nullptr;
    std::unordered_map<TransferId, std::unique_ptr<Transfer>> active;
    // Transfers that ended (or could not be handed to libcurl), reported at the next Poll.
    std::vector<std::pair<TransferId, TransferResult>> ended;
    std::vector<CURL*> idleHandles;
    std::size_t connectionsOpened = 0;
};
