// The desktop's GStreamer cameras: colour bars, a video file and a missing device, on the
// engine's virtual clock.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "platform/devices/TestVideo.h"
#include "platform/devices/desktop/DesktopCameraDevices.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "support/SceneHarness.h"
#include "support/TempFolder.h"

namespace {

// Each test opens a feed on the harness's engine and moves it on with Step, so frame counts are
// exact and do not hang on real time. A camera frame comes with every second engine step,
// beginning with the first.
class GstCameraTest : public ::testing::Test, public SceneHarness {
protected:
    // A front camera reporting a half turn, not mirrored: the camera screen would show its frames
    // mirrored as they come, so they hold the source's picture as it is.
    static PhoneCameras AsItComes() {
        const std::vector<CameraResolution> sizes{{1280, 720}, {640, 480}, {320, 240}};
        return {{180, false, sizes}, {0, false, sizes}};
    }

    // Lists only a front camera, because the back source is null, and starts a feed on it.
    // Starting delivers no picture yet: frames and failures show once the engine steps. A null
    // feed is handed back unstarted, so callers assert on it first.
    std::shared_ptr<CameraFeed> Open(const CameraSource& source, int w = 320, int h = 240) {
        cameras.SetCameras(DesktopCameraDevices::CamerasFor(&source, nullptr, AsItComes()));
        auto feed = cameras.CreateFeed("Front Camera", w, h);
        if (feed) {
            feed->Start();
        }
        return feed;
    }

    // Every call writes to the same path in the temporary folder, so a test has one clip at a
    // time.
    std::string MakeVideo(int frames) {
        std::string path = (folder / "clip.webm").string();
        MakeTestVideo(path, frames);
        return path;
    }

    // Compares colour only, alpha is ignored. Byte channels are promoted to int before the
    // subtraction, so 10 - 250 gives -240 and not a wrapped value, and abs sees the true distance.
    static bool Near(Rgba a, Rgba b, int tolerance = 24) {
        return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
               std::abs(a.b - b.b) <= tolerance;
    }

