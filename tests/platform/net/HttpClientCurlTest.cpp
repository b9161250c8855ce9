// The client over libcurl against a local server started inside the test.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "platform/engine/Log.h"
#include "platform/net/CurlTransport.h"
#include "platform/net/HttpClient.h"
#include "platform/net/NetTestSupport.h"
#include "platform/render/DownloadedPicture.h"
#include "platform/render/ImageCodec.h"
#include "platform/render/TestPictures.h"

using platform::HttpOutcome;
using platform::Result;

namespace {

using nettest::Settle;
using namespace std::chrono_literals;

// The limit tests derive their sizes from the client's own constant: exactly kLimit must arrive,
// kLimit + 1 must be refused, and 3 * kLimit must be cut off on the way.
constexpr std::size_t kLimit = HttpClient::kMaxBodyBytes;

std::string AsText(const std::vector<std::uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
}

// A port on which nothing listens: bound once to learn a free number, then closed.
int ClosedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 asks the kernel to pick a free port; getsockname below then reads back which one it
    // chose.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        return 1;
    }
    ::close(fd);
    // The socket address holds the port in network byte order, so it is converted before it goes
    // into a URL.
    return ntohs(address.sin_port);
}

// A loopback socket that listens and never accepts or answers: the kernel completes the first
// connections into its queue, so a client connects and then hears nothing. With `fillQueue`
// the queue is filled first, so later connection attempts are never completed.
class SilentServer {
public:
    // Sets up the socket without throwing or asserting. If a step fails, port stays 0, which is
    // why a test has to check port before it uses Url().
    explicit SilentServer(bool fillQueue) {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(fd, fillQueue ? 0 : 8) != 0 ||
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            return;
        }
        // The listening address, now with its real port, is also what the fillers below connect
        // to.
        port = ntohs(address.sin_port);
        // A backlog of 0 still queues one connection; a second attempt makes sure the queue is
        // full whatever the kernel rounds to. Only the first may block: it completes at once.
        for (int i = 0; fillQueue && i < 2; ++i) {
            const int filler = ::socket(AF_INET, SOCK_STREAM | (i > 0 ? SOCK_NONBLOCK : 0), 0);
            static_cast<void>(
                ::connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address));
            // The fillers stay open until the destructor: they hold the places in the queue for as
            // long as the test needs new connections to hang.
            fillers.push_back(filler);
        }
    }
    ~SilentServer() {
        for (int filler : fillers) {
            ::close(filler);
        }
        if (fd >= 0) {
            ::close(fd);
        }
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port) + "/listing"; }

    // Stays 0 when the constructor could not bind and listen.
    int port = 0;

private:
    int fd = -1;
    std::vector<int> fillers;
};

// Streams `total` bytes of 'x' without holding them; `served` keeps the furthest offset reached.
httplib::ContentProviderWithoutLength Streamed(std::size_t total,
                                               std::atomic<std::size_t>* served = nullptr,
                                               std::atomic<bool>* ended = nullptr) {
    // The lambda copies total and both pointers, so the atomics behind the pointers must outlive
    // the response. The server calls it again and again with the offset reached so far. With a
    // total of 2.5 MiB it writes 1 MiB, 1 MiB and 0.5 MiB, and the call at offset 2.5 MiB finds
    // nothing left and finishes.
    return [=](std::size_t offset, httplib::DataSink& sink) {
        // One buffer of 1,048,576 bytes shared by all calls. Its initialisation is thread-safe,
        // and afterwards it is only read, so several server workers can use it at once.
        static const std::string chunk(1 << 20, 'x');
        if (served != nullptr) {
            *served = offset;
        }
        bool more = true;
        if (offset >= total) {
            // A chunked body has no declared length, so its end has to be signalled explicitly.
            sink.done();
            more = false;
        } else if (!sink.write(chunk.data(), std::min(chunk.size(), total - offset))) {
            // A failed write means the client's side of the connection is gone, so there is no
            // point in producing more.
            more = false;
        }
        // Set on both ways out, after the last byte and after a failed write, so a test can wait
        // for the stream to be over whichever way it ended.
        if (!more && ended != nullptr) {
            *ended = true;
        }
        return more;
    };
}

