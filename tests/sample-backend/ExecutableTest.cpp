// The stand-alone server program, run as a child process the way scripts use it.
#include <sys/wait.h>

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <csignal>
#include <regex>

#include "TestSupport.h"
#include "support/TimeScale.h"

namespace {

using namespace std::chrono_literals;

// Runs the server program as a child process and checks what a calling script can see: the
// announced address, the HTTP answers, the access log, the error text and the exit status. A good
// start is followed from the announcement through three requests to a stop by signal; bad
// arguments must end the program before it announces anything.
TEST(Executable, AnnouncesItsAddressServesAndStopsOnASignal) {
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(strsignal(signal));
        sbtest::TempDir dir;
        const auto log = dir.Path() / "access.log";
        // Port 0 lets the system pick a free port, so the address has to be taken from the
        // announcement. The two faults make one match answer 503 and another get no reply.
        sbtest::ChildProcess server({KLO_SAMPLE_BACKEND_EXE, "--port", "0", "--access-log",
                                     log.string(), "--fault", "matches/1005$=status:503", "--fault",
                                     "matches/1006$=drop"});
        ASSERT_TRUE(server.Started());
        const auto line = server.ReadLine(20s * TestTimeScale());
        ASSERT_TRUE(line) << server.Stderr();
        std::smatch m;
        ASSERT_TRUE(
            std::regex_match(*line, m, std::regex(R"(listening on (http://127\.0\.0\.1:\d+/))")))
            << *line;
        // The captured address ends in a slash, so paths are appended without one.
        const std::string base = m[1];

        // The shipped demo data, with {{base}} filled in.
        const sbtest::CurlResult listing = sbtest::CurlGet(base + "demo/matches?date=2026-12-23");
        EXPECT_EQ(listing.code, CURLE_OK) << listing.error;
        EXPECT_EQ(listing.status, 200);
        EXPECT_NE(listing.body.find("\"" + base + "flags/fra_round.png\""), std::string::npos);
        EXPECT_EQ(listing.body.find("{{base}}"), std::string::npos);
        EXPECT_EQ(sbtest::CurlGet(base + "demo/matches/1005").status, 503);
        // curl reports this code when the connection closes without a single byte of reply.
        EXPECT_EQ(sbtest::CurlGet(base + "demo/matches/1006").code, CURLE_GOT_NOTHING);

        server.Signal(signal);
        const auto status = server.Wait(20s * TestTimeScale());
        ASSERT_TRUE(status) << "still running after the signal";
        // A signal's default action would kill the process and fail this check; a normal exit with
        // 0 shows that the program handled it.
        ASSERT_TRUE(WIFEXITED(*status));
        EXPECT_EQ(WEXITSTATUS(*status), 0);
        // Read after the exit, when nothing more can be written. The dropped request is logged
        // too, with the word drop in place of a status.
        EXPECT_EQ(sbtest::ReadFile(log),
                  "GET /demo/matches?date=2026-12-23 200\n"
                  "GET /demo/matches/1005 503\n"
                  "GET /demo/matches/1006 drop\n");
    }
}

TEST(Executable, RefusesABadStartWithAMessage) {
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // Each message names the argument at fault or the form expected.
    const Case cases[] = {
        {{"--fault", "matches=explode"}, "unknown fault action"},
        {{"--fault", "nothing-to-split"}, "PATTERN=ACTION"},
        {{"--data", "/nonexistent/klo-data"}, "/nonexistent/klo-data"},
        {{"--port", "not-a-number"}, "port"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        std::vector<std::string> argv = {KLO_SAMPLE_BACKEND_EXE};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        sbtest::ChildProcess server(argv);
        ASSERT_TRUE(server.Started());
        const auto status = server.Wait(20s * TestTimeScale());
        // A server that started in spite of its arguments would still be running, and the wait
        // would end without a status.
        ASSERT_TRUE(status);
        ASSERT_TRUE(WIFEXITED(*status));
        EXPECT_NE(WEXITSTATUS(*status), 0);
        EXPECT_NE(server.Stderr().find(c.message), std::string::npos);
        EXPECT_FALSE(server.ReadLine(1s));  // it never claimed to be listening
    }
}

}  // namespace
