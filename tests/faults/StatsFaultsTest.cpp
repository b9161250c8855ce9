// The statistics screen against a backend that misbehaves on one endpoint at a time: the
// listing, the details of one match, one flag of the list and one photo of the detail, each
// dropped, answered late, answered 500 with and without a JSON body, cut short, answered with
// garbage, and for pictures one that is not a picture or claims 100000 x 100000 pixels. Each case
// names what the user sees; nothing is cached by this screen, so what must never claim to be
// complete are the records: a picture that did not arrive leaves its texture empty.
#include <gtest/gtest.h>
#include <httplib.h>

#include <sys/resource.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <optional>
#include <thread>

#include "FaultSupport.h"
#include "SampleBackend.h"
#include "host/DesktopSystem.h"
#include "matchdata/DataLocator.h"
#include "platform/data/Dates.h"
#include "platform/engine/Log.h"
#include "platform/net/MemoryTransport.h"
#include "platform/ui/Ui.h"
#include "shell/AppStatesPublisher.h"
#include "support/StatsScreen.h"

namespace fs = std::filesystem;
using KLOAppStates::AppStates;

namespace {

// What the user sees when the screen has settled.
enum class Sees {
    List,            // the day's match lists
    NoConnection,    // "No internet connection"
    SomethingWrong,  // "Something went wrong. Please try again later."
    Detail,          // the opened match with its cards
    Stuck,           // none of these: a loading screen that stays, or nothing at all
};

const char* Describe(Sees sees) {
    switch (sees) {
        case Sees::List:
            return "the list";
        case Sees::NoConnection:
            return "no internet connection";
        case Sees::SomethingWrong:
            return "something went wrong";
        case Sees::Detail:
            return "the match detail";
        case Sees::Stuck:
            return "a screen that does not move on";
    }
    return "?";
}

struct Fault {
    const char* name;
    const char* action;  // the sample backend's fault action
    // Replaces the served file first: a body that is not JSON or not a picture.
    std::optional<std::string> body;
    std::optional<std::vector<std::uint8_t>> picture;
};

// The backend's options over a copy of the demo data in `temp`, with the fault on `pattern`
// (its body or picture in place of `servedFile`) and what `prepare` changes.
StatsSetup Spoiled(const TempFolder& temp, const std::string& pattern, const Fault& fault,
                   const fs::path& servedFile, HttpSettings settings = {},
                   const std::function<void(const fs::path&)>& prepare = nullptr) {
    const fs::path data = CopyDemoData(temp);
    if (prepare) {
        prepare(data);
    }
    if (fault.body) {
        WriteText(data / servedFile, *fault.body);
    }
    if (fault.picture) {
        WriteBytes(data / servedFile, *fault.picture);
    }
    StatsSetup setup;
    setup.http = settings;
    setup.backend.dataDir = data;
    if (fault.action) {
        setup.backend.faults = {pattern + "=" + fault.action};
    }
    return setup;
}

Sees Seen(StatsScreen& run) {
    if (run.Active("Canvas/NoIntrnetMaessage")) {
        return Sees::NoConnection;
    }
    if (run.Active("Canvas/DataMenues/ErrorMessage")) {
        return Sees::SomethingWrong;
    }
    if (run.State() == AppStates::MatchStats && run.Active("Canvas/DataMenues/MatchDisplay")) {
        return Sees::Detail;
    }
    if (run.State() == AppStates::MatchListing && run.Active("Canvas/DataMenues/RunningMatches")) {
        return Sees::List;
    }
    return Sees::Stuck;
}

// France - Germany, the first live match, opened by a finger on its entry.
void OpenFranceGermany(StatsScreen& run) {
    SceneObject* item = run.Object("Canvas/DataMenues/RunningMatches/MatchMenuItem0");
    ASSERT_NE(item, nullptr);
    const glm::vec2 c = item->Get<UiRect>()->WorldRect().Centre();
    run.system.input.TouchDown(0, c.x, c.y);
    run.system.Step();
    run.system.input.TouchUp(0, c.x, c.y);
    run.system.StepUntil([&] { return run.State() == AppStates::MatchStats; }, 3000);
    run.system.StepFrames(30);
}

const std::vector<std::uint8_t> kHugePng = PngClaimingSize(100000, 100000);

// Some 3 MB of text whose records would take more than a gigabyte.
std::string MillionEmptyMatches() {
    std::string json = R"({"status": 200, "result": [{"date": "2024-03-05", "matches": [)";
    for (int i = 0; i < 1'000'000; ++i) {
        json += i == 0 ? "{}" : ",{}";
    }
    return json + "]}]}";
}

// The demo day's listing with its numeric status beyond 64 bits.
std::string ListingWithHugeStatus() {
    std::ifstream in(fs::path(KLO_FIXTURE_DIR) / "demo/listing.json", std::ios::binary);
    std::string json((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string status = "\"status\": 200";
    const std::size_t at = json.find(status);
    EXPECT_NE(at, std::string::npos);
    return at == std::string::npos
               ? json
               : json.replace(at, status.size(), "\"status\": 18446744073709551616");
}

// The app sends each request once. libcurl itself sends a request once more when a connection it
// reused closes before any answer (it cannot tell a dropped answer from a connection the server
// closed while idle), so a dropped answer may be seen twice by the backend, never more.
void ExpectSentOnce(std::size_t seen, const Fault& fault) {
    EXPECT_GE(seen, 1u);
    EXPECT_LE(seen, std::string(fault.name) == "dropped" ? 2u : 1u) << "nothing is retried";
}

}  // namespace

// The listing request and the details of the fifth match of the day. A late answer only keeps
// the loading screen up longer (the time-outs, 10 s to connect and 15 s of silence, are far
// beyond these delays); a failure ends the chain there, an error status with its JSON does not.
TEST(StatsFaults, TheListingAndTheDetailsOfAMatch) {
    struct Request {
        const char* name;
        const char* pattern;  // the sample backend's rule
        const char* served;   // the file behind it
        const char* path;     // as the access log shows it
    };
    const Request listing{"the listing", "matches\\?date=", "demo/listing.json",
                          "/demo/matches?date="};
    const Request details{"the details of match 1005", "matches/1005$", "demo/matches/1005.json",
                          "/demo/matches/1005 "};
    // Each fault on each request; the last two concern only the listing's document.
    struct Case {
        Fault fault;
        Sees sees;
        bool listingOnly;
    };
    const Case cases[] = {
        {{"dropped", "drop", {}, {}}, Sees::NoConnection, false},
        {{"late", "delay:1500", {}, {}}, Sees::List, false},
        {{"500 with its JSON", "status:500", {}, {}}, Sees::List, false},
        {{"500 with an error page", "status:500", kHtmlErrorPage, {}}, Sees::SomethingWrong, false},
        {{"cut short", "truncate:300", {}, {}}, Sees::NoConnection, false},
        {{"garbage", "garbage", {}, {}}, Sees::SomethingWrong, false},
        {{"a million empty matches", nullptr, MillionEmptyMatches(), {}},
         Sees::SomethingWrong,
         true},
        {{"a status beyond 64 bits", nullptr, ListingWithHugeStatus(), {}}, Sees::List, true},
    };
    for (const Request* request : {&listing, &details}) {
        const bool isListing = request == &listing;
        for (const Case& c : cases) {
            if (c.listingOnly && !isListing) {
                continue;
            }
            SCOPED_TRACE(std::string(request->name) + ", " + c.fault.name + ": the user sees " +
                         Describe(c.sees));
            TempFolder temp;
            StatsScreen run(Spoiled(temp, request->pattern, c.fault, request->served));
            ASSERT_TRUE(run.started) << run.error;
            run.Launch({{"CompId", "demo"}});
            if (isListing) {
                ASSERT_TRUE(
                    run.system.StepUntil([&] { return run.system.http.PendingCount() > 0; }, 10));
                EXPECT_TRUE(run.Active("Canvas/LoadingScreen"))
                    << "the loading screen while it waits";
            }
            run.Settle();
            EXPECT_EQ(Seen(run), c.sees);
            ExpectSentOnce(run.Requests(request->path), c.fault);
            if (c.sees == Sees::List) {
                ASSERT_TRUE(run.Match("1005"));
                EXPECT_EQ(run.Match("1005")->team_a.team_name, "France");
                EXPECT_EQ(run.Match("1005")->team_a.players_statistics.size(), 16u);
                EXPECT_TRUE(run.Match("1013")) << "the matches after it were loaded";
            } else {
                EXPECT_FALSE(DataLocator::GetMatchListData()) << "no list claims to be loaded";
                EXPECT_EQ(run.Requests(isListing ? "/demo/matches/" : "/demo/matches/1006"), 0u)
                    << "the chain stops at the failure";
            }
            if (isListing && c.sees == Sees::SomethingWrong) {
                EXPECT_TRUE(Log::Contains("the listing document could not be read: "))
                    << "the reader's reason is in the log";
            }
            if (std::string(c.fault.name) == "a million empty matches") {
                EXPECT_TRUE(Log::Contains(
                    "the listing document could not be read: JSON records would take"));
            }
            if (isListing && c.sees == Sees::NoConnection) {
                // The header's indicator speaks of the listing's connection.
                auto* indicator = run.system.engine.FindPath("Canvas/Header/Indecator");
                ASSERT_NE(indicator, nullptr);
                EXPECT_EQ(indicator->Get<ImageElement>()->colour, (Colour{1, 0, 0, 1}));
            }
        }
    }
}

// France's round flag in the list. A picture that does not arrive is logged and skipped: the
// list opens with that one flag missing, and no texture claims to be the flag.
TEST(StatsFaults, AFlagOfTheList) {
    const Fault faults[] = {
        {"dropped", "drop", {}, {}},
        {"late", "delay:1000", {}, {}},
        {"500 with the picture", "status:500", {}, {}},
        {"500 with an error page", "status:500", kHtmlErrorPage, {}},
        {"cut short", "truncate:500", {}, {}},
        {"garbage", "garbage", {}, {}},
        {"not a picture", nullptr, kHtmlErrorPage, {}},
        {"claims 100000 x 100000 pixels", nullptr, {}, kHugePng},
    };
    for (const Fault& fault : faults) {
        const bool arrives = std::string(fault.name) == "late";
        SCOPED_TRACE(std::string(fault.name) + ": the user sees the list" +
                     (arrives ? "" : " without France's round flag"));
        TempFolder temp;
        StatsScreen run(Spoiled(temp, "flags/fra_round\\.png", fault, "flags/fra_round.png"));
        ASSERT_TRUE(run.started) << run.error;
        run.Launch({{"CompId", "demo"}});
        run.Settle();
        EXPECT_EQ(Seen(run), Sees::List);
        auto france = run.Match("1005");
        ASSERT_TRUE(france);
        EXPECT_EQ(france->team_a.flagtex != nullptr, arrives);
        EXPECT_TRUE(france->team_a.bgflagtex) << "the other pictures still arrive";
        EXPECT_TRUE(france->team_b.flagtex);
        ASSERT_TRUE(run.Match("1013"));
        EXPECT_TRUE(run.Match("1011")->team_b.flagtex);
        // The list's refreshes do not ask for it again.
        run.system.StepSeconds(31);
        EXPECT_GT(run.Requests("/demo/matches?date="), 1u);
        EXPECT_EQ(Seen(run), Sees::List);
        ExpectSentOnce(run.Requests("/flags/fra_round.png"), fault);
        if (france->team_a.flagtex) {
            EXPECT_EQ(france->team_a.flagtex->Width(), 128);
        }
    }
}

// The photo that France's players at even positions share, in the opened detail. Their cards
// show the default picture; everybody else's photo is there.
TEST(StatsFaults, APlayerPhotoOfTheDetail) {
    const Fault faults[] = {
        {"dropped", "drop", {}, {}},
        {"late", "delay:300", {}, {}},
        {"500 with an error page", "status:500", kHtmlErrorPage, {}},
        {"cut short", "truncate:100", {}, {}},
        {"garbage", "garbage", {}, {}},
        {"claims 100000 x 100000 pixels", nullptr, {}, kHugePng},
    };
    for (const Fault& fault : faults) {
        const bool arrives = std::string(fault.name) == "late";
        SCOPED_TRACE(std::string(fault.name) + ": the user sees the detail" +
                     (arrives ? "" : " with eight default pictures"));
        TempFolder temp;
        StatsScreen run(Spoiled(temp, "photos/fra_1\\.png", fault, "photos/fra_1.png"));
        ASSERT_TRUE(run.started) << run.error;
        run.Launch({{"CompId", "demo"}});
        ASSERT_TRUE(
            run.system.StepUntil([&] { return run.State() == AppStates::MatchListing; }, 3000));
        OpenFranceGermany(run);
        EXPECT_EQ(Seen(run), Sees::Detail);
        auto france = run.Match("1005");
        ASSERT_TRUE(france);
        const auto& players = france->team_a.players_statistics;
        ASSERT_EQ(players.size(), 16u);
        for (std::size_t i = 0; i < players.size(); ++i) {
            SCOPED_TRACE(players[i]->player_name);
            EXPECT_EQ(players[i]->player_texture != nullptr, arrives || i % 2 == 1);
        }
        for (const auto& player : france->team_b.players_statistics) {
            EXPECT_TRUE(player->player_texture);
        }
        const std::size_t sent = run.Requests("/photos/fra_1.png?");
        EXPECT_GE(sent, 8u);
        EXPECT_LE(sent, std::string(fault.name) == "dropped" ? 16u : 8u) << "nothing is retried";
    }
}

// A server that takes a request and never answers, on each endpoint in turn, with the time-outs
// shortened to half a second: the screen takes the path of a connection error instead of
// waiting for ever, and the log says which request timed out.
TEST(StatsFaults, AServerThatNeverAnswers) {
    struct Case {
        const char* pattern;
        const char* path;  // as requested
        Sees sees;
    };
    const Case cases[] = {
        {"matches\\?date=", "/demo/matches?date=", Sees::NoConnection},
        {"matches/1005$", "/demo/matches/1005", Sees::NoConnection},
        {"flags/fra_round\\.png", "/flags/fra_round.png", Sees::List},
    };
    const Fault silent{"never answers", "delay:600000", {}, {}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        TempFolder temp;
        StatsScreen run(
            Spoiled(temp, c.pattern, silent, "demo/listing.json", HttpSettings{0.5, 0.5}));
        ASSERT_TRUE(run.started) << run.error;
        run.Launch({{"CompId", "demo"}});
        run.Settle();
        EXPECT_EQ(Seen(run), c.sees);
        bool logged = false;
        for (const LogLine& line : Log::Lines()) {
            logged =
                logged ||
                (line.text.rfind("HTTP request timed out: nothing received for 0.5 s: ", 0) == 0 &&
                 line.text.find(c.path) != std::string::npos);
        }
        EXPECT_TRUE(logged) << "a log line names the silent request";
        if (c.sees == Sees::List) {
            ASSERT_TRUE(run.Match("1005"));
            EXPECT_FALSE(run.Match("1005")->team_a.flagtex);
            EXPECT_TRUE(run.Match("1005")->team_b.flagtex) << "the other pictures still arrive";
        }
    }
}

// The same over the in-memory transport, whose time-outs run on the engine's clock: the listing
// is taken and never answered, and after 15 virtual seconds the screen says there is no
// connection, without any wait in wall time.
TEST(StatsFaults, ASilentListingOverTheInMemoryTransport) {
    auto transport = std::make_shared<MemoryTransport>();
    DesktopSystem system(true, transport);
    const std::string base = "http://backend.test/";
    transport->Hold(base + "demo/matches?date=" + TodayLocal());
    system.engine.SetPlatform(RunPlatform::Android);
    system.host.extras = {{"SceneName", "MatchStats"}, {"CompId", "demo"}, {"BaseUrl", base}};
    system.Launch("Launcher");
    const auto active = [&](const char* path) {
        SceneObject* o = system.engine.FindPath(path);
        return o && o->ActiveInHierarchy();
    };
    system.StepSeconds(14.5);
    EXPECT_TRUE(active("Canvas/LoadingScreen"));
    EXPECT_FALSE(active("Canvas/NoIntrnetMaessage"));
    system.StepSeconds(1);
    EXPECT_TRUE(active("Canvas/NoIntrnetMaessage"));
    EXPECT_TRUE(Log::Contains("HTTP request timed out: nothing received for 15 s: " + base +
                              "demo/matches?date="));
}

// A server that answers the listing in ways the HTTP client does not take: the backend was
// reached, so the screen says something went wrong, not that there is no connection, and the
// log gives the reason.
TEST(StatsFaults, AListingAnswerThatIsRefused) {
    httplib::Server server;
    server.Get("/loop/matches", [](const httplib::Request&, httplib::Response& res) {
        res.set_redirect("/loop/matches");
    });
    server.Get("/file/matches", [](const httplib::Request&, httplib::Response& res) {
        res.set_redirect("file:///etc/passwd");
    });
    server.Get("/header/matches", [](const httplib::Request&, httplib::Response& res) {
        res.set_header("X-Padding", std::string(1 << 20, 'a'));
        res.set_content(R"({"result":[]})", "application/json");
    });
    server.Get("/large/matches", [](const httplib::Request&, httplib::Response& res) {
        // Valid JSON, had it been taken: the listing and then spaces past the body limit.
        res.set_chunked_content_provider("application/octet-stream",
                                         [](std::size_t offset, httplib::DataSink& sink) {
                                             static const std::string spaces(1 << 20, ' ');
                                             if (offset == 0) {
                                                 const std::string start = R"({"result":[]})";
                                                 return sink.write(start.data(), start.size());
                                             }
                                             if (offset > HttpClient::kMaxBodyBytes + (2u << 20)) {
                                                 sink.done();
                                                 return true;
                                             }
                                             return sink.write(spaces.data(), spaces.size());
                                         });
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0);
    std::thread serving([&] { server.listen_after_bind(); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!server.is_running() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const std::string base = "http://127.0.0.1:" + std::to_string(port) + "/";

    struct Case {
        const char* comp;
        const char* reason;  // how the log line's reason starts
    };
    const Case cases[] = {
        {"large", "response body larger than"},
        {"loop", "more than 5 redirects"},
        {"file", "redirected to a URL that is not http or https"},
        {"header", "response headers too long"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.comp);
        Log::Clear();
        DesktopSystem system(true);
        system.engine.SetPlatform(RunPlatform::Android);
        system.host.extras = {{"SceneName", "MatchStats"}, {"CompId", c.comp}, {"BaseUrl", base}};
        system.Launch("Launcher");
        auto* publisher = static_cast<AppStatesPublisher*>(nullptr);
        ASSERT_TRUE(system.StepUntil(
            [&] {
                publisher = system.engine.FindFirst<AppStatesPublisher>();
                return system.engine.CurrentSceneName() == "StatsScene" && publisher &&
                       publisher->currentState != AppStates::LoadingScreen;
            },
            600));
        system.StepFrames(2);
        const auto active = [&](const char* path) {
            SceneObject* o = system.engine.FindPath(path);
            return o && o->ActiveInHierarchy();
        };
        EXPECT_EQ(publisher->currentState, AppStates::None);
        EXPECT_TRUE(active("Canvas/DataMenues/ErrorMessage"));
        EXPECT_EQ(
            system.engine.FindPath("Canvas/DataMenues/ErrorMessage/Text")->Get<TextLabel>()->text,
            "Something went wrong. Please try again later.");
        EXPECT_FALSE(active("Canvas/NoIntrnetMaessage"));
        EXPECT_FALSE(active("Canvas/LoadingScreen"));
        EXPECT_TRUE(Log::Contains(std::string("the listing answer was refused: ") + c.reason));
    }
    server.stop();
    serving.join();
}

// The demo day's thirteen matches with every flag 8192 x 8192 (256 MiB each as pixels, more
// than 10 GB for the day): each is kept at the 512 x 512 it is shown at, so the whole run stays
// within 1 GiB and the held pictures within their 256 MiB.
TEST(StatsFaults, ThirteenMatchesWithHugeFlagsStayWithinMemory) {
    const std::vector<std::uint8_t> png = FlatPng(8192, 8192);
    const std::vector<std::uint8_t> jpeg = FlatJpeg(8192, 8192);
    const auto hugeFlags = [&](const fs::path& data) {
        for (const auto& entry : fs::directory_iterator(data / "flags")) {
            WriteBytes(entry.path(), entry.path().extension() == ".png" ? png : jpeg);
        }
    };
    TempFolder temp;
    StatsScreen run(
        Spoiled(temp, "none", Fault{"huge flags", nullptr, {}, {}}, "flags", {}, hugeFlags));
    ASSERT_TRUE(run.started) << run.error;
    run.Launch({{"CompId", "demo"}});
    ASSERT_TRUE(run.system.StepUntil([&] { return run.State() == AppStates::MatchListing; }, 6000));
    EXPECT_EQ(Seen(run), Sees::List);
    auto list = DataLocator::GetMatchListData();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->size(), 13u);
    std::size_t flags = 0;
    for (const auto& match : *list) {
        for (const KLOStatsData::TeamStats* team : {&match->team_a, &match->team_b}) {
            for (const TexturePtr& flag : {team->flagtex, team->bgflagtex}) {
                if (flag) {
                    ++flags;
                    EXPECT_EQ(flag->Width(), 512);
                    EXPECT_EQ(flag->Height(), 512);
                }
            }
        }
    }
    EXPECT_EQ(flags, 44u) << "every flag of the eleven matches that show flags";
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const double peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes here
    const double picturesMiB =
        static_cast<double>(PictureMemory::Process().PeakBytes()) / (1024.0 * 1024.0);
    std::cout << "thirteen matches with 8192 x 8192 flags: peak memory " << peakMiB
              << " MiB, pictures held at most " << picturesMiB << " MiB\n";
    RecordProperty("peak_rss_mib", std::to_string(peakMiB));
    EXPECT_LE(PictureMemory::Process().PeakBytes(), PictureMemory::kDefaultBudget);
    EXPECT_LE(peakMiB, 1024.0);
}
