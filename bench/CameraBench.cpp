// The desktop camera on the main thread: a live test camera (GStreamer's colour bars) at
// 640 x 480 and 1920 x 1080, taken as the camera service takes it at the start of a frame.
//  - cost: the main thread's time to take one new frame into the feed's texture, as a share of
//    a 60 Hz frame's budget and against copying the same bytes with memcpy in the same run;
//  - latency: the frame's age when it reaches the texture (source time stamp to copy).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/devices/desktop/GstCamera.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

double Median(std::vector<double> v) {
    if (v.empty()) {
        return 0;
    }
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main() {
    std::string whyNot;
    if (!gstcamera::Start(whyNot)) {
        std::fprintf(stderr, "GStreamer: %s\n", whyNot.c_str());
        return 1;
    }
    constexpr double kBudgetMs = 1000.0 / 60;
    constexpr int kFrames = 90;
    std::printf("%-12s %10s %10s %12s %12s %12s\n", "size", "take ms", "memcpy ms", "take/memcpy",
                "take/budget", "latency ms");
    for (auto [w, h] : {std::pair{640, 480}, std::pair{1920, 1080}}) {
        auto camera = gstcamera::Pipeline::Open("bench", CameraSource::Bars(), w, h,
                                                /*live=*/true, whyNot);
        if (!camera || !camera->Play(whyNot)) {
            std::fprintf(stderr, "camera: %s\n", whyNot.c_str());
            return 1;
        }
        Texture texture;
        std::vector<double> take;
        std::vector<double> age;
        std::vector<double> copy;
        std::vector<std::uint8_t> from(static_cast<std::size_t>(w) * h * 4, 7);
        std::vector<std::uint8_t> to(from.size());
        const auto deadline = Clock::now() + std::chrono::seconds(20);
        while (static_cast<int>(take.size()) < kFrames && Clock::now() < deadline) {
            const auto start = Clock::now();
            if (camera->TakeFrame(texture, 0)) {
                take.push_back(Ms(Clock::now() - start));
                age.push_back(camera->LastFrameAgeMs());
                const auto copyStart = Clock::now();
                std::memcpy(to.data(), from.data(), from.size());
                copy.push_back(Ms(Clock::now() - copyStart));
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        if (take.empty()) {
            std::fprintf(stderr, "no frame from the camera at %dx%d\n", w, h);
            return 1;
        }
        const double t = Median(take);
        const double c = Median(copy);
        std::printf("%5dx%-6d %10.3f %10.3f %12.2f %12.3f %12.2f\n", w, h, t, c,
                    c > 0 ? t / c : 0.0, t / kBudgetMs, Median(age));
    }
    return 0;
}
