// Helpers for the sample backend's tests: real clients (libcurl, and a raw socket for bytes
// that a client library would clean up first), image decoding, temporary folders and a child
// process with its output on pipes.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace sbtest {

struct CurlResult {
    int code = -1;  // CURLcode
    long status = 0;
    std::string body;
    std::string contentType;
    std::string error;
};

// GET (or HEAD with `head`) through libcurl, with a generous time limit so a broken server
// fails the test instead of hanging it.
CurlResult CurlGet(const std::string& url, bool head = false);

struct RawResult {
    bool connected = false;
    std::string bytes;  // everything the server sent until it closed (or the time ran out)
    int status = 0;     // from the status line, 0 if there was none
    std::string headers;
    std::string body;
    std::optional<std::size_t> contentLength;
};

// Sends `request` as it stands to 127.0.0.1:port and reads until the server closes.
RawResult RawExchange(int port, const std::string& request);
// "GET <target> HTTP/1.1" with Host and "Connection: close".
RawResult RawGet(int port, const std::string& target);

struct Image {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
    std::uint8_t R(int x, int y) const { return rgba[Index(x, y)]; }
    std::uint8_t G(int x, int y) const { return rgba[Index(x, y) + 1]; }
    std::uint8_t B(int x, int y) const { return rgba[Index(x, y) + 2]; }
    std::uint8_t A(int x, int y) const { return rgba[Index(x, y) + 3]; }

private:
    std::size_t Index(int x, int y) const { return (static_cast<std::size_t>(y) * width + x) * 4; }
};

bool HasPngSignature(const std::string& bytes);
bool HasJpegSignature(const std::string& bytes);
std::optional<Image> DecodePng(const std::string& bytes);
std::optional<Image> DecodeJpeg(const std::string& bytes);
std::string ReadFile(const std::filesystem::path& file);

// A fresh folder under the system's temporary directory, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& Path() const { return path; }
    void Write(const std::string& relative, const std::string& content) const;

private:
    std::filesystem::path path;
};

// A program run with stdout and stderr on pipes; killed if still running at destruction.
class ChildProcess {
public:
    explicit ChildProcess(const std::vector<std::string>& argv);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const { return pid > 0; }
    // The first line on stdout, without its newline; nullopt if none came in time.
    std::optional<std::string> ReadLine(std::chrono::milliseconds timeout);
    void Signal(int signal) const;
    // The exit status as waitpid gives it, or nullopt if it did not end in time.
    std::optional<int> Wait(std::chrono::milliseconds timeout);
    // What the program wrote to stderr (read after it ended).
    std::string Stderr();

private:
    pid_t pid = -1;
    int out = -1, err = -1;
    std::string pending;
    bool ended = false;
};

}  // namespace sbtest
