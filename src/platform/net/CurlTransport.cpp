/*
 * Runs HTTP transfers on one libcurl multi handle, with no thread of its own: they advance only
 * inside Start, Poll and the waiting calls. A started transfer sits in active until Progress finds
 * it finished, failed or silent for too long; its result then moves to ended, where a failed start
 * puts its own at once. Only Poll hands results to the caller, so no handler runs from inside
 * Start or a wait. Nothing here locks, so calls on one transport must not overlap. Easy handles
 * are reused through a small pool.
 */
#include "platform/net/CurlTransport.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

using platform::Status;

namespace {

// A sixth redirect ends the transfer, which Conclude reports as Refused.
constexpr long kMaxRedirects = 5;
constexpr long kMaxCachedConnections = 16;
constexpr std::size_t kMaxIdleHandles = 8;
constexpr char kUserAgent[] = "klo/1.0";

void InitialiseCurlOnce() {
    // The once flag is shared by all transports in the process, so constructing several, even from
    // different threads, initialises libcurl once.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Rounds up and never gives less than 1, because libcurl reads 0 as "no limit" or "use the
// default": 0.0004 s becomes 1 ms, 1.5 s becomes 1500. The INT_MAX cap also fits where long has 32
// bits.
long Milliseconds(double seconds) {
    const double ms = std::ceil(seconds * 1000.0);
    return static_cast<long>(std::clamp(ms, 1.0, static_cast<double>(INT_MAX)));
}

long WholeSeconds(double seconds) {
    return static_cast<long>(std::clamp(std::ceil(seconds), 1.0, static_cast<double>(INT_MAX)));
}

// The kind is ConnectionError unless the caller changes it afterwards, as EndSilentTransfers does.
TransferResult Failed(std::string error) {
    TransferResult result;
    result.outcome = Status::Failure(Status::Kind::ConnectionError, std::move(error));
    return result;
}

}  // namespace

// What one transfer needs while libcurl works on it. libcurl holds raw pointers to this object and
// to its errorText, so it must keep its address and outlive the handle's use; active therefore
// owns it through a unique_ptr.
struct CurlTransport::Transfer {
    TransferId id = 0;
    CURL* easy = nullptr;
    std::size_t maxBodyBytes = 0;
    double connectTimeoutSeconds = 0;
    double idleTimeoutSeconds = 0;
    long lowSpeedBytesPerSecond = 0;
    double lowSpeedSeconds = 0;
    std::optional<double> timeoutSeconds;
    std::chrono::steady_clock::time_point started;
    // Headers and body bytes count as something received.
    std::chrono::steady_clock::time_point lastReceived;
    std::string body;
    // When OnBody aborts, libcurl reports the same write error whatever the reason. These two
    // flags tell Conclude which it was.
    bool tooLarge = false;
    bool outOfMemory = false;
    char errorText[CURL_ERROR_SIZE] = {};
};

// Runs inside libcurl: must not throw. Returning less than it was given aborts the transfer.
std::size_t CurlTransport::OnBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const std::size_t length = size * count;
    transfer->lastReceived = std::chrono::steady_clock::now();
    // The body never grows past the limit, so the subtraction cannot wrap. With a limit of 1000
    // and 900 bytes stored, a chunk of 100 is taken and one of 101 aborts the transfer. The bytes
    // counted are the decoded ones, so a small compressed answer that expands too far is stopped
    // as well.
    if (length > transfer->maxBodyBytes - transfer->body.size()) {
        transfer->tooLarge = true;
        return 0;
    }
    try {
        if (transfer->body.empty()) {
            // A declared length within the limit sizes the buffer once.
            curl_off_t declared = -1;
            if (curl_easy_getinfo(transfer->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &declared) ==
                    CURLE_OK &&
                declared > 0 && static_cast<std::uint64_t>(declared) <= transfer->maxBodyBytes) {
                // For a compressed answer the declared length is that of the encoded bytes, so
                // append may still have to grow the buffer.
                transfer->body.reserve(static_cast<std::size_t>(declared));
            }
        }
        transfer->body.append(data, length);
    } catch (const std::bad_alloc&) {
        // The exception must not pass through libcurl's C frames; the flag carries the reason out
        // instead.
        transfer->outOfMemory = true;
        return 0;
    }
    return length;
}