// Serves a declared length of 'x' without holding it.
httplib::ContentProvider Sized() {
    // The length passed in is what is still owed of the declared size, not the whole. Each call
    // writes at most one chunk, and the server calls again until nothing is owed.
    return [](std::size_t, std::size_t length, httplib::DataSink& sink) {
        static const std::string chunk(1 << 20, 'x');
        return sink.write(chunk.data(), std::min(length, chunk.size()));
    };
}

// Runs a real HTTP server on a loopback port in a thread of its own, with a fresh transport and
// client for each test. The handlers run on the server's worker threads, so whatever they share
// with the test body is atomic, guarded by a mutex or constant. SetUp registers the routes before
// the server listens, and TearDown takes everything down in a fixed order.
class HttpClientCurlTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Has to stay above the 101 requests that SequentialRequestsShareOneConnection sends over
        // one connection. With a lower count the server would close it midway and the client would
        // have to open a second.
        server.set_keep_alive_max_count(1000);
        // Replies go out as header and body writes; without this they wait on delayed ACKs.
        server.set_socket_options([](socket_t sock) {
            // This callback replaces the library's default one, so address reuse has to be asked
            // for here as well.
            const int on = 1;
            ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
            ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        });
        // In seconds: an idle connection occupies a server worker for at most this long.
        server.set_keep_alive_timeout(2);
        server.Get("/text", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("hello, world", "text/plain");
        });
        server.Get(R"(/status/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            // The route pattern captures digits only, so stoi is given a number; the tests ask for
            // 400, 404 and 500.
            res.status = std::stoi(req.matches[1]);
            res.set_content("body of " + std::string(req.matches[1]), "text/plain");
        });
        server.Get("/echo", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.get_param_value("n"), "text/plain");
        });
        server.Get("/seen", [this](const httplib::Request&, httplib::Response& res) {
            {
                // The flag changes under the mutex so that a waiter which has just found it false
                // cannot miss the notification before it goes to sleep.
                std::lock_guard lock(seenMutex);
                seen = true;
            }
            seenChanged.notify_all();
            res.set_content("seen", "text/plain");
        });
        server.Get("/count", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(portsMutex);
            // Requests over one kept connection come from the same client port, so the size of
            // this set tells how many different connections were used.
            clientPorts.insert(req.remote_port);
            res.set_content("counted", "text/plain");
        });
        server.Get("/png", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(AsText(EncodePng(picture)), "image/png");
        });
        server.Get("/jpeg", [this](const httplib::Request&, httplib::Response& res) {
            // The quality must match the one in PngAndJpegPicturesArriveDecodable, which encodes
            // the same picture locally and compares the pixels.
            res.set_content(AsText(EncodeJpeg(picture, 85)), "image/jpeg");
        });
        server.Get("/huge-png", [](const httplib::Request&, httplib::Response& res) {
            // A small, cheap picture whose header is changed to claim 100000 x 100000, so the
            // decoder can be tested on the claimed size without anyone building such an image.
            const Texture small = testpictures::PatternTexture(4, 4);
            res.set_content(AsText(testpictures::WithPngSize(EncodePng(small), 100000, 100000)),
                            "image/png");
        });
        server.Get("/not-a-picture", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<html>no picture here</html>", "image/png");
        });
        server.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
            // Long enough to outlast the 0.2 s time-out of one test, and well within the client's
            // default silence limit, so a request without a time-out of its own still gets its
            // answer. The short sleeps let the handler notice stopping quickly.
            const auto until = std::chrono::steady_clock::now() + 1500ms;
            while (!stopping && std::chrono::steady_clock::now() < until) {
                std::this_thread::sleep_for(10ms);
            }
            res.set_content("late", "text/plain");
        });
        // Eight bytes, one every 150 ms.
        server.Get("/trickle", [this](const httplib::Request&, httplib::Response& res) {
            // Not a text type: the server would compress a text, holding the bytes back.
            res.set_chunked_content_provider("application/octet-stream",
                                             [this](std::size_t offset, httplib::DataSink& sink) {
                                                 // The whole body takes about 8 x 150 ms = 1.2 s,
                                                 // with gaps of 150 ms. ATrickleIsNotSilence relies
                                                 // on its silence limit of 0.5 s lying between the
                                                 // two.
                                                 if (offset >= 8 || stopping) {
                                                     sink.done();
                                                     return true;
                                                 }
                                                 std::this_thread::sleep_for(150ms);
                                                 return sink.write("x", 1);
                                             });
        });
        // A byte a second, for up to a minute: never silent, never done.
        server.Get("/byte-a-second", [this](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider(
                "application/octet-stream", [this](std::size_t offset, httplib::DataSink& sink) {
                    if (offset >= 60 || stopping) {
                        sink.done();
                        return true;
                    }
                    // The second is waited out in steps of 10 ms, so TearDown does not have to sit
                    // through the rest of it.
                    const auto next = std::chrono::steady_clock::now() + 1s;
                    while (!stopping && std::chrono::steady_clock::now() < next) {
                        std::this_thread::sleep_for(10ms);
                    }
                    return sink.write("x", 1);
                });
        });
        server.Get("/drop", [](const httplib::Request&, httplib::Response& res) {
            // Promises 1000 bytes, sends 10, then closes the connection.
            res.set_content_provider(1000, "text/plain",
                                     [](std::size_t, std::size_t, httplib::DataSink& sink) {
                                         sink.write("0123456789", 10);
                                         return false;
                                     });
        });
        server.Get("/exact-limit", [](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(kLimit, "application/octet-stream", Sized());
        });
        server.Get("/over-limit-declared", [](const httplib::Request&, httplib::Response& res) {
            // One byte too many, and announced: the Content-Length header already gives the excess
            // away before any of the body arrives.
            res.set_content_provider(kLimit + 1, "application/octet-stream", Sized());
        });
        server.Get("/over-limit-chunked", [](const httplib::Request&, httplib::Response& res) {
            // The same excess without a Content-Length, so it shows only when the received bytes
            // are counted.
            res.set_chunked_content_provider("application/octet-stream", Streamed(kLimit + 1));
        });
        server.Get("/far-over-limit", [this](const httplib::Request&, httplib::Response& res) {
            // Reports its progress through the two atomics, from which the test learns how far the
            // server got before the client hung up.
            res.set_chunked_content_provider("application/octet-stream",
                                             Streamed(3 * kLimit, &streamServed, &streamEnded));
        });
        server.Get("/redirect", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("/text");
        });
        server.Get("/redirect-to-file", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("file:///etc/passwd");
        });
        server.Get("/redirect-loop", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("/redirect-loop");
        });
        server.Get("/huge-header", [](const httplib::Request&, httplib::Response& res) {
            // A single header line of 1 MiB, with a tiny body behind it, so that only the headers
            // can be the reason for the refusal.
            res.set_header("X-Padding", std::string(1 << 20, 'a'));
            res.set_content("{}", "application/json");
        });

        // Binding happens before the thread starts, so the port is known here and Url() can be
        // used as soon as SetUp returns.
        port = server.bind_to_any_port("127.0.0.1");
        ASSERT_GT(port, 0);
        serverThread = std::thread([this] { server.listen_after_bind(); });
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        // Without this wait a test could begin, or TearDown could call stop, before the accept
        // loop is running. The deadline turns a server that fails to start into a failed assertion
        // instead of a hang.
        while (!server.is_running() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(1ms);
        }
        ASSERT_TRUE(server.is_running());
    }

    void TearDown() override {
        // Closing the client's connections first lets the server's keep-alive workers end.
        client.reset();
        // The fixture holds a reference of its own to the transport, so resetting the client alone
        // would keep the transport and its open connections alive.
        curl.reset();
        // Must come before the join: /slow, /trickle and /byte-a-second poll this flag, and the
        // last of them would otherwise keep a worker busy for up to a minute.
        stopping = true;
        server.stop();
        // There is no thread to join when SetUp failed at the bind.
        if (serverThread.joinable()) {
            serverThread.join();
        }
    }

    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port) + path;
    }

    // Constant, so the server's workers and the test body can both read it without a lock.
    const Texture picture = testpictures::PatternTexture(13, 7);
    // Its handlers capture the fixture, so the server thread has to be joined in TearDown, before
    // any member is destroyed.
    httplib::Server server;
    std::thread serverThread;
    int port = 0;
    std::atomic<bool> stopping{false};
    // The furthest offset at which the provider of /far-over-limit was called.
    std::atomic<std::size_t> streamServed{0};
    std::atomic<bool> streamEnded{false};
    std::mutex portsMutex;
    // Guarded by portsMutex, as handlers insert into it from server threads.
    std::set<int> clientPorts;
    std::mutex seenMutex;
    std::condition_variable seenChanged;
    // Guarded by seenMutex. It is not reset within a test, so a waiter that arrives after the
    // request still finds it true.
    bool seen = false;
    // New for each test, which is why the tests can compare ConnectionsOpened with absolute
    // numbers.
    std::shared_ptr<CurlTransport> curl = std::make_shared<CurlTransport>();
    std::unique_ptr<HttpClient> client = std::make_unique<HttpClient>(curl);
};

