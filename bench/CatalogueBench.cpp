// The camera-filter catalogue: the real scene on Android against the sample backend over
// loopback (a catalogue generated into a temporary folder), stepped as the desktop host steps
// it in virtual time. Prints its figures and their ratios, each against a reference measured in
// the same run:
//
//  1. A cold start until the first category is usable (its strip built), against a plain
//     libcurl loop making the requests that category needs (its document and its filters'
//     icons and overlays) one after another on one connection. Target: at most 1.2x. Measured
//     with the backend answering at once and with every answer held back as a phone's network
//     would (--delay-ms, 20 by default).
//  2. A warm start of 2000 filters (every picture cached): the longest frame from the launch
//     until the catalogue is loaded and the shown strip's pictures are decoded, against an idle
//     frame of the loaded scene. Target: no frame longer than 50 ms.
//
//   klo_bench_catalogue [--repeats N] [--delay-ms D] [--cold-filters N] [--filters N]
#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "BenchData.h"
#include "BenchSupport.h"
#include "SampleBackend.h"
#include "camerafilters/CFBackendSimulator.h"
#include "camerafilters/ScrollSanp.h"
#include "host/DesktopSystem.h"
#include "platform/data/Files.h"
#include "platform/data/RunSettings.h"
#include "platform/engine/Log.h"
#include "platform/engine/RunContext.h"

namespace fs = std::filesystem;
using WallClock = std::chrono::steady_clock;