// The header's text is not kept. The call only restarts the idle clock, and returning the full
// length tells libcurl to go on.
std::size_t CurlTransport::OnHeader(char*, std::size_t size, std::size_t count, void* user) {
    static_cast<Transfer*>(user)->lastReceived = std::chrono::steady_clock::now();
    return size * count;
}

CurlTransport::CurlTransport() {
    InitialiseCurlOnce();
    multi = curl_multi_init();
    // A failed multi handle is not an error yet: each Start then queues a failed result.
    if (multi != nullptr) {
        curl_multi_setopt(multi, CURLMOPT_MAXCONNECTS, kMaxCachedConnections);
    }
}

// Each easy handle leaves the multi before it is cleaned up, and the multi goes last, the order
// libcurl asks for. Transfers still active and results not yet handed over are dropped without a
// call to any handler.
CurlTransport::~CurlTransport() {
    for (auto& [id, transfer] : active) {
        curl_multi_remove_handle(multi, transfer->easy);
        curl_easy_cleanup(transfer->easy);
    }
    for (CURL* easy : idleHandles) {
        curl_easy_cleanup(easy);
    }
    if (multi != nullptr) {
        curl_multi_cleanup(multi);
    }
}

// A pooled handle was reset when it was put back, so it carries no options from its last transfer.
// The result is null if libcurl cannot create a new one.
CURL* CurlTransport::TakeHandle() {
    if (!idleHandles.empty()) {
        CURL* easy = idleHandles.back();
        idleHandles.pop_back();
        return easy;
    }
    return curl_easy_init();
}

// The handle must have left the multi already. The reset also clears its pointers to the old
// Transfer, so a pooled handle never refers to a freed one.
void CurlTransport::Recycle(CURL* easy) {
    if (idleHandles.size() < kMaxIdleHandles) {
        curl_easy_reset(easy);  // keeps the handle's caches; connections live in the multi
        idleHandles.push_back(easy);
    } else {
        curl_easy_cleanup(easy);
    }
}

void CurlTransport::Start(TransferId id, const TransferSpec& params) {
    CURL* easy = multi != nullptr ? TakeHandle() : nullptr;
    if (easy == nullptr) {
        // Failures to start are queued like any other result, so the caller hears of them from
        // Poll and needs no second error path.
        ended.emplace_back(id, Failed("could not set up an HTTP transfer"));
        return;
    }
    auto transfer = std::make_unique<Transfer>();
    transfer->id = id;
    transfer->easy = easy;
    transfer->maxBodyBytes = params.maxBodyBytes;
    transfer->connectTimeoutSeconds = params.connectTimeoutSeconds;
    transfer->idleTimeoutSeconds = params.idleTimeoutSeconds;
    transfer->timeoutSeconds = params.timeoutSeconds;
    transfer->lowSpeedBytesPerSecond = params.lowSpeedBytesPerSecond;
    transfer->lowSpeedSeconds = params.lowSpeedSeconds;
    transfer->started = std::chrono::steady_clock::now();
    transfer->lastReceived = transfer->started;

    bool ok = curl_easy_setopt(easy, CURLOPT_URL, params.url.c_str()) == CURLE_OK;
    // Protocol restrictions must hold, also for redirects: a transfer that cannot set them
    // does not run.
    ok = ok && curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") == CURLE_OK;
    // Lets libcurl refuse a body by its declared length before reading it; OnBody covers lengths
    // that are not declared and decoded sizes. A limit of 0 means no limit to libcurl, but OnBody
    // then still refuses the first byte.
    ok = ok && curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE,
                                static_cast<curl_off_t>(params.maxBodyBytes)) == CURLE_OK;
    if (!ok) {
        Recycle(easy);
        ended.emplace_back(id, Failed("could not set up an HTTP transfer for this URL"));
        return;
    }
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
    // Keeps libcurl from using signals for its time-outs, which is unsuitable in a program with
    // several threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");  // whatever libcurl can decode
    curl_easy_setopt(easy, CURLOPT_USERAGENT, kUserAgent);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->errorText);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, transfer.get());
    curl_easy_setopt(easy, CURLOPT_PRIVATE, transfer.get());
    // Without a value there is no limit on the whole transfer; the connect, low-speed and idle
    // limits work independently of it.
    if (params.timeoutSeconds) {
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, Milliseconds(*params.timeoutSeconds));
    }
    // At zero or below the option is left alone, and libcurl's own default connect time-out
    // applies.
    if (params.connectTimeoutSeconds > 0) {
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS,
                         Milliseconds(params.connectTimeoutSeconds));
    }
    // libcurl needs both the rate and the period for this check, so with only one of them set it
    // stays off.
    if (params.lowSpeedBytesPerSecond > 0 && params.lowSpeedSeconds > 0) {
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, params.lowSpeedBytesPerSecond);
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, WholeSeconds(params.lowSpeedSeconds));
    }
    if (curl_multi_add_handle(multi, easy) != CURLM_OK) {
        Recycle(easy);
        ended.emplace_back(id, Failed("could not start an HTTP transfer"));
        return;
    }
    // Must come before Progress, which returns at once when active is empty and may already finish
    // this transfer. Moving the unique_ptr leaves the Transfer where libcurl's pointers expect it.
    // The id must not belong to another active transfer, since the map has one entry per id.
    active.emplace(id, std::move(transfer));
    // On the wire now, not at the next frame's Poll: the answer can arrive while the frame
    // loop waits, and be handed over at the frame after the one that asked.
    Progress();
}

