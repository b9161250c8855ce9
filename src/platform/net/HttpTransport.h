// The wire under HttpClient: starts GETs, reports finished ones, cancels abandoned ones.
// CurlTransport is the real one; MemoryTransport scripts responses for tests. URL checks and the
// outcome rules live in HttpClient, the same for every transport; a picture's body is decoded by
// whoever asked for it (render/DownloadedPicture.h).
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "platform/engine/Status.h"

class Clock;

using TransferId = std::uint64_t;

struct TransferSpec {
    std::string url;                       // already checked to be http or https
    std::optional<double> timeoutSeconds;  // whole transfer; none means no time-out
    // A transfer that has not connected after connectTimeoutSeconds, or that has received
    // nothing for idleTimeoutSeconds (counted from its start, then from its last bytes), ends
    // as timed out. Zero means no limit.
    double connectTimeoutSeconds = 0;
    double idleTimeoutSeconds = 0;
    // A transfer that receives fewer than lowSpeedBytesPerSecond over lowSpeedSeconds ends as
    // timed out: a server that trickles is never silent for long. Zero means no limit.
    long lowSpeedBytesPerSecond = 0;
    double lowSpeedSeconds = 0;
    std::size_t maxBodyBytes = 0;  // a longer body ends the transfer as a failure
};

struct TransferResult {
    // Success, or why there is no usable response: a connection error, timed out when one of
    // the time-outs ran out, or refused when the answer is not one that is taken.
    platform::Status outcome;
    long status = 0;
    std::string body;
};

// The failure text of a body over the limit, the same from every transport.
inline std::string BodyTooLargeError(std::size_t maxBodyBytes) {
    return "response body larger than " + std::to_string(maxBodyBytes) + " bytes";
}

// The failure texts of the two silence time-outs and of the low-speed limit, the same from
// every transport.
std::string ConnectTimeoutError(double seconds);
std::string IdleTimeoutError(double seconds);
std::string LowSpeedError(long bytesPerSecond, double seconds);

class HttpTransport {
public:
    using FinishedHandler = std::function<void(TransferId, TransferResult&&)>;

    virtual ~HttpTransport() = default;

    // Never finishes synchronously: even a transfer that cannot start is reported by Poll.
    virtual void Start(TransferId id, const TransferSpec& params) = 0;
    // Stops a transfer that has not been reported yet; it is never reported afterwards.
    virtual void Cancel(TransferId id) = 0;
    // Makes progress without blocking and calls onFinished once per finished transfer.
    virtual void Poll(const FinishedHandler& onFinished) = 0;
    // Blocks up to maxMilliseconds until a transfer may have progressed; false if nothing
    // happened (or nothing could).
    virtual bool WaitForActivity(int maxMilliseconds) = 0;
    // The frame loop's wait for its next frame: until `deadline`, transfers in flight progress
    // as their sockets become ready (what ends is reported at the next Poll). A transport
    // without sockets just sleeps.
    virtual void WaitUntil(std::chrono::steady_clock::time_point deadline) {
        std::this_thread::sleep_until(deadline);
    }
    // The clock its time-outs run on, for transports without a real network; a real transport
    // keeps wall time and ignores it.
    virtual void UseClock(const Clock* /*clock*/) {}
};
