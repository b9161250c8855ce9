// HTTP GETs for the main thread, polled by the frame loop. Bodies are handed over as bytes:
// pictures are decoded by the caller (DecodeDownloadedPicture).
//
//   HttpClient client;                                   // libcurl underneath
//   auto listing = client.Get(url, {.timeoutSeconds = 3});
//   auto flag = client.Get(flagUrl);
//   // every frame: client.Poll(); routines resume when their request IsDone()
//
// Rules every transport shares:
// - Every request ends at a Poll after the Get that started it, never inside it, so a routine
//   that starts a request and then publishes a state sees the request's end after that state.
// - Only http and https URLs are fetched; anything else ends (at the next Poll) as a connection
//   error and never reaches the transport. Up to 5 redirects are followed, to http or https
//   only.
// - A body over kMaxBodyBytes, more than 5 redirects, a redirect to anything but http or https
//   and headers over libcurl's limit are refused answers; a body is never buffered whole.
// - An HTTP status of 400 or above is a protocol error whose body is kept.
// - A transfer that does not connect within HttpSettings::connectTimeoutSeconds, receives
//   nothing for idleTimeoutSeconds, or receives less than lowSpeedBytesPerSecond for
//   lowSpeedSeconds, is a connection error and writes its own log line, so a server that
//   accepts and never answers, or answers a byte at a time, cannot keep a screen waiting.
// - Dropping the last reference to an unfinished request cancels its transfer at once.
// - Destroying the client ends every unfinished request as a connection error.
//
// Nothing here is locked: only the main thread may touch the client and its requests.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "platform/net/HttpRequest.h"
#include "platform/net/HttpTransport.h"

struct RequestOptions {
    // Limit for the whole transfer; none (or a value that is not positive) means no time-out.
    // Running out of time is a connection error.
    std::optional<double> timeoutSeconds;
};

// Time-outs of every request of a client (zero or less: none). Real time over libcurl; the
// clock given to UseClock for a transport without a real network.
struct HttpSettings {
    double connectTimeoutSeconds = 10;
    double idleTimeoutSeconds = 15;
    // Over libcurl only, in whole seconds (rounded up).
    long lowSpeedBytesPerSecond = 1024;
    double lowSpeedSeconds = 15;
};

class HttpClient {
public:
    static constexpr std::size_t kMaxBodyBytes = 32u * 1024u * 1024u;

    explicit HttpClient(HttpSettings settings = {});  // over libcurl
    explicit HttpClient(std::shared_ptr<HttpTransport> transport, HttpSettings settings = {});
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;
    ~HttpClient();

    // The caller keeps the handle for as long as it wants the result.
    [[nodiscard]] std::shared_ptr<HttpRequest> Get(std::string url, RequestOptions options = {});
    // Once per frame: advances every transfer without blocking and finishes the requests whose
    // transfers ended.
    void Poll();
    // Blocks up to maxMilliseconds for network activity; returns at once when nothing is
    // pending. For hosts in virtual time, so that waiting requests keep pace with wall time.
    bool WaitForActivity(int maxMilliseconds);
    // For hosts on the real clock, between frames: until `deadline` the transfers in flight
    // take what arrives as it arrives, so that an answer is handed over at the next frame's
    // Poll; without one it sleeps.
    void WaitUntil(std::chrono::steady_clock::time_point deadline);
    // Requests started and neither finished nor dropped.
    std::size_t PendingCount() const;
    // The clock a scripted transport times its transfers out on (the engine's, in tests).
    void UseClock(const Clock* clock);
    const HttpSettings& Settings() const;
    // The longest a pending request can go without finishing or making progress: hosts that
    // wait for requests never wait longer than this for one frame.
    double LongestSilenceSeconds() const;

private:
    std::shared_ptr<HttpClientCore> core;
};