    // Matches a part of any line still held by the log, whichever camera or step wrote it. A test
    // that checks several cases in turn clears the log between them.
    bool LogHas(const std::string& part) const {
        for (const auto& line : Log::Lines()) {
            if (line.text.find(part) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    // Declared before the cameras, so it is destroyed after them: clips stay on disk until the
    // camera devices are gone.
    TempFolder folder;
    DesktopCameraDevices cameras{engine};
};

TEST_F(GstCameraTest, TheTestCameraDeliversMovingColourBarsOfTheChosenSize) {
    auto feed = Open(CameraSource::Bars(), 1280, 720);
    ASSERT_TRUE(feed);
    EXPECT_EQ(feed->Width(), CameraFeed::kPlaceholderSize);  // before its first frame
    Step();
    ASSERT_EQ(feed->FrameCount(), 1u);
    EXPECT_EQ(feed->Width(), 1280);
    EXPECT_EQ(feed->Height(), 720);
    // The first frame: the standard bars from left to right, in their own order.
    const Texture first = *feed->GetTexture();
    const Rgba bars[] = {{255, 255, 255, 255}, {255, 255, 0, 255}, {0, 255, 255, 255},
                         {0, 255, 0, 255},     {255, 0, 255, 255}, {255, 0, 0, 255},
                         {0, 0, 255, 255}};
    for (int i = 0; i < 7; ++i) {
        // The middle of bar i when 1280 pixels are split into seven bars: x is 91 for bar 0 and
        // 1188 for bar 6, well away from the blended edges.
        const int x = (2 * i + 1) * 1280 / 14;
        const Rgba seen = first.GetPixel(x, 200);
        // A tolerance of 70 forgives level and conversion differences but cannot mix up two bars,
        // as any two of them differ by 255 in at least one channel.
        EXPECT_TRUE(Near(seen, bars[i], 70)) << "bar " << i << " at x " << x << ": " << int(seen.r)
                                             << "," << int(seen.g) << "," << int(seen.b);
    }
    // One frame per frame period of the camera (30 a second on a 60 Hz engine), moving sideways.
    Step(59);
    // With the step before the colour check that makes 60 steps, one second of engine time, hence
    // 30 frames.
    EXPECT_EQ(feed->FrameCount(), 30u);
    EXPECT_NE(feed->GetTexture()->Pixels(), first.Pixels());
}

TEST_F(GstCameraTest, AVirtualClockSeesTheSameFramesEveryRun) {
    auto a = Open(CameraSource::Bars(), 160, 120);
    Step(20);
    // A copy of the pixels, which has to be taken before the feed is released on the next line.
    const auto seen = a->GetTexture()->Pixels();
    a.reset();

    // A second engine with its own clock, built in the order clock, engine, cameras, since each
    // refers to the one before and must go before it at the end.
    VirtualClock otherClock;
    Engine other{otherClock};
    DesktopCameraDevices otherCameras{other};
    const CameraSource bars = CameraSource::Bars();
    otherCameras.SetCameras(DesktopCameraDevices::CamerasFor(&bars, nullptr, AsItComes()));
    auto b = otherCameras.CreateFeed("Front Camera", 160, 120);
    b->Start();
    for (int i = 0; i < 20; ++i) {
        // The clock advances before each step, as the frame is computed from the time it shows.
        // Twenty steps of 1/60 s are a third of a second, which is ten camera frames at 30 a
        // second.
        otherClock.Advance(1.0 / 60);
        other.Step();
    }
    EXPECT_EQ(b->FrameCount(), 10u);
    EXPECT_EQ(b->GetTexture()->Pixels(), seen);
}

TEST_F(GstCameraTest, AFileCameraPlaysAndStartsAgainAtItsEnd) {
    const std::string clip = MakeVideo(10);
    auto feed = Open({CameraSource::Kind::File, clip}, 640, 480);
    ASSERT_TRUE(feed);
    // Two full passes through the clip and half of a third, so the restart is exercised twice.
    Step(2 * 25);  // 25 camera frames of a 10-frame file
    EXPECT_EQ(feed->FrameCount(), 25u);
    EXPECT_EQ(feed->Width(), 640);
    EXPECT_EQ(feed->Height(), 480);
    EXPECT_FALSE(LogHas("stopped")) << "a file that ends plays again";
}

TEST_F(GstCameraTest, AMissingDeviceOrFileIsNotAvailableAndSaysWhatToDo) {
    for (auto kind : {CameraSource::Kind::Device, CameraSource::Kind::File}) {
        // Leaves only this round's lines, so the second kind of source is not judged by what the
        // first one logged.
        Log::Clear();
        const std::string path =
            (folder / (kind == CameraSource::Kind::Device ? "no-such-device" : "no-such-file"))
                .string();
        auto feed = Open({kind, path}, 160, 120);
        // A source that is not there still yields a feed. The failure is reported through Failed
        // and the log, not by a null pointer.
        ASSERT_TRUE(feed);
        Step(4);
        EXPECT_TRUE(LogHas("camera \"Front Camera\" is not available: nothing at " + path +
                           " (--cameras front=SRC picks another source"));
        EXPECT_TRUE(feed->Failed());
        EXPECT_EQ(feed->FrameCount(), 0u) << "no test camera shows instead";
    }
}

TEST_F(GstCameraTest, AFileThatCannotBeDecodedIsLoggedOnceAndKeepsThePicture) {
    const auto path = folder / "broken.webm";
    // The temporary stream closes at the end of this statement, so the whole file is on disk
    // before the camera opens it. It exists, so the failure comes from its content and not from a
    // missing path.
    std::ofstream(path) << std::string(4096, 'x');
    auto feed = Open({CameraSource::Kind::File, path.string()}, 160, 120);
    ASSERT_TRUE(feed);
    Step(30);
    int lines = 0;
    for (const auto& line : Log::Lines()) {
        // Adds 1 for a matching line and 0 otherwise. Counting is needed here because a message
        // repeated on every frame would also satisfy LogHas.
        lines += line.text.find("camera \"Front Camera\" is not available: ") != std::string::npos;
    }
    EXPECT_EQ(lines, 1);
    EXPECT_TRUE(feed->Failed());
    EXPECT_EQ(feed->FrameCount(), 0u);
    EXPECT_EQ(feed->Width(), CameraFeed::kPlaceholderSize);
}

// A file rewritten under a playing camera: at its end the camera starts it again and finds no
// video any more, as a webcam that is pulled out stops.
TEST_F(GstCameraTest, ACameraThatStopsSaysSoAndKeepsItsLastPicture) {
    const std::string clip = MakeVideo(10);
    auto feed = Open({CameraSource::Kind::File, clip}, 160, 120);
    ASSERT_TRUE(feed);
    // Six of the clip's ten frames, so the file is replaced in the middle of a pass.
    Step(2 * 6);
    ASSERT_EQ(feed->FrameCount(), 6u);
    ASSERT_FALSE(feed->Failed());
    const auto last = feed->GetTexture()->Pixels();
    std::ofstream(clip, std::ios::binary | std::ios::trunc) << std::string(4096, 'x');
    // Thirty camera periods, far more than the four frames left in the pass, so the camera surely
    // reaches the end and tries to start again.
    Step(2 * 30);
    EXPECT_TRUE(feed->Failed());
    EXPECT_TRUE(LogHas("camera \"Front Camera\" stopped: "));
    EXPECT_TRUE(LogHas("(--cameras front=SRC picks another source"));
    // Only the size is compared: frames left in the pass may still have arrived after the copy was
    // taken, so the pixels can rightly differ.
    EXPECT_EQ(feed->GetTexture()->Pixels().size(), last.size()) << "the last picture stays";
    const std::uint64_t frames = feed->FrameCount();
    Step(10);
    EXPECT_EQ(feed->FrameCount(), frames) << "nothing more comes";
}

TEST_F(GstCameraTest, OnlyTheNamedSidesAreListed) {
    const CameraSource bars = CameraSource::Bars();
    struct Case {
        const CameraSource* front;
        const CameraSource* back;
        std::vector<bool> facing;  // isFrontFacing of each listed device, in order
    } cases[] = {
        {&bars, &bars, {true, false}}, {&bars, nullptr, {true}}, {nullptr, &bars, {false}}};
    for (const auto& c : cases) {
        // Each call replaces the whole list, or the one-sided cases would still show the devices
        // of the case before. No phone cameras are passed here, so the default description
        // supplies the resolutions.
        cameras.SetCameras(DesktopCameraDevices::CamerasFor(c.front, c.back));
        std::vector<bool> facing;
        for (const auto& device : cameras.Devices()) {
            facing.push_back(device.isFrontFacing);
            EXPECT_EQ(device.kind, CameraKind::WideAngle);
            EXPECT_FALSE(device.availableResolutions.empty());
        }
        EXPECT_EQ(facing, c.facing);
    }
}

}  // namespace