namespace {

double Ms(WallClock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

std::vector<std::string> FirstCategoryUrls(const std::string& base, int filters) {
    std::vector<std::string> urls{base + "filters/trophy.json"};
    for (int i = 0; i < filters; i += 3) {
        const std::string id = "trophy" + std::to_string(i);
        urls.push_back(base + "filters/icons/" + id + ".png");
        urls.push_back(base + "filters/overlays/" + id + ".png");
    }
    return urls;
}

std::size_t Collect(char* data, std::size_t size, std::size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

// The same requests as plain libcurl makes them: one handle, one connection, each body read.
double CurlLoopMs(const std::vector<std::string>& urls) {
    CURL* curl = curl_easy_init();
    std::string body;
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    const auto start = WallClock::now();
    for (const std::string& url : urls) {
        body.clear();
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        long status = 0;
        if (curl_easy_perform(curl) != CURLE_OK ||
            curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK || status != 200 ||
            body.empty()) {
            BenchFail("the plain request failed: " + url);
        }
    }
    const double ms = Ms(WallClock::now() - start);
    curl_easy_cleanup(curl);
    return ms;
}

// One run of the app on its own folders.
struct AppRun {
    std::shared_ptr<RunContext> context = std::make_shared<RunContext>();
    std::unique_ptr<DesktopSystem> system;

    AppRun(const fs::path& cache, const fs::path& data, const std::string& base) {
        std::optional<RunContext::Use> inUse(std::in_place, *context);
        AppFolders::SetTemporaryCacheFolder(cache.string());
        AppFolders::SetDataFolder(data.string());
        AppFolders::SetPicturesFolder((data / "pictures").string());
        if (!RunSettings::SetBackendBaseUrl(base)) {
            BenchFail("the backend URL was refused");
        }
        inUse.reset();
        system =
            std::make_unique<DesktopSystem>(/*virtualTime=*/true, nullptr, HttpSettings{}, context);
    }
    ScrollSanp* Strip(const char* key) {
        SceneObject* o = system->engine.FindPath(std::string("Canvas/CategoryScroller/") + key);
        return o ? o->Get<ScrollSanp>() : nullptr;
    }
    CFBackendSimulator* Catalogue() { return system->engine.FindFirst<CFBackendSimulator>(); }
    bool Failed() {
        SceneObject* o = system->engine.FindPath("Canvas/MessagePanel");
        return o && o->ActiveInHierarchy();
    }
};

// Launch to the first category's strip built, with an empty cache.
double ColdFirstCategoryMs(SampleBackend& backend, const fs::path& root, int run) {
    const fs::path folder = root / ("cold" + std::to_string(run));
    AppRun app(folder / "cache", folder / "data", backend.BaseUrl());
    const auto start = WallClock::now();
    app.system->Launch("CamFilter");
    const bool usable = app.system->StepUntil(
        [&] {
            ScrollSanp* strip = app.Strip("trophy");
            return (strip && strip->buttonsReady) || app.Failed();
        },
        100000);
    const double ms = Ms(WallClock::now() - start);
    if (!usable || app.Failed()) {
        BenchFail("the first category did not become usable");
    }
    app.system.reset();
    fs::remove_all(folder);
    return ms;
}

struct Options {
    int repeats = 5;
    int delayMs = 20;
    int coldFilters = 40;
    int warmFilters = 2000;
};

Options ReadOptions(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (name.starts_with("--benchmark")) {
            continue;  // scripts/bench.sh passes the Google Benchmark flags to every program
        }
        if (i + 1 >= argc) {
            BenchFail("a value is missing after " + name);
        }
        const int value = std::atoi(argv[++i]);
        if (name == "--repeats") {
            o.repeats = std::max(1, value);
        } else if (name == "--delay-ms") {
            o.delayMs = std::max(0, value);
        } else if (name == "--cold-filters") {
            o.coldFilters = std::max(3, value);
        } else if (name == "--filters") {
            o.warmFilters = std::max(3, value);
        } else {
            BenchFail("unknown option " + name);
        }
    }
    return o;
}

// A generated catalogue of `filters` filters, served by the sample backend over loopback.
struct CatalogueBackend {
    BenchFolder data;
    std::unique_ptr<SampleBackend> backend;

    explicit CatalogueBackend(int filters) {
        WriteCatalogue(data.Path(), filters);
        SampleBackend::Options options;
        options.dataDir = data.Path();
        backend = std::make_unique<SampleBackend>(options);
        std::string error;
        if (!backend->Start(&error)) {
            BenchFail("sample backend: " + error);
        }
    }
};

void ColdStarts(const Options& o) {
    CatalogueBackend served(o.coldFilters);
    SampleBackend& backend = *served.backend;
    const BenchFolder& data = served.data;
    const std::vector<std::string> urls = FirstCategoryUrls(backend.BaseUrl(), o.coldFilters);
    std::printf(
        "1. cold start of %d filters until the first category is usable (%zu requests"
        " it needs; %d runs, medians)\n",
        o.coldFilters, urls.size(), o.repeats);
    std::printf("   %-28s %12s %12s %8s\n", "answers", "the scene", "libcurl loop", "ratio");
    for (int delay : {0, o.delayMs}) {
        if (!backend.SetFaults(
                delay > 0 ? std::vector<std::string>{"filters/.*=delay:" + std::to_string(delay)}
                          : std::vector<std::string>{})) {
            BenchFail("the delay was refused");
        }
        std::vector<double> scene, plain;
        for (int r = 0; r < o.repeats; ++r) {
            Log::Clear();
            scene.push_back(ColdFirstCategoryMs(backend, data.Path(), r));
            plain.push_back(CurlLoopMs(urls));
        }
        const double ratio = Median(scene) / Median(plain);
        std::printf("   %-28s %9.1f ms %9.1f ms %7.2fx  (target at most 1.2x: %s)\n",
                    delay > 0 ? ("held back " + std::to_string(delay) + " ms each").c_str()
                              : "at once (loopback)",
                    Median(scene), Median(plain), ratio, ratio <= 1.2 ? "met" : "missed");
    }
}

void WarmStart(const Options& o) {
    CatalogueBackend served(o.warmFilters);
    SampleBackend& backend = *served.backend;
    const BenchFolder& data = served.data;
    // The cold start that fills the cache writes a file per picture, each flushed to its device:
    // in memory where the system has such a folder, so that filling it does not take minutes.
    std::unique_ptr<BenchFolder> memory;
    if (fs::is_directory("/dev/shm")) {
        const char* saved = std::getenv("TMPDIR");
        const std::string before = saved ? saved : "";
        setenv("TMPDIR", "/dev/shm", 1);
        memory = std::make_unique<BenchFolder>();
        saved ? setenv("TMPDIR", before.c_str(), 1) : unsetenv("TMPDIR");
    }
    const fs::path folder = memory ? memory->Path() : data.Path() / "app";
    {
        AppRun cold(folder / "cache", folder / "data", backend.BaseUrl());
        cold.system->Launch("CamFilter");
        if (!cold.system->StepUntil(
                [&] { return cold.Catalogue() && cold.Catalogue()->FilterPassDone(); },
                20 * o.warmFilters) ||
            cold.Failed()) {
            BenchFail("the cold start that fills the cache did not finish");
        }
    }
    std::vector<double> longest, idle, frames, usable;
    for (int r = 0; r < o.repeats; ++r) {
        Log::Clear();
        AppRun warm(folder / "cache", folder / "data", backend.BaseUrl());
        warm.system->Launch("CamFilter");
        double most = 0;
        int count = 0;
        double firstUsable = 0;
        const auto start = WallClock::now();
        int after = -1;  // frames stepped since the catalogue was loaded
        while (after < 120) {
            const auto before = WallClock::now();
            warm.system->Step();
            const double ms = Ms(WallClock::now() - before);
            most = std::max(most, ms);
            ++count;
            ScrollSanp* strip = warm.Strip("trophy");
            if (firstUsable == 0 && strip && strip->buttonsReady) {
                firstUsable = Ms(WallClock::now() - start);
            }
            if (after >= 0 || (warm.Catalogue() && warm.Catalogue()->FilterPassDone())) {
                ++after;
            }
            if (count > 20 * o.warmFilters) {
                BenchFail("the warm start did not finish");
            }
        }
        if (warm.Failed() || warm.Catalogue()->Pictures()->Decodes() == 0) {
            BenchFail("the warm start showed no picture");
        }
        std::vector<double> rest;
        for (int i = 0; i < 60; ++i) {
            const auto before = WallClock::now();
            warm.system->Step();
            rest.push_back(Ms(WallClock::now() - before));
        }
        longest.push_back(most);
        idle.push_back(Median(rest));
        frames.push_back(count - 120);
        usable.push_back(firstUsable);
    }
    const double ratio = Median(longest) / Median(idle);
    std::printf("\n2. warm start of %d filters, every picture cached (%d runs, medians)\n",
                o.warmFilters, o.repeats);
    std::printf("   longest frame              %9.2f ms  (target at most 50 ms: %s)\n",
                Median(longest), Median(longest) <= 50 ? "met" : "missed");
    std::printf("   idle frame, loaded scene   %9.3f ms  longest / idle %.0fx\n", Median(idle),
                ratio);
    std::printf("   frames until loaded        %9.0f\n", Median(frames));
    std::printf("   first category usable      %9.1f ms\n", Median(usable));
}

}  // namespace

int main(int argc, char** argv) {
    const Options o = ReadOptions(argc, argv);
    curl_global_init(CURL_GLOBAL_DEFAULT);
    ColdStarts(o);
    WarmStart(o);
    curl_global_cleanup();
    return 0;
}
