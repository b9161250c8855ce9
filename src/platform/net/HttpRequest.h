// One HTTP GET as its caller sees it: a handle that finishes once, with one outcome.
//
//   std::shared_ptr<HttpRequest> request = client.Get(url);
//   co_await request;                          // the engine checks IsDone() once per frame
//   if (request->Outcome() == HttpOutcome::ConnectionError) { log(request->Error()); }
//
// Dropping the last reference to a request that has not finished cancels its transfer; its
// result is never delivered. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/render/Texture.h"

enum class HttpOutcome {
    InProgress,
    ConnectionError,  // no usable response: refused, dropped, timed out, bad URL, too large,
                      // or a picture that could not be decoded
    ProtocolError,    // an HTTP status of 400 or above; the body is still available
    Success,
};

class HttpClientCore;

class HttpRequest {
public:
    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;
    ~HttpRequest();

    bool IsDone() const { return outcome != HttpOutcome::InProgress; }
    HttpOutcome Outcome() const { return outcome; }
    // The final HTTP status after redirects; 0 when no response arrived.
    long Status() const { return status; }
    // The body as received; empty for a picture that was decoded (the texture holds it).
    const std::string& Text() const { return body; }
    // Why the request failed ("HTTP status 404" for a protocol error); empty on success.
    const std::string& Error() const { return error; }
    // The decoded picture of a successful GetTexture request; null otherwise.
    TexturePtr Texture() const { return texture; }
    // The URL as requested.
    const std::string& Url() const { return url; }

private:
    friend class HttpClientCore;
    HttpRequest(std::string url, bool picture);

    std::string url;
    bool picture;
    int pictureWidth = 0;
    int pictureHeight = 0;
    HttpOutcome outcome = HttpOutcome::InProgress;
    long status = 0;
    std::string body;
    std::string error;
    TexturePtr texture;
    // Set while a transfer runs, so that dropping the request cancels it.
    std::weak_ptr<HttpClientCore> owner;
    std::uint64_t transferId = 0;
};
