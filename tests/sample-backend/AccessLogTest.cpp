/*
 * Sends requests to a running sample backend, through curl or as raw bytes, and checks the log
 * line each one leaves: method, target as sent, then the status or "drop". Lines stand in order of
 * arrival, not of completion, and go both to memory and, if a path is given, to a file. A client
 * can have its answer before the line is there, so the tests call WaitForAccessLog before they
 * compare.
 */
#include <curl/curl.h>
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "SampleBackend.h"
#include "SmallDataTest.h"
#include "TestSupport.h"

namespace {

using namespace std::chrono_literals;
using AccessLogTest = SmallDataTest;

// Only lines that end in a newline count, so an unfinished last line is left out: "a\nb" gives
// just "a".
std::vector<std::string> FileLines(const std::filesystem::path& file) {
    std::vector<std::string> lines;
    std::string text = sbtest::ReadFile(file);
    for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos;
         start = end + 1) {
        lines.push_back(text.substr(start, end - start));
    }
    return lines;
}

TEST_F(AccessLogTest, WritesOneLinePerRequestInOrder) {
    const auto file = root.Path() / "access.log";
    // The old line must survive, which shows that the log is appended to and not truncated.
    root.Write("access.log", "from an earlier run\n");
    Start({"cut-me=drop"}, file);

    EXPECT_EQ(sbtest::CurlGet(Url("/demo/matches?date=2026-12-23")).status, 200);
    EXPECT_EQ(sbtest::CurlGet(Url("/demo/matches/7")).status, 200);
    EXPECT_EQ(sbtest::CurlGet(Url("/flags/none.png")).status, 404);
    EXPECT_EQ(sbtest::CurlGet(Url("/pic.png?cut-me")).code, CURLE_GOT_NOTHING);
    EXPECT_EQ(sbtest::RawExchange(backend->Port(),
                                  "POST /demo/matches HTTP/1.1\r\nHost: x\r\nContent-Length: 0"
                                  "\r\nConnection: close\r\n\r\n")
                  .status,
              405);
    // Sent raw so that the path arrives as written; the log must keep the escapes undecoded.
    EXPECT_EQ(sbtest::RawGet(backend->Port(), "/%2e%2e/secret.txt").status, 404);

    const std::vector<std::string> expected = {
        "GET /demo/matches?date=2026-12-23 200",
        "GET /demo/matches/7 200",
        "GET /flags/none.png 404",
        "GET /pic.png?cut-me drop",
        "POST /demo/matches 405",
        "GET /%2e%2e/secret.txt 404",
    };
    ASSERT_TRUE(backend->WaitForAccessLog(expected.size(), 10s));
    EXPECT_EQ(backend->AccessLog(), expected);

    // Each line is flushed as it is written: the file has them while the server still runs.
    std::vector<std::string> inFile = {"from an earlier run"};
    inFile.insert(inFile.end(), expected.begin(), expected.end());
    EXPECT_EQ(FileLines(file), inFile);
}

TEST_F(AccessLogTest, LogsRequestsThatTheHttpLayerRejectsItself) {
    Start();
    const sbtest::RawResult r = sbtest::RawExchange(backend->Port(), "NONSENSE\r\n\r\n");
    EXPECT_EQ(r.status, 400);
    EXPECT_EQ(r.body, R"({"status":400,"message":"bad request","result":[]})");
    EXPECT_EQ(sbtest::CurlGet(Url("/demo/matches/7")).status, 200);
    ASSERT_TRUE(backend->WaitForAccessLog(2, 10s));
    const std::vector<std::string> lines = backend->AccessLog();
    ASSERT_EQ(lines.size(), 2u);
    // Only the ending is checked, as such a request has no proper method and target to compare.
    EXPECT_EQ(lines[0].substr(lines[0].size() - 4), " 400") << lines[0];
    EXPECT_EQ(lines[1], "GET /demo/matches/7 200");
}

TEST_F(AccessLogTest, KeepsTheOrderOfArrivalWhenAnswersOvertakeEachOther) {
    // The first request waits far longer than the test runs; stopping the server ends the wait.
    Start({"slow=delay:600000"});
    auto slow = std::async(std::launch::async,
                           [url = Url("/demo/matches?slow")] { return sbtest::CurlGet(url); });
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    // The slow request must have arrived before the fast one is sent, or their order would be
    // open. The deadline keeps a failure from looping forever.
    while (backend->RequestsInProgress() == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(1ms);
    }
    ASSERT_EQ(backend->RequestsInProgress(), 1u);

    EXPECT_EQ(sbtest::CurlGet(Url("/demo/matches/7")).status, 200);
    EXPECT_EQ(slow.wait_for(0s), std::future_status::timeout);
    // The fast answer is done, but its line waits behind the slow request that came first.
    EXPECT_TRUE(backend->AccessLog().empty());

    // Must come before slow.get(), which would otherwise block for the whole delay. The stopped
    // server still answers the waiting request with 200.
    backend->Stop();
    const sbtest::CurlResult r = slow.get();
    EXPECT_EQ(r.code, CURLE_OK) << r.error;
    EXPECT_EQ(r.status, 200);
    const std::vector<std::string> expected = {"GET /demo/matches?slow 200",
                                               "GET /demo/matches/7 200"};
    EXPECT_EQ(backend->AccessLog(), expected);
}

TEST_F(AccessLogTest, ClearStartsAFreshCount) {
    Start();
    EXPECT_EQ(sbtest::CurlGet(Url("/demo/matches")).status, 200);
    // Wait for the first line before clearing; if it came in later, it would be counted as the new
    // one.
    ASSERT_TRUE(backend->WaitForAccessLog(1, 10s));
    backend->ClearAccessLog();
    EXPECT_TRUE(backend->AccessLog().empty());
    EXPECT_EQ(sbtest::CurlGet(Url("/demo/matches/7")).status, 200);
    ASSERT_TRUE(backend->WaitForAccessLog(1, 10s));
    EXPECT_EQ(backend->AccessLog(), std::vector<std::string>{"GET /demo/matches/7 200"});
}

}  // namespace
