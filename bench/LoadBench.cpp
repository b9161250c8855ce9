// A list-mode load of a 100-match day over loopback: the real statistics scene on Android
// against the sample backend (fixture data generated into a temporary folder), stepped the way
// the desktop host steps it in virtual time, against a plain libcurl loop making the same 101
// requests one after another on one connection.
//
// Figures: wall time from the launch to the complete list (or for the 101 requests), frames
// spent per request from the listing request to the complete list (the design allows one),
// requests the backend answered and connections opened. The libcurl loop sends the requests our
// client sends (the same headers; the sample backend serves JSON uncompressed). Virtual time
// waits for each answer before the frame, so this shows the frames the load logic spends, not
// what the real clock costs: bench/RequestBench.cpp measures that.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <chrono>

#include "BenchData.h"
#include "BenchSupport.h"
#include "SampleBackend.h"
#include "host/DesktopSystem.h"
#include "matchdata/DataLocator.h"
#include "matchdata/KLOStatsData.h"
#include "platform/engine/Log.h"
#include "platform/net/CurlTransport.h"

namespace {

constexpr int kMatches = 100;
constexpr std::size_t kRequests = 1 + kMatches;
constexpr const char* kComp = "bench";

using Clock = std::chrono::steady_clock;

struct Backend {
    BenchFolder data;
    std::unique_ptr<SampleBackend> server;

    Backend() {
        WriteCompetition(data.Path(), kComp, kMatches);
        SampleBackend::Options options;
        options.dataDir = data.Path();
        server = std::make_unique<SampleBackend>(options);
        std::string error;
        if (!server->Start(&error)) {
            BenchFail("sample backend: " + error);
        }
    }
    std::vector<std::string> Urls() const {
        std::vector<std::string> urls{server->BaseUrl() + kComp + "/matches?date=" + TodayLocal()};
        for (const std::string& id : ListingIds(kMatches)) {
            urls.push_back(server->BaseUrl() + kComp + "/matches/" + id);
        }
        return urls;
    }
};

Backend& TheBackend() {
    static Backend backend;
    return backend;
}

void CheckAnswered(SampleBackend& server) {
    if (!server.WaitForAccessLog(kRequests, std::chrono::seconds(10))) {
        BenchFail("the backend did not see every request");
    }
    for (const std::string& line : server.AccessLog()) {
        if (!line.ends_with(" 200")) {
            BenchFail("unexpected answer: " + line);
        }
    }
}

void SceneLoad(benchmark::State& state) {
    SampleBackend& server = *TheBackend().server;
    double frames = 0;
    double loadingFrames = 0;
    double connections = 0;
    for (auto _ : state) {
        DataLocator::matchesList.reset();
        Log::Clear();
        server.ClearAccessLog();
        auto transport = std::make_shared<CurlTransport>();
        DesktopSystem system(/*virtualTime=*/true, transport);
        system.engine.SetPlatform(RunPlatform::Android);
        system.host.extras = {
            {"SceneName", "MatchStats"}, {"CompId", kComp}, {"BaseUrl", server.BaseUrl()}};

        const auto start = Clock::now();
        system.Launch("Launcher");
        long stepped = 0;
        long loading = 0;
        bool sent = false;
        while (!DataLocator::GetMatchListData()) {
            // What DesktopSystem::Step does in virtual time with its own transport: a frame
            // waits for the network instead of racing ahead of it.
            while (system.http.PendingCount() > 0 &&
                   Clock::now() - start < std::chrono::seconds(30)) {
                system.http.WaitForActivity(20);
                system.http.Poll();
            }
            // Frames after the one that sent the listing request.
            const bool loadingStarted = sent;
            system.Step();
            ++stepped;
            sent = sent || system.http.PendingCount() > 0;
            if (loadingStarted) {
                ++loading;
            }
            if (stepped > 20 * static_cast<long>(kRequests)) {
                BenchFail("the list did not arrive; log: " +
                          (Log::Lines().empty() ? std::string() : Log::Lines().back().text));
            }
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());

        if (DataLocator::GetMatchListData()->size() != static_cast<std::size_t>(kMatches)) {
            BenchFail("the list does not hold every match");
        }
        CheckAnswered(server);
        frames += static_cast<double>(stepped);
        loadingFrames += static_cast<double>(loading);
        connections += static_cast<double>(transport->ConnectionsOpened());
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["frames"] = frames / n;
    state.counters["frames/request"] = loadingFrames / n / kRequests;
    state.counters["requests"] = static_cast<double>(kRequests);
    state.counters["connections"] = connections / n;
}

std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

enum class Loop {
    Same,         // the requests our client sends: any encoding libcurl decodes, our user agent
    SameAndRead,  // the same, and each body read into the records as the scene does
};

void CurlLoop(benchmark::State& state, Loop loop) {
    const bool read = loop == Loop::SameAndRead;
    SampleBackend& server = *TheBackend().server;
    const std::vector<std::string> urls = TheBackend().Urls();
    double connections = 0;
    for (auto _ : state) {
        server.ClearAccessLog();
        const auto start = Clock::now();
        CURL* easy = curl_easy_init();
        std::string body;
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, OnBody);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
        curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
        curl_easy_setopt(easy, CURLOPT_USERAGENT, "klo/1.0");
        long opened = 0;
        for (const std::string& url : urls) {
            body.clear();
            curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
            long status = 0;
            long connects = 0;
            if (curl_easy_perform(easy) != CURLE_OK ||
                curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK ||
                status != 200) {
                BenchFail("libcurl could not fetch " + url);
            }
            curl_easy_getinfo(easy, CURLINFO_NUM_CONNECTS, &connects);
            opened += connects;
            if (read) {
                const bool listing = &url == &urls.front();
                const bool ok =
                    listing ? KLOStatsData::MatchListingRoot::CreateFromJSON(body) != nullptr
                            : KLOStatsData::MatchStatsRoot::CreateFromJSON(body) != nullptr;
                if (!ok) {
                    BenchFail("unreadable body from " + url);
                }
            }
        }
        curl_easy_cleanup(easy);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        CheckAnswered(server);
        connections += static_cast<double>(opened);
    }
    state.counters["requests"] = static_cast<double>(urls.size());
    state.counters["connections"] = connections / static_cast<double>(state.iterations());
}

}  // namespace

int main(int argc, char** argv) {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    using benchmark::RegisterBenchmark;
    RegisterBenchmark("load/day100/stats_scene", SceneLoad)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    RegisterBenchmark("load/day100/curl_easy_loop",
                      [](benchmark::State& s) { CurlLoop(s, Loop::Same); })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    RegisterBenchmark("load/day100/curl_easy_loop_and_read",
                      [](benchmark::State& s) { CurlLoop(s, Loop::SameAndRead); })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    const int status =
        RunBenchmarks(argc, argv,
                      {{"day of 100: scene load / plain libcurl loop", "load/day100/stats_scene",
                        "load/day100/curl_easy_loop"},
                       {"day of 100: scene load / libcurl loop + reading",
                        "load/day100/stats_scene", "load/day100/curl_easy_loop_and_read"}});
    TheBackend().server->Stop();
    return status;
}
