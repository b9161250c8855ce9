// HTTP GETs for the main thread: text bodies and decoded pictures, polled by the frame loop.
//
//   HttpClient client;                                   // libcurl underneath
//   auto listing = client.Get(url, {.timeoutSeconds = 3});
//   auto flag = client.GetTexture(flagUrl);
//   // every frame: client.Poll(); routines resume when their request IsDone()
//
// Rules every transport shares:
// - Only http and https URLs are fetched; anything else ends at once as a connection error and
//   never reaches the transport. Up to 5 redirects are followed, to http or https only.
// - A body over kMaxBodyBytes is a connection error; it is never buffered whole.
// - An HTTP status of 400 or above is a protocol error whose body is kept.
// - A picture that is not a PNG or JPEG, is damaged, is larger than 8192 pixels on a side, or
//   finds no room in the picture memory is a connection error with the decoder's reason;
//   Status() still tells what the server sent. A picture is kept no larger than the size the
//   request gives, and requests for one URL at one size share one decoded picture while any
//   holder keeps it.
// - A transfer that does not connect within HttpSettings::connectTimeoutSeconds, or receives
//   nothing for idleTimeoutSeconds, is a connection error and writes its own log line, so a
//   server that accepts and never answers cannot keep a screen waiting for ever.
// - Dropping the last reference to an unfinished request cancels its transfer at once.
// - Destroying the client ends every unfinished request as a connection error.
//
// Nothing here is locked: only the main thread may touch the client and its requests.
#pragma once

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
    // GetTexture: the largest the picture is ever shown at; a larger one is scaled down to fit,
    // aspect kept (0: no bound on that side).
    int pictureWidth = 0;
    int pictureHeight = 0;
};

// Time-outs of every request of a client (zero or less: none). Real time over libcurl; the
// clock given to UseClock for a transport without a real network.
struct HttpSettings {
    double connectTimeoutSeconds = 10;
    double idleTimeoutSeconds = 15;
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
    // Like Get, and on success the body is decoded into Texture().
    [[nodiscard]] std::shared_ptr<HttpRequest> GetTexture(std::string url,
                                                          RequestOptions options = {});

    // Once per frame: advances every transfer without blocking and finishes the requests whose
    // transfers ended.
    void Poll();
    // Blocks up to maxMilliseconds for network activity; returns at once when nothing is
    // pending. For hosts in virtual time, so that waiting requests keep pace with wall time.
    bool WaitForActivity(int maxMilliseconds);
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