TEST_F(HttpClientCurlTest, FetchesATextBody) {
    auto request = client->Get(Url("/text"));
    // Holds however quickly the server answers, since a request ends in a Poll and none has run
    // yet.
    EXPECT_EQ(client->PendingCount(), 1u);
    ASSERT_TRUE(Settle(*client, request));
    EXPECT_EQ(request->Outcome(), HttpOutcome::Success);
    EXPECT_EQ(request->HttpStatusCode(), 200);
    EXPECT_EQ(request->Text(), "hello, world");
    EXPECT_TRUE(request->Error().empty());
    EXPECT_EQ(client->PendingCount(), 0u);
}

TEST_F(HttpClientCurlTest, ErrorStatusesAreProtocolErrorsWithTheirBody) {
    for (int status : {400, 404, 500}) {
        SCOPED_TRACE(status);
        auto request = client->Get(Url("/status/" + std::to_string(status)));
        ASSERT_TRUE(Settle(*client, request));
        EXPECT_EQ(request->Outcome(), HttpOutcome::ProtocolError);
        EXPECT_EQ(request->HttpStatusCode(), status);
        // An error status does not discard the answer: the body stays readable next to the error
        // text.
        EXPECT_EQ(request->Text(), "body of " + std::to_string(status));
        EXPECT_EQ(request->Error(), "HTTP status " + std::to_string(status));
    }
}