// Covers both places a transfer can be: still running, or ended with its result waiting for Poll.
// No handler is called for it, and an unknown id does nothing.
void CurlTransport::Cancel(TransferId id) {
    if (const auto it = active.find(id); it != active.end()) {
        curl_multi_remove_handle(multi, it->second->easy);
        Recycle(it->second->easy);
        active.erase(it);
        return;
    }
    std::erase_if(ended, [id](const auto& entry) { return entry.first == id; });
}

// Must run before the handle is recycled, because the reset wipes the figures read here. The
// branches go from the most specific cause to the most general, so their order decides which
// message a failure gets.
TransferResult CurlTransport::Conclude(Transfer& transfer, CURLcode code) {
    TransferResult result;
    long status = 0;
    curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
    long connects = 0;
    // Counts only new connections; a transfer that reused a cached one reports 0.
    if (curl_easy_getinfo(transfer.easy, CURLINFO_NUM_CONNECTS, &connects) == CURLE_OK &&
        connects > 0) {
        connectionsOpened += static_cast<std::size_t>(connects);
    }
    result.status = status;
    // An answer such as 404 comes here too: CURLOPT_FAILONERROR is not set, so libcurl calls it a
    // success, and the status and body are both passed on.
    if (code == CURLE_OK) {
        result.body = std::move(transfer.body);
        return result;
    }
    curl_off_t connectedAfter = 0;
    curl_easy_getinfo(transfer.easy, CURLINFO_CONNECT_TIME_T, &connectedAfter);
    // A connect time of 0 means no connection was made. The shorter limit is then the one that ran
    // out: with 10 s to connect and 30 s in all it was the connect limit, with 10 s and 5 s the
    // whole-transfer one. On a tie the connect limit is named.
    const bool connectTimedOut =
        code == CURLE_OPERATION_TIMEDOUT && connectedAfter == 0 &&
        transfer.connectTimeoutSeconds > 0 &&
        (!transfer.timeoutSeconds || transfer.connectTimeoutSeconds <= *transfer.timeoutSeconds);
    // libcurl reports its low-speed limit as a time-out too; a whole-transfer time-out that has
    // not run out yet cannot be what ended it.
    const SteadyTime now = std::chrono::steady_clock::now();
    const std::chrono::duration<double> elapsed = now - transfer.started;
    const std::chrono::duration<double> silent = now - transfer.lastReceived;
    // libcurl says which ("Operation too slow" or "Operation timed out"); without its words the
    // clock decides, libcurl's and ours starting together when the transfer does.
    const std::string_view said(transfer.errorText);
    const bool saysTooSlow = said.starts_with("Operation too slow");
    const bool saysTimedOut = said.starts_with("Operation timed out");
    // libcurl's wording decides if it is recognised. Without it, a transfer with a 30 s limit that
    // ended after 12 s must have been too slow, and so must one with no whole-transfer limit.
    const bool tooSlow =
        code == CURLE_OPERATION_TIMEDOUT && !connectTimedOut && transfer.lowSpeedSeconds > 0 &&
        (saysTooSlow || (!saysTimedOut &&
                         (!transfer.timeoutSeconds || elapsed.count() < *transfer.timeoutSeconds)));
    // Stays for whatever no branch below claims, a whole-transfer time-out included; the message
    // is then libcurl's own text.
    Status::Kind kind = Status::Kind::ConnectionError;
    std::string error;
    if (connectTimedOut) {
        kind = Status::Kind::TimedOut;
        error = ConnectTimeoutError(transfer.connectTimeoutSeconds);
    } else if (tooSlow && transfer.idleTimeoutSeconds > 0 &&
               silent.count() >= transfer.idleTimeoutSeconds) {
        // Nothing at all for that long: silence, whichever check saw it first.
        kind = Status::Kind::TimedOut;
        error = IdleTimeoutError(transfer.idleTimeoutSeconds);
    } else if (tooSlow) {
        kind = Status::Kind::TimedOut;
        error = LowSpeedError(transfer.lowSpeedBytesPerSecond, transfer.lowSpeedSeconds);
    } else if (transfer.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
        kind = Status::Kind::Refused;
        error = BodyTooLargeError(transfer.maxBodyBytes);
    } else if (transfer.outOfMemory) {
        kind = Status::Kind::Refused;
        error = "out of memory for the response body";
    } else if (code == CURLE_TOO_MANY_REDIRECTS) {
        kind = Status::Kind::Refused;
        error = "more than " + std::to_string(kMaxRedirects) + " redirects";
    } else if (code == CURLE_UNSUPPORTED_PROTOCOL) {
        // Only a redirect gets here: the URLs asked for are checked before they start.
        kind = Status::Kind::Refused;
        char* target = nullptr;
        // The string belongs to the handle, so it is copied into the error before the handle is
        // recycled.
        curl_easy_getinfo(transfer.easy, CURLINFO_REDIRECT_URL, &target);
        error = "redirected to a URL that is not http or https";
        if (target != nullptr) {
            error += std::string(": ") + target;
        } else if (transfer.errorText[0] != '\0') {
            error += std::string(" (") + transfer.errorText + ")";
        }
    } else if (code == CURLE_OUT_OF_MEMORY) {
        // libcurl's answer to a header line over its limit as much as to a real lack of memory.
        kind = Status::Kind::Refused;
        error = std::string("response headers too long or out of memory") +
                (transfer.errorText[0] != '\0' ? std::string(" (") + transfer.errorText + ")"
                                               : std::string());
    } else if (transfer.errorText[0] != '\0') {
        error = transfer.errorText;
    } else {
        // The error buffer can be empty even on failure; the code's general description then
        // stands in.
        error = curl_easy_strerror(code);
    }
    result.outcome = Status::Failure(kind, std::move(error));
    return result;
}

