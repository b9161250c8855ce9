// One HTTP GET as its caller sees it: a handle that finishes once, with one outcome.
//
//   std::shared_ptr<HttpRequest> request = client.Get(url);
//   co_await request;                          // the engine checks IsDone() once per frame
//   if (request->Outcome() == platform::HttpOutcome::ConnectionError) { log(request->Error()); }
//
// Dropping the last reference to a request that has not finished cancels its transfer; its
// result is never delivered. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/engine/Status.h"

namespace platform {

// A finished request's outcome: a connection error (no usable response: refused, dropped, timed
// out, bad URL), a refused answer (one that arrived and is not taken: too large, too many
// redirects, a redirect to a scheme that is not fetched, headers too long), a protocol error (an
// HTTP status of 400 or above; the body is still available) or a success.
using HttpOutcome = Status::Kind;

// Whether a request has finished; its outcome is known only once it has.
enum class HttpRequestState { InProgress, Done };

}  // namespace platform

class HttpClientCore;

class HttpRequest {
public:
    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;
    ~HttpRequest();

    platform::HttpRequestState State() const { return state; }
    bool IsDone() const { return state == platform::HttpRequestState::Done; }
    // The outcome once done; until then a connection error, as no response has arrived yet.
    platform::HttpOutcome Outcome() const { return result.kind; }
    // The outcome with its error text.
    const platform::Status& GetStatus() const { return result; }
    // The final HTTP status code after redirects; 0 when no response arrived.
    long HttpStatusCode() const { return statusCode; }
    // The body as received; pictures too, for the caller to decode.
    const std::string& Text() const { return body; }
    // Why the request failed ("HTTP status 404" for a protocol error); empty on success.
    const std::string& Error() const { return result.message; }
    // The URL as requested.
    const std::string& Url() const { return url; }

private:
    friend class HttpClientCore;
    explicit HttpRequest(std::string url);

    std::string url;
    platform::HttpRequestState state = platform::HttpRequestState::InProgress;
    platform::Status result{platform::HttpOutcome::ConnectionError, "the request has not finished"};
    long statusCode = 0;
    std::string body;
    // Set while a transfer runs, so that dropping the request cancels it.
    std::weak_ptr<HttpClientCore> owner;
    std::uint64_t transferId = 0;
};
