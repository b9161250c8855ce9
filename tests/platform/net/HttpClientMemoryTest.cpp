// The client's own rules (outcomes, URL checks, pictures, cancellation, frame timing), over the
// scripted transport so that every frame is under the test's control.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/engine/Clock.h"
#include "platform/engine/Log.h"
#include "platform/net/HttpClient.h"
#include "platform/net/MemoryTransport.h"

using platform::HttpOutcome;

namespace {

// The .test domain is reserved for testing and does not exist in public DNS; the answers come from
// the script, not the network.
constexpr char kUrl[] = "http://backend.test/1/matches/7";

class HttpClientMemoryTest : public ::testing::Test {
protected:
    // The test keeps its own reference so that it can script answers, release held ones and
    // inspect what was started or cancelled, even after the client is destroyed.
    std::shared_ptr<MemoryTransport> transport = std::make_shared<MemoryTransport>();
    std::unique_ptr<HttpClient> client = std::make_unique<HttpClient>(transport);
};

TEST_F(HttpClientMemoryTest, ARequestFinishesAtThePollAfterItStarted) {
    transport->Respond(kUrl, 200, "{}");
    auto request = client->Get(kUrl);
    // The answer is already scripted, yet the request must not end inside Get: callers can rely on
    // having the handle before anything is reported through it.
    EXPECT_FALSE(request->IsDone());
    EXPECT_EQ(request->State(), platform::HttpRequestState::InProgress);
    EXPECT_EQ(client->PendingCount(), 1u);

    client->Poll();
    ASSERT_TRUE(request->IsDone());
    EXPECT_EQ(request->State(), platform::HttpRequestState::Done);
    EXPECT_EQ(request->Outcome(), HttpOutcome::Success);
    EXPECT_EQ(request->HttpStatusCode(), 200);
    EXPECT_EQ(request->Text(), "{}");
    EXPECT_EQ(request->Url(), kUrl);
    EXPECT_TRUE(request->Error().empty());
    EXPECT_EQ(client->PendingCount(), 0u);
}

TEST_F(HttpClientMemoryTest, AHeldRequestFinishesOnlyAfterItsRelease) {
    transport->Respond(kUrl, 200, "late");
    transport->Hold(kUrl);
    auto request = client->Get(kUrl);
    for (int frame = 0; frame < 5; ++frame) {
        client->Poll();
        // While the answer is held back there is nothing to wake up for, so the wait reports no
        // activity.
        EXPECT_FALSE(client->WaitForActivity(10));
    }
    EXPECT_FALSE(request->IsDone());
    EXPECT_EQ(client->PendingCount(), 1u);

    // Returns how many held transfers were let go, here the single one.
    EXPECT_EQ(transport->Release(kUrl), 1u);
    EXPECT_FALSE(request->IsDone());  // not before the next frame's poll
    // The released answer counts as activity, which tells a host that the next Poll has something
    // to deliver.
    EXPECT_TRUE(client->WaitForActivity(10));
    client->Poll();
    ASSERT_TRUE(request->IsDone());
    EXPECT_EQ(request->Text(), "late");
}

TEST_F(HttpClientMemoryTest, OutcomeFollowsTheResponse) {
    struct Case {
        const char* name;
        ScriptedResponse response;
        HttpOutcome outcome;
        std::string error;
    };
    // The cases sit around the boundary: 399 is still a success, while 404 and 503 are protocol
    // errors that keep their body. Status 0 with an error text stands for a transfer that got no
    // response, and its text is passed on unchanged.
    const Case cases[] = {
        {"ok", {200, "body", {}}, HttpOutcome::Success, ""},
        {"no content", {204, "", {}}, HttpOutcome::Success, ""},
        {"last status below 400", {399, "x", {}}, HttpOutcome::Success, ""},
        {"not found", {404, R"({"result":[]})", {}}, HttpOutcome::ProtocolError, "HTTP status 404"},
        {"server error", {503, "down", {}}, HttpOutcome::ProtocolError, "HTTP status 503"},
        {"refused",
         {0, "", "Couldn't connect to server"},
         HttpOutcome::ConnectionError,
         "Couldn't connect to server"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Scripting the same URL again replaces the previous answer, so each case sees its own.
        transport->Script(kUrl, c.response);
        auto request = client->Get(kUrl);
        client->Poll();
        ASSERT_TRUE(request->IsDone());
        EXPECT_EQ(request->Outcome(), c.outcome);
        EXPECT_EQ(request->Error(), c.error);
        EXPECT_EQ(request->HttpStatusCode(), c.response.status);
        // An error status is a response: its body is read like any other.
        EXPECT_EQ(request->Text(), c.response.body);
    }
}

TEST_F(HttpClientMemoryTest, AnUnscriptedUrlIsAConnectionError) {
    auto request = client->Get("http://nobody.test/");
    client->Poll();
    EXPECT_EQ(request->Outcome(), HttpOutcome::ConnectionError);
    EXPECT_FALSE(request->Error().empty());
}

TEST_F(HttpClientMemoryTest, ABodyOverTheLimitIsRefused) {
    // Exactly the limit is still accepted; the second half adds a single byte and expects a
    // refusal with an empty body.
    transport->Respond(kUrl, 200, std::string(HttpClient::kMaxBodyBytes, 'a'));
    auto atLimit = client->Get(kUrl);
    client->Poll();
    EXPECT_EQ(atLimit->Outcome(), HttpOutcome::Success);
    EXPECT_EQ(atLimit->Text().size(), HttpClient::kMaxBodyBytes);

    transport->Respond(kUrl, 200, std::string(HttpClient::kMaxBodyBytes + 1, 'a'));
    auto overLimit = client->Get(kUrl);
    client->Poll();
    EXPECT_EQ(overLimit->Outcome(), HttpOutcome::Refused);
    EXPECT_EQ(overLimit->Error(), BodyTooLargeError(HttpClient::kMaxBodyBytes));
    EXPECT_TRUE(overLimit->Text().empty());
}

TEST_F(HttpClientMemoryTest, OnlyHttpAndHttpsUrlsReachTheTransport) {
    // Beside other schemes, the list has malformed http URLs: a missing colon or slash, no host, a
    // space or control character inside, a port above 65535 and an address bracket left open.
    const char* refused[] = {
        "",
        "garbage",
        "file:///etc/passwd",
        "ftp://backend.test/list",
        "gopher://backend.test/",
        "dict://backend.test/",
        "javascript:alert(1)",
        "https//backend.test/no-colon",
        "http:/backend.test/one-slash",
        "http://",
        "https:///path-without-host",
        "http://backend.test/with space",
        "http://backend.test/\r\nHost: other",
        "http://backend.test/\x7f",
        "http://backend.test:99999/port-out-of-range",
        "http://[::1/unclosed-address",
        "http://user@/no-host",
    };
    for (const char* url : refused) {
        SCOPED_TRACE(url);
        auto request = client->Get(url);
        // It ends at the next poll, as any request does, never inside the Get.
        EXPECT_FALSE(request->IsDone());
        EXPECT_EQ(client->PendingCount(), 1u);
        // A rejected URL has no transfer, but its ending still has to be delivered. Without
        // reporting activity here, a frame loop would sleep through its full wait first.
        EXPECT_TRUE(client->WaitForActivity(0)) << "a host waiting for it does not wait long";
        client->Poll();
        ASSERT_TRUE(request->IsDone());
        EXPECT_EQ(request->Outcome(), HttpOutcome::ConnectionError);
        EXPECT_FALSE(request->Error().empty());
        // The URL is kept exactly as it was given, even when it is unusable.
        EXPECT_EQ(request->Url(), url);
        EXPECT_EQ(client->PendingCount(), 0u);
    }
    EXPECT_TRUE(transport->StartedUrls().empty());

    const std::string accepted[] = {"http://backend.test", "HTTPS://backend.test/a?b=c",
                                    "http://127.0.0.1:8080/x"};
    // The handles have to be kept: a pending request that loses its last owner is cancelled.
    std::vector<std::shared_ptr<HttpRequest>> started;
    for (const std::string& url : accepted) {
        started.push_back(client->Get(url));
    }
    // The URLs reach the transport in order and unchanged; the upper-case scheme is accepted but
    // not rewritten.
    EXPECT_EQ(transport->StartedUrls(),
              std::vector<std::string>(std::begin(accepted), std::end(accepted)));

    // Well formed but 9020 characters long, so its length is the one thing wrong with it.
    auto tooLong = client->Get("http://backend.test/" + std::string(9000, 'a'));
    client->Poll();
    EXPECT_EQ(tooLong->Outcome(), HttpOutcome::ConnectionError);
    // Still the three accepted ones, so the long URL did not start a transfer.
    EXPECT_EQ(transport->StartedUrls().size(), 3u);
}

TEST_F(HttpClientMemoryTest, DroppingAPendingRequestCancelsItsTransfer) {
    transport->Respond(kUrl, 200, "result");
    transport->Hold(kUrl);
    auto kept = client->Get(kUrl);
    auto dropped = client->Get(kUrl);
    // A weak reference shows whether the caller's handle was the only owner. If the client kept a
    // shared one, dropping the handle would not cancel anything.
    std::weak_ptr<HttpRequest> watch = dropped;
    client->Poll();
    ASSERT_EQ(client->PendingCount(), 2u);

    dropped.reset();
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(client->PendingCount(), 1u);
    // Both requests have the same URL, so cancelling has to pick out one transfer and leave the
    // other in flight, as the next check confirms.
    EXPECT_EQ(transport->CancelledUrls(), std::vector<std::string>{kUrl});
    EXPECT_EQ(transport->InFlightCount(), 1u);

    transport->Release(kUrl);
    client->Poll();
    EXPECT_EQ(kept->Outcome(), HttpOutcome::Success);
    EXPECT_EQ(client->PendingCount(), 0u);

    // Dropping a finished request cancels nothing.
    kept.reset();
    EXPECT_EQ(transport->CancelledUrls().size(), 1u);
}

TEST_F(HttpClientMemoryTest, DestroyingTheClientEndsItsPendingRequests) {
    transport->Respond(kUrl, 200, "never seen");
    transport->Hold(kUrl);
    auto request = client->Get(kUrl);
    client.reset();

    // The handle outlives its client, so it must be brought to an end here; a caller waiting for
    // IsDone would otherwise wait forever, as no Poll can come any more.
    ASSERT_TRUE(request->IsDone());
    EXPECT_EQ(request->Outcome(), HttpOutcome::ConnectionError);
    EXPECT_FALSE(request->Error().empty());
    EXPECT_EQ(transport->InFlightCount(), 0u);
    request.reset();  // its client is gone: nothing left to cancel
    // The one cancellation comes from the client's destruction. Dropping the handle afterwards
    // must not add a second.
    EXPECT_EQ(transport->CancelledUrls().size(), 1u);
}

// A refused URL has no transfer to cancel: dropped before its poll it is simply forgotten, and a
// client shut down meanwhile ends it with its own reason.
TEST_F(HttpClientMemoryTest, ARefusedUrlEndsWithoutATransfer) {
    auto dropped = client->Get("ftp://backend.test/list");
    dropped.reset();
    EXPECT_EQ(client->PendingCount(), 0u);
    // The ending queued for the dropped request is gone too, so there is no activity left to
    // report.
    EXPECT_FALSE(client->WaitForActivity(0));
    client->Poll();
    EXPECT_TRUE(transport->CancelledUrls().empty());

    auto kept = client->Get("ftp://backend.test/list");
    client.reset();
    ASSERT_TRUE(kept->IsDone());
    EXPECT_EQ(kept->Outcome(), HttpOutcome::ConnectionError);
    // The reason for turning the URL down survives the shutdown and is not replaced by a general
    // message about the client ending.
    EXPECT_NE(kept->Error().find("only http and https"), std::string::npos) << kept->Error();
    EXPECT_TRUE(transport->CancelledUrls().empty());
    EXPECT_TRUE(transport->StartedUrls().empty());
}

// A server that accepts and never answers, or never completes the connection: the request fails
// as a connection error once its time-out has passed on the clock the transport was given.
TEST_F(HttpClientMemoryTest, SilentServersTimeOutOnTheGivenClock) {
    struct Case {
        const char* name;
        // Chooses between a connection that is made but gets no answer, where the silence limit
        // applies, and one that is not made, where the connect limit applies.
        bool connects;
        HttpSettings settings;
        double failsAfter;
        std::string error;
    };
    const Case cases[] = {
        {"accepts, never answers", true, {}, 15, "timed out: nothing received for 15 s"},
        {"never connects", false, {}, 10, "timed out: no connection within 10 s"},
        {"shorter settings", true, {1, 2.5}, 2.5, "timed out: nothing received for 2.5 s"},
        {"never connects, shorter", false, {1, 2.5}, 1, "timed out: no connection within 1 s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Log::Clear();
        // Declared before the transport and the client, so it is destroyed after both and the
        // pointer given to the transport stays valid for them.
        VirtualClock clock;
        auto silent = std::make_shared<MemoryTransport>();
        silent->UseClock(&clock);
        HttpClient timed(silent, c.settings);
        silent->Respond(kUrl, 200, "never sent");
        if (c.connects) {
            silent->Hold(kUrl);
        } else {
            silent->HoldUnconnected(kUrl);
        }
        auto request = timed.Get(kUrl);
        // Stops just short of the limit, at 14.99 s in the first case. The second advance of 0.01
        // s reaches it, so the test pins the moment from both sides without any real waiting.
        clock.Advance(c.failsAfter - 0.01);
        timed.Poll();
        EXPECT_FALSE(request->IsDone()) << "still waiting just before the time-out";
        EXPECT_FALSE(timed.WaitForActivity(0));
        clock.Advance(0.01);
        // A due time-out counts as activity before it is processed, so the host wakes up and the
        // Poll below can end the request.
        EXPECT_TRUE(timed.WaitForActivity(0)) << "the time-out is due";
        timed.Poll();
        ASSERT_TRUE(request->IsDone());
        EXPECT_EQ(request->Outcome(), HttpOutcome::ConnectionError);
        EXPECT_EQ(request->Error(), c.error);
        EXPECT_TRUE(request->Text().empty());
        EXPECT_EQ(Log::Count("HTTP request " + c.error + ": " + kUrl), 1u);
        EXPECT_EQ(silent->InFlightCount(), 0u);
    }
}

TEST_F(HttpClientMemoryTest, AnAnswerBeforeTheTimeOutIsUsed) {
    VirtualClock clock;
    transport->UseClock(&clock);
    transport->Respond(kUrl, 200, "in time");
    transport->Hold(kUrl);
    auto request = client->Get(kUrl);
    clock.Advance(14.9);
    client->Poll();
    transport->Release(kUrl);
    // The clock is now at 15.9 s, past the limit of 15 s. The answer was released at 14.9 s, so it
    // still counts although it is picked up later.
    clock.Advance(1);
    client->Poll();
    ASSERT_TRUE(request->IsDone());
    EXPECT_EQ(request->Outcome(), HttpOutcome::Success);
    EXPECT_EQ(request->Text(), "in time");
    // The clock is a local variable while the transport belongs to the fixture and outlives it, so
    // the transport must let go of the pointer before the test returns.
    transport->UseClock(nullptr);
}

TEST_F(HttpClientMemoryTest, HostsWaitNoLongerThanTheLongestTimeOut) {
    // The larger of the two defaults, 10 s for connecting and 15 s of silence. The next line has
    // the connect limit as the larger one, so returning the silence limit alone would not pass.
    EXPECT_EQ(client->LongestSilenceSeconds(), 15);
    EXPECT_EQ(HttpClient(transport, {12, 3}).LongestSilenceSeconds(), 12);
    EXPECT_EQ(HttpClient(transport, {0, 0}).LongestSilenceSeconds(), 0);
}

}  // namespace
