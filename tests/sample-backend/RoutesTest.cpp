/*
 * Runs a real server on loopback and checks what it answers for each route, which paths it
 * refuses, and how it starts, stops and reports failed starts. Tests on the fixture must call
 * Start() first, because Url, WithBase and the port come from the backend it creates; the others
 * own their SampleBackend directly. Ordinary requests go through curl, while path escapes and
 * refused methods are written as raw request text, so the server sees exactly the bytes in the
 * test.
 */
#include <curl/curl.h>
#include <gtest/gtest.h>

#include <regex>

#include "SampleBackend.h"
#include "SmallDataTest.h"
#include "TestSupport.h"

namespace {

using Routes = SmallDataTest;

TEST_F(Routes, AnswersEachRouteFromItsFile) {
    Start();
    struct Case {
        std::string target;
        long status;
        std::string contentType;
        std::string body;  // "{{base}}" stands for the server's base URL
    };
    const std::string png = sbtest::ReadFile(data / "pic.png");
    const std::string jpg = sbtest::ReadFile(data / "pic.jpg");
    // The query never picks a file here: date=1999-01-01 and no date at all both give kListing. A
    // trailing slash does matter, as /demo/matches/ is a 404 while /demo/matches is a 200.
    // /alias.json is a link whose target stays inside the data folder, so it is served, unlike the
    // links in the next test.
    const Case cases[] = {
        {"/demo/matches?date=2026-12-23", 200, "application/json; charset=utf-8", kListing},
        {"/demo/matches?date=1999-01-01", 200, "application/json; charset=utf-8", kListing},
        {"/demo/matches", 200, "application/json; charset=utf-8", kListing},
        {"/demo/matches/7", 200, "application/json; charset=utf-8", kDetails},
        {"/demo/matches/7?refresh=1", 200, "application/json; charset=utf-8", kDetails},
        {"/demo/listing.json", 200, "application/json; charset=utf-8", kListing},
        {"/alias.json", 200, "application/json; charset=utf-8", kListing},
        {"/notes.txt", 200, "text/plain; charset=utf-8", "keep {{base}} as it is"},
        {"/pic.png", 200, "image/png", png},
        {"/pic.jpg?player=7", 200, "image/jpeg", jpg},
        {"/demo/matches/8", 404, "application/json; charset=utf-8", kNotFound},
        {"/other/matches?date=2026-12-23", 404, "application/json; charset=utf-8", kNotFound},
        {"/demo/matches/", 404, "application/json; charset=utf-8", kNotFound},
        {"/demo", 404, "application/json; charset=utf-8", kNotFound},
        {"/", 404, "application/json; charset=utf-8", kNotFound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        const sbtest::CurlResult r = sbtest::CurlGet(Url(c.target));
        // A 404 still counts as CURLE_OK, since CurlGet does not ask curl to fail on HTTP errors;
        // this stops the test only when the transfer itself failed.
        ASSERT_EQ(r.code, CURLE_OK) << r.error;
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.contentType, c.contentType);
        // Only JSON documents get the base URL filled in.
        const bool json = c.contentType == "application/json; charset=utf-8";
        // kNotFound holds no placeholder, so WithBase returns it unchanged and the 404 rows can
        // share the JSON branch. For /notes.txt the literal {{base}} has to come back.
        EXPECT_EQ(r.body, json ? WithBase(c.body) : c.body);
    }
}

// SetUp puts real files where several of these paths lead, so a 404 there means refusal and not
// mere absence. For example, /demo/matches/..%2f..%2f..%2fsecret decodes to three steps up from
// data/demo/matches, which is the root, where secret.json is waiting for the .json ending that
// match names get.
TEST_F(Routes, NeverServesOutsideTheDataFolder) {
    Start();
    // Sent byte for byte, so no client library normalises the paths first.
    const char* targets[] = {
        "/../secret.txt",
        "/demo/../../secret.txt",
        "/%2e%2e/secret.txt",
        "/%2E%2E/secret.txt",
        "/..%2fsecret.txt",
        "/%2e%2e%2fsecret.txt",
        "/demo/%2e%2e/%2e%2e/secret.txt",
        "/%2e%2e/matches?date=2026-12-23",
        "/demo/matches/..%2f..%2f..%2fsecret",
        "//etc/passwd",
        "/%2fetc%2fpasswd",
        "/link.txt",
        "/linkdir/secret.txt",
        "/comp/matches?date=2026-12-23",
        "/comp/matches/1",
        "/notes.txt%00.json",
        "/secret.txt",
    };
    for (const char* target : targets) {
        SCOPED_TRACE(target);
        const sbtest::RawResult r = sbtest::RawGet(backend->Port(), target);
        ASSERT_TRUE(r.connected);
        EXPECT_NE(r.bytes.find("HTTP/1.1 "), std::string::npos) << r.bytes;
        EXPECT_EQ(r.status, 404);
        // A refused path gets the same body as an unknown one, so the answer does not tell whether
        // the file exists.
        EXPECT_EQ(r.body, kNotFound);
        // Searches everything received, headers included, for the text that kSecret begins with.
        EXPECT_EQ(r.bytes.find("TOP SECRET"), std::string::npos);
    }
}

TEST(RoutesOfTheShippedData, KeepTheSourcesBesideTheDataOutOfReach) {
    SampleBackend backend;  // the default data folder lies beside the server's own sources
    std::string error;
    ASSERT_TRUE(backend.Start(&error)) << error;
    for (const char* target : {"/../CMakeLists.txt", "/%2e%2e/CMakeLists.txt",
                               "/%2e%2e/SampleBackend.cpp", "/demo/../../CMakeLists.txt"}) {
        SCOPED_TRACE(target);
        const sbtest::RawResult r = sbtest::RawGet(backend.Port(), target);
        EXPECT_EQ(r.status, 404);
        // These two strings would show up if the build file or a C++ source were sent, whatever
        // the status said.
        EXPECT_EQ(r.bytes.find("add_library"), std::string::npos);
        EXPECT_EQ(r.bytes.find("#include"), std::string::npos);
    }
    // A normal request must still succeed, or the 404s above could come from a server that finds
    // no data at all.
    EXPECT_EQ(sbtest::RawGet(backend.Port(), "/demo/matches?date=2026-12-23").status, 200);
}

TEST_F(Routes, RefusesMethodsOtherThanGetAndHead) {
    Start();
    for (const char* method : {"POST", "PUT", "DELETE", "PATCH", "OPTIONS"}) {
        SCOPED_TRACE(method);
        // RawExchange reads until the server closes, so the request has to ask for that; on a
        // connection kept open the read could last until its 30 second limit. Content-Length: 0
        // says that no body follows.
        const sbtest::RawResult r = sbtest::RawExchange(
            backend->Port(), std::string(method) +
                                 " /demo/matches HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n"
                                 "Connection: close\r\n\r\n");
        EXPECT_EQ(r.status, 405);
        EXPECT_EQ(r.body, R"({"status":405,"message":"method not allowed","result":[]})");
        EXPECT_NE(r.headers.find("Allow: GET, HEAD"), std::string::npos) << r.headers;
    }
    // The second argument turns the request into HEAD: same status as GET, but no body.
    const sbtest::CurlResult head = sbtest::CurlGet(Url("/demo/matches/7"), true);
    EXPECT_EQ(head.code, CURLE_OK) << head.error;
    EXPECT_EQ(head.status, 200);
    EXPECT_TRUE(head.body.empty());
}

TEST(Lifecycle, StartsOnAFreePortAndStopsCleanly) {
    SampleBackend backend;
    EXPECT_FALSE(backend.Running());
    std::string error;
    ASSERT_TRUE(backend.Start(&error)) << error;
    EXPECT_TRUE(backend.Running());
    std::smatch m;
    const std::string base = backend.BaseUrl();
    // regex_match needs the whole string to fit, so this also pins the loopback host and the final
    // slash that the URLs below rely on when they append "demo/matches".
    ASSERT_TRUE(std::regex_match(base, m, std::regex(R"(http://127\.0\.0\.1:(\d+)/)"))) << base;
    EXPECT_EQ(std::stoi(m[1]), backend.Port());
    EXPECT_GT(backend.Port(), 0);
    EXPECT_FALSE(backend.Start(&error));  // already running
    EXPECT_NE(error.find("already running"), std::string::npos) << error;

    backend.Stop();
    // A second Stop on a stopped server must do no harm.
    backend.Stop();
    EXPECT_FALSE(backend.Running());
    // base was copied while the server ran, so it still names the old port; a refused connection
    // shows that nothing listens there any more.
    EXPECT_EQ(sbtest::CurlGet(base + "demo/matches").code, CURLE_COULDNT_CONNECT);

    // Started again it serves again, and the destructor stops it.
    std::string again;
    {
        SampleBackend second;
        ASSERT_TRUE(second.Start(&error)) << error;
        again = second.BaseUrl();
        EXPECT_EQ(sbtest::CurlGet(again + "demo/matches").status, 200);
        // The first object is started again while the second still runs, so two servers must be
        // able to live side by side in one process.
        ASSERT_TRUE(backend.Start(&error)) << error;
        EXPECT_EQ(sbtest::CurlGet(backend.BaseUrl() + "demo/matches").status, 200);
    }
    // Leaving the block destroyed second without a call to Stop; again is a string of its own and
    // outlives it.
    EXPECT_EQ(sbtest::CurlGet(again + "demo/matches").code, CURLE_COULDNT_CONNECT);
}

TEST(Lifecycle, ListensOnTheRequestedPort) {
    SampleBackend probe;
    std::string error;
    ASSERT_TRUE(probe.Start(&error)) << error;
    SampleBackend::Options options;
    options.port = probe.Port();
    // The probe has to let go of its port before the other server binds it, or that start would
    // fail as in the "port taken" case below.
    probe.Stop();
    SampleBackend backend(options);
    ASSERT_TRUE(backend.Start(&error)) << error;
    EXPECT_EQ(backend.Port(), options.port);
    EXPECT_EQ(backend.BaseUrl(), "http://127.0.0.1:" + std::to_string(options.port) + "/");
}

TEST(Lifecycle, StartFailsWithAReason) {
    sbtest::TempDir dir;
    dir.Write("file.txt", "x");
    // Keeps running until the test ends, so that its port is really taken when the loop reaches
    // that case.
    SampleBackend busy;
    std::string error;
    ASSERT_TRUE(busy.Start(&error)) << error;

    struct Case {
        std::string name;
        SampleBackend::Options options;
        std::string reason;
    };
    std::vector<Case> cases;
    // Each case starts from default options and changes one field, so a failed start can be put
    // down to that field. The reason is a fragment the error text must contain, mostly the
    // offending value itself.
    auto add = [&](std::string name, auto change, std::string reason) {
        SampleBackend::Options o;
        change(o);
        cases.push_back({std::move(name), std::move(o), std::move(reason)});
    };
    add(
        "missing data folder", [&](auto& o) { o.dataDir = dir.Path() / "nothing"; }, "nothing");
    add(
        "data folder is a file", [&](auto& o) { o.dataDir = dir.Path() / "file.txt"; }, "file.txt");
    add(
        "port taken", [&](auto& o) { o.port = busy.Port(); }, std::to_string(busy.Port()));
    // Port numbers are 16 bits wide and end at 65535.
    add(
        "port out of range", [](auto& o) { o.port = 70000; }, "70000");
    add(
        "bad fault", [](auto& o) { o.faults = {"matches=explode"}; }, "explode");
    // The part before the equals sign opens a group and a bracket without closing either, so it
    // cannot compile as a regular expression.
    add(
        "bad pattern", [](auto& o) { o.faults = {"([=drop"}; }, "regular expression");
    add(
        "access log in a missing folder",
        [&](auto& o) { o.accessLogFile = dir.Path() / "no" / "access.log"; }, "access.log");
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        SampleBackend backend(c.options);
        std::string reason;
        EXPECT_FALSE(backend.Start(&reason));
        EXPECT_FALSE(backend.Running());
        EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
        // The reason must be available both through the out parameter and from the object
        // afterwards.
        EXPECT_EQ(backend.LastError(), reason);
    }
}

TEST(Lifecycle, DefaultsToTheShippedDemoData) {
    const SampleBackend::Options options;
    EXPECT_EQ(options.host, "127.0.0.1");
    EXPECT_EQ(options.port, 0);
    // Compares the folders on disk and not their spelling, so two different paths to the same
    // folder pass.
    EXPECT_TRUE(std::filesystem::equivalent(options.dataDir, KLO_FIXTURE_DIR));
}

}  // namespace
