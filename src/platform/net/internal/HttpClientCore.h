// Internal to the HTTP client: the state that requests point back to, so that a request can
// cancel its own transfer when dropped, and outlive the client safely.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/net/HttpClient.h"

class HttpClientCore : public std::enable_shared_from_this<HttpClientCore> {
public:
    HttpClientCore(std::shared_ptr<HttpTransport> transport, HttpSettings settings);
    HttpClientCore(const HttpClientCore&) = delete;
    HttpClientCore& operator=(const HttpClientCore&) = delete;
    ~HttpClientCore();

    std::shared_ptr<HttpRequest> Start(std::string url, const RequestOptions& options);
    void Poll();
    bool WaitForActivity(int maxMilliseconds);
    std::size_t PendingCount() const { return pending.size(); }
    const HttpSettings& Settings() const { return settings; }
    HttpTransport& Transport() { return *transport; }

    // Called by a request that is destroyed before it finished.
    void Abandon(TransferId id);

private:
    static void Finish(HttpRequest& request, TransferResult&& result);

    std::shared_ptr<HttpTransport> transport;
    HttpSettings settings;
    // Weak: the caller's handle alone keeps a request alive.
    std::unordered_map<TransferId, std::weak_ptr<HttpRequest>> pending;
    // Requests refused before any transfer (a URL that is not fetched): they fail at the next
    // Poll, as every request ends, never inside the Get that started them.
    std::vector<std::pair<TransferId, TransferResult>> failedAtStart;
    TransferId nextId = 1;
};
