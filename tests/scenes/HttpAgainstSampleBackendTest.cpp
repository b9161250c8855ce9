// Our HTTP client against the sample backend's answers and each of its fault actions.
#include <gtest/gtest.h>

#include <chrono>

#include "SampleBackend.h"
#include "platform/net/HttpClient.h"
#include "platform/render/DownloadedPicture.h"

using platform::HttpOutcome;
using platform::Result;

namespace {

// Drives the client by hand, waiting briefly and then polling, until the request is done or 20
// seconds have passed. It returns the request in both cases, so callers that need it finished must
// check IsDone.
std::shared_ptr<HttpRequest> Finish(HttpClient& client, std::shared_ptr<HttpRequest> request) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!request->IsDone() && std::chrono::steady_clock::now() < deadline) {
        client.WaitForActivity(50);
        client.Poll();
    }
    return request;
}

}  // namespace

TEST(HttpAgainstSampleBackend, OutcomesOfEveryFaultAction) {
    struct Case {
        const char* fault;
        const char* path;
        std::optional<double> timeout;
        HttpOutcome outcome;
        // Compared only when the outcome isn't a connection error, so the values in those rows are
        // not tested.
        long status;
        bool jsonBody;
    };
    // The two delays show the timeout at work: 1500 ms against a limit of 0.3 s fails, 100 ms
    // against 5 s succeeds. Garbage is still a success, because the outcome tells how the transfer
    // went and not whether the body makes sense.
    const Case cases[] = {
        {nullptr, "demo/matches?date=2026-12-23", {}, HttpOutcome::Success, 200, true},
        {nullptr, "demo/matches/nothing-here", {}, HttpOutcome::ProtocolError, 404, true},
        {"matches=drop", "demo/matches?date=x", {}, HttpOutcome::ConnectionError, 0, false},
        {"matches=status:500", "demo/matches?date=x", {}, HttpOutcome::ProtocolError, 500, true},
        {"matches=delay:1500", "demo/matches?date=x", 0.3, HttpOutcome::ConnectionError, 0, false},
        {"matches=delay:100", "demo/matches?date=x", 5.0, HttpOutcome::Success, 200, true},
        {"matches=truncate:20",
         "demo/matches?date=x",
         {},
         HttpOutcome::ConnectionError,
         200,
         false},
        {"matches=garbage", "demo/matches?date=x", {}, HttpOutcome::Success, 200, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault ? c.fault : c.path);
        SampleBackendOptions options;
        if (c.fault) {
            options.faults = {c.fault};
        }
        // A new backend and client for each row, so that no fault or open connection reaches the
        // next one.
        SampleBackend backend(options);
        std::string error;
        ASSERT_TRUE(backend.Start(&error)) << error;
        HttpClient client;
        auto request = Finish(client, client.Get(backend.BaseUrl() + c.path, {c.timeout}));
        ASSERT_TRUE(request->IsDone());
        EXPECT_EQ(request->Outcome(), c.outcome) << request->Error();
        if (c.outcome != HttpOutcome::ConnectionError) {
            EXPECT_EQ(request->HttpStatusCode(), c.status);
        } else {
            EXPECT_FALSE(request->Error().empty());
        }
        if (c.jsonBody) {
            EXPECT_EQ(request->Text().front(), '{');
        }
    }
}

TEST(HttpAgainstSampleBackend, PicturesDecodeAndNonPicturesFail) {
    SampleBackend backend;
    std::string error;
    ASSERT_TRUE(backend.Start(&error)) << error;
    HttpClient client;
    auto listing = Finish(client, client.Get(backend.BaseUrl() + "demo/matches?date=x"));
    ASSERT_EQ(listing->Outcome(), HttpOutcome::Success);
    // The first picture URL the demo listing names.
    const std::string& text = listing->Text();
    // Finds the address by plain text search: the first "http" after the key, up to the next
    // quote, which closes the JSON string. `text` refers into `listing`, which therefore has to
    // stay alive until the address is cut out.
    const auto key = text.find("\"rounded_flag\"");
    ASSERT_NE(key, std::string::npos);
    const auto start = text.find("http", key);
    const auto end = text.find('"', start);
    auto flag = Finish(client, client.Get(text.substr(start, end - start)));
    ASSERT_EQ(flag->Outcome(), HttpOutcome::Success) << flag->Error();
    const Result<TexturePtr> flagPicture = DecodeDownloadedPicture(flag->Url(), flag->Text(), 0, 0);
    ASSERT_TRUE(flagPicture.Ok()) << flagPicture.Error();
    EXPECT_GT(flagPicture.Value()->Width(), 0);
    // A JSON file downloads without error and fails only when decoded, so a successful outcome
    // alone doesn't prove that a picture arrived.
    auto notPicture = Finish(client, client.Get(backend.BaseUrl() + "filters/trophy.json"));
    EXPECT_EQ(notPicture->Outcome(), HttpOutcome::Success);
    EXPECT_FALSE(DecodeDownloadedPicture(notPicture->Url(), notPicture->Text(), 0, 0).Ok());
}
