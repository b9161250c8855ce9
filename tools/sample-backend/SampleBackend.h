// A local stand-in for the app's backend: serves the match endpoints, the filter category
// documents and the pictures they name from a data folder, over real HTTP on a local port.
// Faults (dropped connections, error statuses, delays, truncated or garbage bodies) can be
// injected per request pattern so that clients can be tested against a misbehaving backend.
//
//   SampleBackend backend;                       // demo data, 127.0.0.1, a free port
//   std::string error;
//   if (!backend.Start(&error)) { ... }
//   std::string listing = backend.BaseUrl() + "demo/matches?date=2026-12-23";
//   ...
//   backend.AccessLog();                         // {"GET /demo/matches?date=2026-12-23 200", ...}
//
// Routes: GET /<comp>/matches answers <comp>/listing.json, GET /<comp>/matches/<id> answers
// <comp>/matches/<id>.json, any other path the file at that path. In every .json file served,
// "{{base}}" becomes BaseUrl(). Nothing outside the data folder is ever served. With a live
// speed the match documents follow the server's clock instead of staying as stored.
#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct SampleBackendOptions {
    std::string host = "127.0.0.1";
    int port = 0;  // 0: any free port
    std::filesystem::path dataDir = DefaultDataDir();
    std::filesystem::path accessLogFile;  // empty: lines are kept in memory only
    std::vector<std::string> faults;      // "PATTERN=ACTION", see SampleBackendFaults.h
    // Above 0: the running and upcoming matches of each competition play out live, their
    // day's clock moving this many seconds per second of the server's clock (see
    // SampleBackendLive.h). 0: every document is served as it is stored.
    double liveSpeed = 0;
    // The server's clock in seconds since Start(), read from any thread; empty: the real
    // time since Start(). A host on a virtual clock passes its own, for reproducible runs.
    std::function<double()> liveClock;

    // The demo data set shipped with the program (share/klo/sample-data).
    static std::filesystem::path DefaultDataDir();
};

class SampleBackend {
public:
    using Options = SampleBackendOptions;

    explicit SampleBackend(Options options = {});
    ~SampleBackend();  // stops
    SampleBackend(const SampleBackend&) = delete;
    SampleBackend& operator=(const SampleBackend&) = delete;

    // Binds and starts serving; requests are accepted as soon as this returns true. On failure
    // returns false and describes why in *error (when given) and in LastError().
    bool Start(std::string* error = nullptr);
    // Ends delayed answers early, waits for requests in progress, closes the port. Idempotent.
    void Stop();

    bool Running() const;
    const std::string& LastError() const { return lastError; }
    // "http://HOST:PORT/" of the running server (IPv6 hosts in brackets).
    std::string BaseUrl() const;
    int Port() const;

    // Replaces the fault rules of a running or stopped server; on a bad rule nothing changes
    // and false is returned with the reason.
    bool SetFaults(const std::vector<std::string>& rules, std::string* error = nullptr);

    // The access log: one "METHOD <path and query> <status>" line per request ("drop" for a
    // dropped one), in order of arrival. A line appears once its request and every request
    // that arrived before it have been answered. Thread-safe.
    std::vector<std::string> AccessLog() const;
    // Waits until at least `count` lines are there; false when the time ran out first.
    bool WaitForAccessLog(std::size_t count, std::chrono::milliseconds timeout) const;
    void ClearAccessLog();
    // Requests that have arrived but are not answered yet.
    std::size_t RequestsInProgress() const;

    struct Impl;

private:
    Options options;
    std::string lastError;
    std::unique_ptr<Impl> impl;
};