// Enforces the idle limit, which counts from the start of the transfer until something arrives, so
// connecting is included. Each header or body chunk restarts it. What was received of the body is
// discarded with the Transfer.
void CurlTransport::EndSilentTransfers(
    std::vector<std::pair<TransferId, TransferResult>>& finished) {
    const SteadyTime now = std::chrono::steady_clock::now();
    for (auto it = active.begin(); it != active.end();) {
        Transfer& transfer = *it->second;
        const std::chrono::duration<double> silent = now - transfer.lastReceived;
        if (transfer.idleTimeoutSeconds <= 0 || silent.count() < transfer.idleTimeoutSeconds) {
            ++it;
            continue;
        }
        TransferResult result = Failed(IdleTimeoutError(transfer.idleTimeoutSeconds));
        result.outcome.kind = Status::Kind::TimedOut;
        curl_multi_remove_handle(multi, transfer.easy);
        Recycle(transfer.easy);
        finished.emplace_back(it->first, std::move(result));
        // erase returns the next entry, so the loop advances here and not in its header.
        it = active.erase(it);
    }
}

// Shortens a wait so that it ends when the first idle limit runs out: with 500 ms allowed, a 10 s
// limit and 9.8 s of silence, the answer is 200. An overdue transfer gives 0. Rounding up avoids
// waking just before the deadline with nothing to do. libcurl's own time-outs need no place here,
// since curl_multi_poll takes them into account itself. The argument must not be negative.
int CurlTransport::UntilNextDeadline(int maxMilliseconds) const {
    const SteadyTime now = std::chrono::steady_clock::now();
    double wait = maxMilliseconds;
    for (const auto& [id, transfer] : active) {
        if (transfer->idleTimeoutSeconds > 0) {
            const std::chrono::duration<double, std::milli> silent = now - transfer->lastReceived;
            wait = std::min(wait, transfer->idleTimeoutSeconds * 1000.0 - silent.count());
        }
    }
    return static_cast<int>(std::clamp(std::ceil(wait), 0.0, static_cast<double>(maxMilliseconds)));
}

