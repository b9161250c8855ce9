/*
 * Helpers for tests that watch a server from outside: HTTP over curl and over bare sockets, image
 * decoding, temporary folders and child processes. Failures mostly come back in the result, as an
 * empty optional, a code or an unset status, so the test can assert on them; the TempDir
 * constructor throws instead. Network and pipe reads have time limits, so a silent peer cannot
 * hang the test run.
 */
#include "TestSupport.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <png.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <turbojpeg.h>
#include <unistd.h>

#include <cctype>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace sbtest {

namespace {

// Test clients may write to a connection the server has just closed; that must fail the
// write, not end the test program.
const bool kPipeIgnored = [] {
    // This holds for the whole process, and an ignored signal stays ignored across exec, so
    // programs started by ChildProcess inherit it.
    std::signal(SIGPIPE, SIG_IGN);
    return true;
}();

// Curl calls this once per chunk, with user being the body string set as WRITEDATA. Returning
// anything but the full chunk size would make curl abort the transfer.
std::size_t AppendBody(char* data, std::size_t size, std::size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

}  // namespace

CurlResult CurlGet(const std::string& url, bool head) {
    (void)kPipeIgnored;
    CurlResult result;
    CURL* curl = curl_easy_init();
    if (!curl) {
        result.error = "curl_easy_init failed";
        return result;
    }
    char error[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // Keeps curl from using signals for its timeouts, which matters in a program with threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 30L);
    // Without this curl would resolve "/../" itself and the server would never see it.
    curl_easy_setopt(curl, CURLOPT_PATH_AS_IS, 1L);
    curl_easy_setopt(curl, CURLOPT_NOBODY, head ? 1L : 0L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, AppendBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &result.body);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
    result.code = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.status);
    char* type = nullptr;
    // The string belongs to the curl handle, so it is copied before the cleanup below. It is null
    // when the answer had no Content-Type.
    if (curl_easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type) {
        result.contentType = type;
    }
    result.error = error;
    curl_easy_cleanup(curl);
    return result;
}

RawResult RawExchange(int port, const std::string& request) {
    (void)kPipeIgnored;
    RawResult result;
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) {
        return result;
    }
    // The limit applies to each send or receive call, not to the whole exchange.
    timeval limit{30, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close(fd);
        return result;
    }
    result.connected = true;
    std::size_t sent = 0;
    while (sent < request.size()) {
        const ssize_t n = send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            // Goes on to reading even when sending failed, since the server may have answered
            // before it closed.
            break;
        }
        sent += static_cast<std::size_t>(n);
    }
    char buf[16384];
    // Ends when the server closes, on an error or after 30 silent seconds, so callers should send
    // "Connection: close".
    for (ssize_t n; (n = recv(fd, buf, sizeof buf, 0)) > 0;) {
        result.bytes.append(buf, static_cast<std::size_t>(n));
    }
    close(fd);

    const std::size_t headersEnd = result.bytes.find("\r\n\r\n");
    // Unless a full header block arrived, the parsed fields keep their defaults and only bytes
    // shows what came.
    if (result.bytes.rfind("HTTP/1.1 ", 0) == 0 && headersEnd != std::string::npos) {
        // Skips the 9 characters of "HTTP/1.1 " to land on the status code.
        result.status = std::atoi(result.bytes.c_str() + 9);
        // Keeps the line break of the last header, so each header line ends the same way.
        result.headers = result.bytes.substr(0, headersEnd + 2);
        result.body = result.bytes.substr(headersEnd + 4);
        // Header names ignore case, so the search uses a lowered copy while result.headers keeps
        // the original spelling.
        std::string lower = result.headers;
        for (char& c : lower) {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        const std::size_t at = lower.find("\r\ncontent-length:");
        if (at != std::string::npos) {
            // The searched text is 17 characters long: 2 for the line break, 14 for the name and 1
            // for the colon. strtoull skips the space after it. The body is not cut to this
            // length, so a test can compare the two.
            result.contentLength = std::strtoull(lower.c_str() + at + 17, nullptr, 10);
        }
    }
    return result;
}

RawResult RawGet(int port, const std::string& target) {
    return RawExchange(port, "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" +
                                 std::to_string(port) + "\r\nConnection: close\r\n\r\n");
}

bool HasPngSignature(const std::string& bytes) {
    return bytes.size() >= 8 && bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0;
}

// Checks the end marker FF D9 as well as the start, so a picture cut off on the way is rejected.
bool HasJpegSignature(const std::string& bytes) {
    return bytes.size() >= 4 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
           static_cast<unsigned char>(bytes[1]) == 0xD8 &&
           static_cast<unsigned char>(bytes[2]) == 0xFF &&
           static_cast<unsigned char>(bytes[bytes.size() - 2]) == 0xFF &&
           static_cast<unsigned char>(bytes[bytes.size() - 1]) == 0xD9;
}

std::optional<Image> DecodePng(const std::string& bytes) {
    if (!HasPngSignature(bytes)) {
        return std::nullopt;
    }
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) {
        return std::nullopt;
    }
    // The format must be set before PNG_IMAGE_SIZE is used, because the size follows from it: 2 by
    // 3 pixels in RGBA need 2 * 3 * 4 = 24 bytes.
    png.format = PNG_FORMAT_RGBA;
    Image image;
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    image.rgba.resize(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, image.rgba.data(), 0, nullptr)) {
        png_image_free(&png);
        return std::nullopt;
    }
    return image;
}

