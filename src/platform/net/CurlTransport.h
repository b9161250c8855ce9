// The real transport: one libcurl multi handle driven by Poll(), so transfers never block a
// frame. Its connection cache lives as long as the transport, and easy handles are recycled,
// so consecutive requests to one server share a connection. Its time-outs run on wall time.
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

    // New connections opened by finished transfers; shows whether connections are reused.
    std::size_t ConnectionsOpened() const { return connectionsOpened; }

private:
    struct Transfer;

    using SteadyTime = std::chrono::steady_clock::time_point;

    static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user);
    static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user);
    // Ends the transfers that have received nothing for their idle time-out.
    void EndSilentTransfers(std::vector<std::pair<TransferId, TransferResult>>& finished);
    // Milliseconds until the nearest idle deadline, at most maxMilliseconds.
    int UntilNextDeadline(int maxMilliseconds) const;
    CURL* TakeHandle();
    void Recycle(CURL* easy);
    TransferResult Conclude(Transfer& transfer, CURLcode code);

    CURLM* multi = nullptr;
    std::unordered_map<TransferId, std::unique_ptr<Transfer>> active;
    // Transfers that could not be handed to libcurl, reported at the next Poll.
    std::vector<std::pair<TransferId, TransferResult>> unstarted;
    std::vector<CURL*> idleHandles;
    std::size_t connectionsOpened = 0;
};