// Advances every active transfer without blocking and moves those that ended to ended. It calls no
// handler, so Start and the waiting calls can use it freely.
void CurlTransport::Progress() {
    if (multi == nullptr || active.empty()) {
        return;
    }
    int running = 0;
    if (const CURLMcode code = curl_multi_perform(multi, &running); code != CURLM_OK) {
        // The multi handle itself is broken: end every transfer rather than leave it hanging.
        for (auto& [id, transfer] : active) {
            curl_multi_remove_handle(multi, transfer->easy);
            Recycle(transfer->easy);
            ended.emplace_back(id, Failed(curl_multi_strerror(code)));
        }
        active.clear();
        return;
    }
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
        if (message->msg != CURLMSG_DONE) {
            continue;
        }
        CURL* easy = message->easy_handle;
        const CURLcode code = message->data.result;
        char* data = nullptr;
        curl_easy_getinfo(easy, CURLINFO_PRIVATE, &data);
        auto* transfer = reinterpret_cast<Transfer*>(data);
        // Copied now, because erasing the entry below frees the Transfer.
        const TransferId id = transfer->id;
        TransferResult result = Conclude(*transfer, code);
        // The message is invalid once its handle leaves the multi.
        curl_multi_remove_handle(multi, easy);
        // Recycled before the entry is erased, so the handle lets go of its pointers while the
        // Transfer still exists.
        Recycle(easy);
        active.erase(id);
        ended.emplace_back(id, std::move(result));
    }
    // Comes after libcurl's messages are read, so that a transfer which has just finished gets its
    // real result and not an idle time-out.
    EndSilentTransfers(ended);
}

void CurlTransport::Poll(const FinishedHandler& onFinished) {
    Progress();
    // The results are moved out before any handler runs, so a handler may call Start, which can
    // add to ended, without disturbing this loop. What it adds waits for the next Poll.
    std::vector<std::pair<TransferId, TransferResult>> finished = std::move(ended);
    ended.clear();
    for (auto& [id, result] : finished) {
        onFinished(id, std::move(result));
    }
}

bool CurlTransport::WaitOnSockets(int maxMilliseconds) {
    int ready = 0;
    const int wait = UntilNextDeadline(std::max(maxMilliseconds, 0));
    // With a wait of 0 the poll is skipped, as a deadline is already due or the caller allowed no
    // time. The poll also returns when one of libcurl's timers runs out; ready is then 0 and woken
    // false.
    const bool woken =
        wait > 0 && curl_multi_poll(multi, nullptr, 0, wait, &ready) == CURLM_OK && ready > 0;
    // What arrived is read now (and a due time-out ends its transfer), so that nothing waits
    // for the next Poll but the handing over.
    Progress();
    return woken || wait == 0;
}

// True means that something happened or a deadline came due, not that a result is ready; the
// caller still has to Poll. A waiting result returns at once, and with nothing active there is
// nothing to wait for, so it returns false without sleeping.
bool CurlTransport::WaitForActivity(int maxMilliseconds) {
    if (!ended.empty()) {
        return true;
    }
    if (multi == nullptr || active.empty()) {
        return false;
    }
    // The second test catches a transfer that a libcurl timer ended: no socket was ready, yet
    // there is a result.
    return WaitOnSockets(maxMilliseconds) || !ended.empty();
}

// Keeps transfers moving until the deadline and leaves their results for Poll. Activity does not
// end the wait early; the loop goes back for the time that is left.
void CurlTransport::WaitUntil(std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        const SteadyTime now = std::chrono::steady_clock::now();
        if (now >= deadline) {
            return;
        }
        if (multi == nullptr || active.empty()) {
            // Also reached when the last transfer ends during the wait: the rest of the time is
            // slept through.
            std::this_thread::sleep_until(deadline);
            return;
        }
        // Rounded up, because 0.4 ms cut down to 0 would make the loop spin until the deadline. A
        // wait longer than INT_MAX milliseconds is split over several rounds.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count();
        WaitOnSockets(static_cast<int>(std::min<long long>(left, INT_MAX)));
    }
}
