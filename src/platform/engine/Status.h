// How a platform service reports the end of an operation: a kind and, on failure, why.
//
//   platform::Status written = WriteWholeFile(path, bytes);
//   if (!written) Log::Info(written.message);
//
//   platform::Result<TexturePtr> decoded = DecodeImage(bytes);
//   if (!decoded) { Log::Info(decoded.Error()); return; }
//   Use(*decoded);
//
// Nothing here throws for an expected failure; asking a failed result for its value does. Both
// are [[nodiscard]]: an outcome dropped unread is a failure nobody hears of. They live in a
// namespace so that the records' own `Result` (the backend's documents) never meets them.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

namespace platform {

struct [[nodiscard]] Status {
    // The HTTP outcomes (connection error, protocol error, success) are kinds too, so that a
    // finished request's outcome and any other service's result read alike. Whether a request
    // has finished is its state, not a kind (HttpRequest.h).
    enum class Kind {
        Success,
        ConnectionError,  // no usable response: refused, dropped, timed out, bad URL
        ProtocolError,    // a response that reports failure (an HTTP status of 400 or above)
        // An answer that arrived and is not taken: a body over the limit, too many redirects, a
        // redirect to a scheme that is not fetched, headers too long.
        Refused,
        TimedOut,     // a time-out ran out before the operation ended
        InvalidData,  // bytes or text that do not have the expected format
        TooLarge,     // over a size limit, refused before it was read whole
        NotFound,     // no such file
        IoError,      // the file system or a device refused or failed
        Unavailable,  // the service has nothing to work with (no device, no permission)
    };

    Kind kind = Kind::Success;
    std::string message;  // empty on success

    static Status Failure(Kind kind, std::string message) {
        return Status{kind, std::move(message)};
    }

    bool Ok() const { return kind == Kind::Success; }
    explicit operator bool() const { return Ok(); }
};

// A value of T, or the Status that says why there is none.
template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : stored(std::move(value)) {}          // NOLINT: a value converts implicitly
    Result(Status failure) : status(std::move(failure)) {  // NOLINT: so does a failure
        if (status.Ok()) {
            status = Status::Failure(Status::Kind::InvalidData, "a result without a value");
        }
    }

    bool Ok() const { return stored.has_value(); }
    explicit operator bool() const { return Ok(); }

    const Status& GetStatus() const { return status; }
    // Why there is no value; empty when there is one.
    const std::string& Error() const { return status.message; }

    T& Value() & { return Checked(stored, status); }
    const T& Value() const& { return Checked(stored, status); }
    T&& Value() && { return std::move(Checked(stored, status)); }
    T ValueOr(T fallback) const& { return stored ? *stored : std::move(fallback); }
    T ValueOr(T fallback) && { return stored ? std::move(*stored) : std::move(fallback); }

    T& operator*() & { return Value(); }
    const T& operator*() const& { return Value(); }
    T* operator->() { return &Value(); }
    const T* operator->() const { return &Value(); }

private:
    template <class Optional>
    static auto& Checked(Optional& value, const Status& why) {
        if (!value) {
            throw std::logic_error("no value: " + why.message);
        }
        return *value;
    }

    std::optional<T> stored;
    Status status;
};

}  // namespace platform