// Picture bytes arrive intact, and the caller's decode gives the picture the server sent.
TEST_F(HttpClientCurlTest, PngAndJpegPicturesArriveDecodable) {
    auto png = client->Get(Url("/png"));
    auto jpeg = client->Get(Url("/jpeg"));
    ASSERT_TRUE(Settle(*client, {png, jpeg}));

    ASSERT_EQ(png->Outcome(), HttpOutcome::Success) << png->Error();
    const Result<TexturePtr> pngPicture = DecodeDownloadedPicture(png->Url(), png->Text(), 0, 0);
    ASSERT_TRUE(pngPicture.Ok()) << pngPicture.Error();
    EXPECT_EQ(pngPicture.Value()->Width(), 13);
    // PNG is lossless, so the pixels can be compared directly with the source picture.
    EXPECT_EQ(pngPicture.Value()->Pixels(), picture.Pixels());

    ASSERT_EQ(jpeg->Outcome(), HttpOutcome::Success) << jpeg->Error();
    const Result<TexturePtr> jpegPicture = DecodeDownloadedPicture(jpeg->Url(), jpeg->Text(), 0, 0);
    ASSERT_TRUE(jpegPicture.Ok()) << jpegPicture.Error();
    // JPEG changes the pixels, so the reference is the same encoding decoded locally. Any
    // difference would then come from the transfer.
    const Result<TexturePtr> local = DecodeImage(EncodeJpeg(picture, 85));
    ASSERT_TRUE(local.Ok());
    EXPECT_EQ(jpegPicture.Value()->Pixels(), local.Value()->Pixels());
}