std::optional<Image> DecodeJpeg(const std::string& bytes) {
    if (!HasJpegSignature(bytes)) {
        return std::nullopt;
    }
    tjhandle handle = tjInitDecompress();
    if (!handle) {
        return std::nullopt;
    }
    auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    int width = 0, height = 0, subsampling = 0, colourspace = 0;
    std::optional<Image> result;
    // The header is read first to size the buffer. The limit of 8192 per side caps it at 8192 *
    // 8192 * 4 bytes, or 256 MiB, whatever the header claims.
    if (tjDecompressHeader3(handle, data, bytes.size(), &width, &height, &subsampling,
                            &colourspace) == 0 &&
        width > 0 && height > 0 && width <= 8192 && height <= 8192) {
        Image image;
        image.width = width;
        image.height = height;
        image.rgba.resize(static_cast<std::size_t>(width) * height * 4);
        // A pitch of 0 means rows without padding, which matches the buffer size above.
        if (tjDecompress2(handle, data, bytes.size(), image.rgba.data(), width, 0, height,
                          TJPF_RGBA, TJFLAG_ACCURATEDCT) == 0) {
            result = std::move(image);
        }
    }
    tjDestroy(handle);
    return result;
}

// A file that cannot be opened gives an empty string and no error.
std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TempDir::TempDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "klo-sample-backend-XXXXXX").string();
    // mkdtemp creates the folder and writes its real name over the X characters, so path can be
    // set only afterwards.
    if (!mkdtemp(pattern.data())) {
        throw std::runtime_error("mkdtemp failed");
    }
    path = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code form does not throw on file system errors, as a destructor must not. Symbolic
    // links are removed themselves, not followed.
    std::filesystem::remove_all(path, ec);
}

void TempDir::Write(const std::string& relative, const std::string& content) const {
    const std::filesystem::path file = path / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
}

ChildProcess::ChildProcess(const std::vector<std::string>& argv) {
    int outPipe[2], errPipe[2];
    // Close-on-exec keeps the original pipe ends out of the child; the copies made by dup2 below
    // lose that flag and stay open as its stdout and stderr.
    if (pipe2(outPipe, O_CLOEXEC) != 0) {
        return;
    }
    if (pipe2(errPipe, O_CLOEXEC) != 0) {
        close(outPipe[0]);
        close(outPipe[1]);
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], STDERR_FILENO);
    std::vector<char*> args;
    for (const std::string& a : argv) {
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);
    // posix_spawn does not search PATH, so the first argument must be a path to the program.
    if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) {
        pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    // The parent must give up its write ends, or reading would never reach the end of the stream
    // after the child exits.
    close(outPipe[1]);
    close(errPipe[1]);
    out = outPipe[0];
    err = errPipe[0];
}

ChildProcess::~ChildProcess() {
    // Once Wait has collected the child its pid may belong to another process, so it must not be
    // signalled. Otherwise the child is killed and then waited for, so no zombie is left.
    if (pid > 0 && !ended) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    if (out >= 0) {
        close(out);
    }
    if (err >= 0) {
        close(err);
    }
}

// Bytes after the newline stay in pending for the next call: from "a\nb" this returns "a" and
// keeps "b". Since pending is searched before the clock is read, a buffered line is returned even
// with a timeout of zero.
std::optional<std::string> ChildProcess::ReadLine(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        const std::size_t newline = pending.find('\n');
        if (newline != std::string::npos) {
            std::string line = pending.substr(0, newline);
            pending.erase(0, newline + 1);
            return line;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return std::nullopt;
        }
        pollfd p{out, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0) {
            // Covers both a timeout and an interrupted poll; the deadline check at the top decides
            // whether to go on.
            continue;
        }
        char buf[4096];
        const ssize_t n = read(out, buf, sizeof buf);
        if (n <= 0) {
            // At the end of the output, a last line without a newline is not returned.
            return std::nullopt;
        }
        pending.append(buf, static_cast<std::size_t>(n));
    }
}

void ChildProcess::Signal(int signal) const {
    if (pid > 0 && !ended) {
        kill(pid, signal);
    }
}

// Returns the raw waitpid status, to be read with WIFEXITED and its relatives. The status is
// handed out once; later calls return nullopt.
std::optional<int> ChildProcess::Wait(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (pid > 0 && !ended) {
        int status = 0;
        // Asks without blocking and before the deadline check, so even a zero timeout notices a
        // child that has already ended.
        const pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) {
            ended = true;
            return status;
        }
        if (r < 0 || std::chrono::steady_clock::now() >= deadline) {
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::nullopt;
}

std::string ChildProcess::Stderr() {
    std::string text;
    char buf[4096];
    pollfd p{err, POLLIN, 0};
    // Reads until the stream ends or stays silent for a second, so a child that is still running
    // does not block it. What is read is used up, and a later call returns newer text only.
    while (poll(&p, 1, 1000) > 0) {
        const ssize_t n = read(err, buf, sizeof buf);
        if (n <= 0) {
            break;
        }
        text.append(buf, static_cast<std::size_t>(n));
    }
    return text;
}

}  // namespace sbtest