TEST_F(HttpClientCurlTest, UnusablePicturesFail) {
    struct Case {
        const char* path;
        const char* errorPart;
    };
    const Case cases[] = {
        {"/huge-png", "100000 x 100000 is outside the limit"},
        {"/not-a-picture", "not a PNG or JPEG"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        auto request = client->Get(Url(c.path));
        ASSERT_TRUE(Settle(*client, request));
        // Both answers carry status 200 and claim to be image/png. The client does not look into
        // the body, so the failure has to come from the decoding step below.
        ASSERT_EQ(request->Outcome(), HttpOutcome::Success) << "the transfer itself succeeds";
        const Result<TexturePtr> decoded =
            DecodeDownloadedPicture(request->Url(), request->Text(), 0, 0);
        EXPECT_FALSE(decoded.Ok());
        EXPECT_NE(decoded.Error().find(c.errorPart), std::string::npos) << decoded.Error();
    }
}

TEST_F(HttpClientCurlTest, TimesOutOnlyWhenAsked) {
    // The handler answers after 1.5 s, so this request runs out at 0.2 s while its neighbour, in
    // flight at the same time, must be left alone and finish.
    auto limited = client->Get(Url("/slow"), {.timeoutSeconds = 0.2});
    auto unlimited = client->Get(Url("/slow"));
    ASSERT_TRUE(Settle(*client, {limited, unlimited}));
    EXPECT_EQ(limited->Outcome(), HttpOutcome::ConnectionError);
    EXPECT_NE(limited->Error().find("timed out"), std::string::npos) << limited->Error();
    EXPECT_EQ(unlimited->Outcome(), HttpOutcome::Success);
    EXPECT_EQ(unlimited->Text(), "late");
}

// Time-outs shortened from 10 s / 15 s so that the test's wait stays short.
TEST_F(HttpClientCurlTest, ASilentServerTimesOutAsAConnectionError) {
    struct Case {
        const char* name;
        bool fillQueue;
        std::string error;
    };
    const Case cases[] = {
        {"accepts and never answers", false, "timed out: nothing received for 0.4 s"},
        {"never completes the connection", true, "timed out: no connection within 0.3 s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The log is shared between cases, and the count further down must see only what this case
        // wrote.
        Log::Clear();
        SilentServer silent(c.fillQueue);
        ASSERT_GT(silent.port, 0);
        // The first value limits connecting, the second the silence afterwards. They differ so
        // that the message shows which one fired: with free places in the queue the kernel
        // completes the connection and 0.4 s applies, with a full queue it does not and 0.3 s
        // applies.
        HttpClient timed(std::make_shared<CurlTransport>(), HttpSettings{0.3, 0.4});
        auto request = timed.Get(silent.Url());
        ASSERT_TRUE(Settle(timed, {request}, 20s)) << "the request never ended";
        EXPECT_EQ(request->Outcome(), HttpOutcome::ConnectionError);
        EXPECT_EQ(request->Error(), c.error);
        // Exactly one line: a failure that was logged at two levels would count as 2.
        EXPECT_EQ(Log::Count("HTTP request " + c.error + ": " + silent.Url()), 1u);
        EXPECT_EQ(timed.PendingCount(), 0u);
    }
}

// A body that keeps arriving, however slowly, is not silent.
TEST_F(HttpClientCurlTest, ATrickleIsNotSilence) {
    // The silence limit of 0.5 s is shorter than the 1.2 s the body takes but longer than the 150
    // ms between bytes. The request succeeds only if the limit is measured from the last byte
    // received, not from the start.
    HttpClient timed(std::make_shared<CurlTransport>(), HttpSettings{1, 0.5});
    auto request = timed.Get(Url("/trickle"));
    ASSERT_TRUE(Settle(timed, request));
    EXPECT_EQ(request->Outcome(), HttpOutcome::Success) << request->Error();
    EXPECT_EQ(request->Text(), "xxxxxxxx");
}

// A server that sends a byte a second is never silent; the low-speed limit (shortened from
// 15 s to 2 s) ends it as a connection error with a log line of its own.
TEST_F(HttpClientCurlTest, AServerTricklingAByteASecondFailsAsTooSlow) {
    Log::Clear();
    // The silence limit of 1.5 s is kept above the one second between bytes so that it cannot fire
    // first. The last two values are the low-speed limit: 1 byte/s stays below 1024 bytes/s, and
    // after 2 s of that the transfer ends.
    HttpClient limited(std::make_shared<CurlTransport>(), HttpSettings{1, 1.5, 1024, 2});
    auto request = limited.Get(Url("/byte-a-second"));
    ASSERT_TRUE(Settle(limited, {request}, 20s)) << "the request never ended";
    EXPECT_EQ(request->Outcome(), HttpOutcome::ConnectionError);
    EXPECT_EQ(request->Error(), "too slow: less than 1024 bytes/s for 2 s");
    EXPECT_EQ(Log::Count("HTTP request too slow: less than 1024 bytes/s for 2 s: " +
                         Url("/byte-a-second")),
              1u);
    EXPECT_EQ(limited.PendingCount(), 0u);
}

TEST_F(HttpClientCurlTest, ConnectionFailuresCarryCurlsMessage) {
    const std::string refusedUrl = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/text";
    // Two different moments of failure: /drop breaks off after 10 of 1000 promised bytes, when
    // status and headers have already arrived, while the other URL does not even get a connection.
    for (const std::string& url : {Url("/drop"), refusedUrl}) {
        SCOPED_TRACE(url);
        auto request = client->Get(url);
        ASSERT_TRUE(Settle(*client, request));
        EXPECT_EQ(request->Outcome(), HttpOutcome::ConnectionError);
        EXPECT_FALSE(request->Error().empty());
    }
}

TEST_F(HttpClientCurlTest, ABodyAtTheLimitArrives) {
    auto exact = client->Get(Url("/exact-limit"));
    ASSERT_TRUE(Settle(*client, exact));
    EXPECT_EQ(exact->Outcome(), HttpOutcome::Success) << exact->Error();
    // The limit is inclusive; one byte more is refused in the next test.
    EXPECT_EQ(exact->Text().size(), kLimit);
}

// Answers that arrive and are not taken are refused, not a lost connection, and the warning
// says the real reason.
TEST_F(HttpClientCurlTest, AnswersThatAreNotTakenAreRefusedWithTheirReason) {
    struct Case {
        const char* path;
        std::string error;  // the whole text, or its start
    };
    const Case cases[] = {
        {"/over-limit-declared", BodyTooLargeError(kLimit)},
        {"/over-limit-chunked", BodyTooLargeError(kLimit)},
        {"/redirect-loop", "more than 5 redirects"},
        {"/redirect-to-file", "redirected to a URL that is not http or https"},
        {"/huge-header", "response headers too long or out of memory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Log::Clear();
        auto request = client->Get(Url(c.path));
        ASSERT_TRUE(Settle(*client, request));
        EXPECT_EQ(request->Outcome(), HttpOutcome::Refused) << request->Error();
        // Searching backwards from position 0 can match only at the very start, so this checks a
        // prefix. Some cases give just the beginning of the message.
        EXPECT_EQ(request->Error().rfind(c.error, 0), 0u) << request->Error();
        EXPECT_TRUE(request->Text().empty());
        // Uses the request's full error text rather than c.error, because the log line has to
        // contain the whole message.
        EXPECT_EQ(Log::Count("HTTP request " + request->Error() + ": " + Url(c.path)), 1u);
    }
    // The client goes on working after each.
    auto next = client->Get(Url("/text"));
    ASSERT_TRUE(Settle(*client, next));
    EXPECT_EQ(next->Text(), "hello, world");
}

TEST_F(HttpClientCurlTest, AnOversizedStreamIsAbortedNotBuffered) {
    auto request = client->Get(Url("/far-over-limit"));
    ASSERT_TRUE(Settle(*client, request));
    EXPECT_EQ(request->Error(), BodyTooLargeError(kLimit));
    // The client gives up before the server notices, so the test waits for the provider to finish.
    // Reading streamServed earlier could catch a number that is still growing.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!streamEnded && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(1ms);
    }
    ASSERT_TRUE(streamEnded);
    // The server stops once the client hangs up, long before the whole stream went out;
    // socket buffers account for what went past the limit.
    EXPECT_LT(streamServed.load(), 2 * kLimit);
}

TEST_F(HttpClientCurlTest, FollowsRedirectsOnlyToHttp) {
    auto followed = client->Get(Url("/redirect"));
    auto toFile = client->Get(Url("/redirect-to-file"));
    ASSERT_TRUE(Settle(*client, {followed, toFile}));
    EXPECT_EQ(followed->Outcome(), HttpOutcome::Success);
    EXPECT_EQ(followed->Text(), "hello, world");
    // The request keeps the URL it was asked for, not the one the redirect led to.
    EXPECT_EQ(followed->Url(), Url("/redirect"));
    // A redirect turned down on the way is Refused, as a server did answer. A file URL passed
    // straight to Get is a ConnectionError, as the next test shows.
    EXPECT_EQ(toFile->Outcome(), HttpOutcome::Refused);
    EXPECT_TRUE(toFile->Text().empty()) << "nothing of the file";
}

TEST_F(HttpClientCurlTest, NonHttpUrlsNeverReachLibcurl) {
    for (const char* url : {"file:///etc/passwd", "ftp://127.0.0.1/", "gopher://127.0.0.1/", ""}) {
        SCOPED_TRACE(url);
        auto request = client->Get(url);
        EXPECT_FALSE(request->IsDone()) << "it ends at the next poll, as every request does";
        client->Poll();
        ASSERT_TRUE(request->IsDone());
        EXPECT_EQ(request->Outcome(), HttpOutcome::ConnectionError);
        EXPECT_EQ(client->PendingCount(), 0u);
        // Stays 0 through all the cases, which shows that the URLs were turned down before any
        // connection was attempted.
        EXPECT_EQ(curl->ConnectionsOpened(), 0u);
    }
    // The scheme is not case-sensitive.
    auto upper = client->Get("HTTP://127.0.0.1:" + std::to_string(port) + "/text");
    ASSERT_TRUE(Settle(*client, upper));
    EXPECT_EQ(upper->Outcome(), HttpOutcome::Success);
}

TEST_F(HttpClientCurlTest, ARequestIsOnTheWireBeforeAnyPoll) {
    // Over a connection kept from an earlier request, Get itself sends it: nothing polls or
    // waits here. (The bound only keeps a broken build from hanging.)
    auto first = client->Get(Url("/text"));
    // Settling this request first leaves an open connection behind, which the second Get can use
    // at once.
    ASSERT_TRUE(Settle(*client, first));
    auto request = client->Get(Url("/seen"));
    std::unique_lock lock(seenMutex);
    // The predicate is checked before the first sleep, so it does not matter if the server handled
    // the request before the lock was taken.
    EXPECT_TRUE(seenChanged.wait_for(lock, 30s, [this] { return seen; }));
    EXPECT_FALSE(request->IsDone()) << "a request ends at a Poll, never inside the Get";
}

TEST_F(HttpClientCurlTest, ANewConnectionIsMadeWhileTheFrameLoopWaits) {
    // A connection takes a round trip before the request can go: the wait between frames
    // sends it, not the next frame's Poll.
    auto request = client->Get(Url("/seen"));
    const auto bound = std::chrono::steady_clock::now() + 30s;
    std::unique_lock lock(seenMutex);
    while (!seen && std::chrono::steady_clock::now() < bound) {
        // The lock must be released during the wait: the handler needs the same mutex to set seen,
        // and would be blocked if the test held it throughout.
        lock.unlock();
        client->WaitForActivity(100);
        lock.lock();
    }
    EXPECT_TRUE(seen);
}

// The frame loop's wait reads an answer as it arrives (following a redirect too), so the very
// next Poll hands it over: one frame per request.
TEST_F(HttpClientCurlTest, AnAnswerReadWhileWaitingIsHandedOverByTheNextPoll) {
    // The redirect needs two exchanges with the server, and both have to be completed inside the
    // wait, with no Poll in between.
    for (const char* path : {"/text", "/redirect"}) {
        SCOPED_TRACE(path);
        auto request = client->Get(Url(path));
        const auto bound = std::chrono::steady_clock::now() + 30s;
        // EndedUnreported counts transfers that are finished in the transport but not yet handed
        // over. It rises during the wait and falls back to 0 with the Poll below.
        while (curl->EndedUnreported() == 0 && std::chrono::steady_clock::now() < bound) {
            client->WaitForActivity(100);
        }
        ASSERT_EQ(curl->EndedUnreported(), 1u);
        EXPECT_FALSE(request->IsDone());
        client->Poll();
        ASSERT_TRUE(request->IsDone());
        EXPECT_EQ(request->Text(), "hello, world");
        EXPECT_EQ(curl->EndedUnreported(), 0u);
    }
}

TEST_F(HttpClientCurlTest, WaitingUntilADeadlineTakesTheAnswerInTime) {
    auto request = client->Get(Url("/text"));
    // As the frame loop waits out a frame: the answer is read before the wait is over.
    for (int frame = 0; frame < 600 && curl->EndedUnreported() == 0; ++frame) {
        // At most 600 waits of 50 ms, so about 30 s before the test gives up.
        client->WaitUntil(std::chrono::steady_clock::now() + 50ms);
    }
    ASSERT_EQ(curl->EndedUnreported(), 1u);
    client->Poll();
    ASSERT_TRUE(request->IsDone());
    EXPECT_EQ(request->Text(), "hello, world");
}

TEST_F(HttpClientCurlTest, DroppingARequestCancelsItsTransfer) {
    auto slow = client->Get(Url("/slow"));
    // Five frames of at most about 10 ms waiting each get the transfer under way, far short of the
    // 1.5 s after which /slow would answer.
    for (int frame = 0; frame < 5; ++frame) {
        client->Poll();
        client->WaitForActivity(10);
    }
    ASSERT_FALSE(slow->IsDone());
    slow.reset();
    EXPECT_EQ(client->PendingCount(), 0u);
    // With the transfer cancelled nothing is left that could cause activity.
    EXPECT_FALSE(client->WaitForActivity(10));

    // The client goes on working after the cancellation.
    auto next = client->Get(Url("/text"));
    ASSERT_TRUE(Settle(*client, next));
    EXPECT_EQ(next->Text(), "hello, world");
}

TEST_F(HttpClientCurlTest, RunsTransfersSideBySide) {
    std::vector<std::shared_ptr<HttpRequest>> requests;
    for (int i = 0; i < 8; ++i) {
        // Every request asks for its own number, so an answer handed to the wrong request would
        // show in the comparison.
        requests.push_back(client->Get(Url("/echo?n=" + std::to_string(i))));
    }
    ASSERT_TRUE(Settle(*client, requests));
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(requests[i]->Text(), std::to_string(i));
    }
}

TEST_F(HttpClientCurlTest, SequentialRequestsShareOneConnection) {
    for (int i = 0; i < 101; ++i) {
        auto request = client->Get(Url("/count"));
        // Each request is finished before the next one starts, so the connection is free again and
        // there is no reason to open another.
        ASSERT_TRUE(Settle(*client, request));
        ASSERT_EQ(request->Outcome(), HttpOutcome::Success) << "request " << i;
    }
    EXPECT_EQ(curl->ConnectionsOpened(), 1u);
    std::lock_guard lock(portsMutex);
    // The server's view of the same fact: all 101 requests came from one client port.
    EXPECT_EQ(clientPorts.size(), 1u);
}

}  // namespace
