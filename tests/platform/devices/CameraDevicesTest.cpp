/*
 * Checks how simulated cameras turn engine frames into pictures: when a frame arrives, how large
 * it is, how it is turned and what holds it back. The fixture registers one camera service with
 * the harness's engine. A test keeps the default pair of cameras or sets its own list, creates a
 * feed by device name, starts it and moves time on with Step. Start alone delivers nothing, so a
 * new picture can be expected only after a Step that follows it. Two helpers reduce a picture to
 * an average colour or a column number so that frames can be compared.
 */
#include "platform/devices/desktop/DesktopCameraDevices.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "support/SceneHarness.h"

namespace {

class CameraDevicesTest : public ::testing::Test, public SceneHarness {
protected:
    // One engine frame of 1/60 s; the feeds advance at its start.
    static DesktopCamera Camera(std::string name, std::vector<CameraResolution> resolutions) {
        // Only the device description is filled in. Delay, rotation and mirroring keep their
        // defaults, so a test changes just the field it is about.
        DesktopCamera c;
        c.device = {std::move(name), false, CameraKind::WideAngle, std::move(resolutions)};
        return c;
    }

    // The engine comes from a base class, so it exists before this member is built on it and is
    // still there when the member is destroyed.
    DesktopCameraDevices cameras{engine};
};

// The average colour of a picture.
Rgba Average(const Texture& t) {
    // Sums are kept per channel in a wide type, because a 1280 x 720 picture adds up to 921600
    // bytes of up to 255 each.
    long sum[3] = {0, 0, 0};
    const auto& px = t.Pixels();
    // Four bytes make a pixel. The inner loop reads the first three and leaves alpha out.
    for (std::size_t i = 0; i < px.size(); i += 4) {
        for (int k = 0; k < 3; ++k) {
            sum[k] += px[i + k];
        }
    }
    // At least 1, so an empty picture gives black instead of a division by zero.
    const long n = std::max<long>(1, static_cast<long>(px.size() / 4));
    return Rgba{static_cast<std::uint8_t>(sum[0] / n), static_cast<std::uint8_t>(sum[1] / n),
                static_cast<std::uint8_t>(sum[2] / n), 255};
}

// The first column of the middle row that is white: where the moving bar is.
int BarColumn(const Texture& t) {
    for (int x = 0; x < t.Width(); ++x) {
        // All four channels must match exactly, so a nearly white pixel does not count as the bar.
        if (t.GetPixel(x, t.Height() / 2) == Rgba{255, 255, 255, 255}) {
            return x;
        }
    }
    // No column is negative, so -1 tells a caller that the row holds no white pixel.
    return -1;
}

}  // namespace

TEST_F(CameraDevicesTest, ByDefaultAFrontAndABackWideAngleCameraAreListed) {
    // Building the service is enough to register it: the fixture makes no other call, yet the
    // engine already hands it out under its interface type.
    EXPECT_EQ(engine.Get<CameraDevices>(), &cameras);
    const auto devices = cameras.Devices();
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_TRUE(devices[0].isFrontFacing);
    EXPECT_FALSE(devices[1].isFrontFacing);
    for (const auto& d : devices) {
        SCOPED_TRACE(d.name);
        EXPECT_EQ(d.kind, CameraKind::WideAngle);
        EXPECT_FALSE(d.availableResolutions.empty());
    }
    // Like an upright phone's: a quarter turn each way, the front picture mirrored.
    EXPECT_EQ(cameras.Cameras()[0].rotationAngle, 270);
    EXPECT_TRUE(cameras.Cameras()[0].verticallyMirrored);
    EXPECT_EQ(cameras.Cameras()[1].rotationAngle, 90);
    EXPECT_FALSE(cameras.Cameras()[1].verticallyMirrored);
}

TEST_F(CameraDevicesTest, TheServiceLeavesTheEngineWithIt) {
    {
        // A second service takes the slot over from the fixture's own while it lives.
        DesktopCameraDevices other(engine);
        EXPECT_EQ(engine.Get<CameraDevices>(), &other);
    }
    // The slot ends up empty. The fixture's earlier service is not put back when the later one
    // goes.
    EXPECT_EQ(engine.Get<CameraDevices>(), nullptr);
    Step();  // its frame hook is gone too
}

TEST_F(CameraDevicesTest, AFeedShowsThePlaceholderUntilItsFirstFrameAndThenMovingFrames) {
    auto feed = cameras.CreateFeed("Back Camera", 1280, 720);
    ASSERT_TRUE(feed);
    // Holding the pointer from before the first frame lets the test show later that the texture
    // object was resized and not replaced.
    const TexturePtr texture = feed->GetTexture();
    EXPECT_EQ(feed->Width(), CameraFeed::kPlaceholderSize);
    EXPECT_EQ(feed->Height(), CameraFeed::kPlaceholderSize);
    EXPECT_FALSE(feed->IsPlaying());

    // This Step is what proves the point: time passes, and the feed still has no frame because
    // Start was not called.
    Step();  // not started: nothing arrives
    EXPECT_EQ(feed->FrameCount(), 0u);
    EXPECT_EQ(feed->Width(), 16);

    feed->Start();
    EXPECT_EQ(feed->Width(), 16) << "a frame arrives at the start of a later engine frame";
    Step();
    EXPECT_EQ(feed->FrameCount(), 1u);
    EXPECT_EQ(feed->Width(), 1280);
    EXPECT_EQ(feed->Height(), 720);
    EXPECT_EQ(feed->GetTexture(), texture) << "frames are written into the same texture";
    // Taken as a number now, because the next frame overwrites the same texture.
    const int firstBar = BarColumn(*texture);
    EXPECT_GE(firstBar, 0);
    EXPECT_EQ(texture->GetPixel(0, 0), (Rgba{0, 0, 0, 255})) << "the corner marker";

    // 30 frames a second on a 60 Hz engine: a new frame every other engine frame.
    Step();
    EXPECT_EQ(feed->FrameCount(), 1u);
    // Frames fall on the first and third engine frame after Start, with nothing on the second, so
    // the count goes 1, 1, 2.
    Step();
    EXPECT_EQ(feed->FrameCount(), 2u);
    EXPECT_GT(BarColumn(*texture), firstBar) << "the bar moves";

    feed->Stop();
    // Four engine frames would bring two more camera frames if the feed were still playing.
    Step(4);
    EXPECT_EQ(feed->FrameCount(), 2u);
    EXPECT_EQ(feed->Width(), 1280) << "a stopped feed keeps its last picture";

    feed->Start();
    Step();
    // Starting again continues the count from 2 to 3, and the new frame comes with the first Step
    // without waiting out a period.
    EXPECT_EQ(feed->FrameCount(), 3u);
}

TEST_F(CameraDevicesTest, TheFirstFrameWaitsForTheCamerasStartUpDelay) {
    auto slow = Camera("Slow", {{320, 240}});
    // At 60 engine frames a second, 10 steps make about 0.17 s, still short of the delay, and 20
    // steps make about 0.33 s, which is past it.
    slow.firstFrameDelay = 0.25;
    cameras.SetCameras({slow});
    auto feed = cameras.CreateFeed("Slow", 320, 240);
    feed->Start();
    Step(10);
    EXPECT_EQ(feed->Width(), 16);
    Step(10);
    EXPECT_EQ(feed->Width(), 320);
}

TEST_F(CameraDevicesTest, TheDeliveredSizeIsTheListedResolutionNearestTheRequest) {
    struct Case {
        const char* what;
        std::vector<CameraResolution> listed;
        CameraResolution request;
        CameraResolution delivered;
    };
    // For the nearest case, 1000 x 700 is 280 and 20 away from 1280 x 720 but 360 and 220 away
    // from 640 x 480, so the larger one wins. A request below every entry still gets a listed
    // size. Only without a usable list does the request itself count, with each side limited on
    // its own: 100000 x 10 keeps its height of 10.
    const Case cases[] = {
        {"exact", {{640, 480}, {1280, 720}}, {1280, 720}, {1280, 720}},
        {"nearest", {{640, 480}, {1280, 720}}, {1000, 700}, {1280, 720}},
        {"smaller than all", {{640, 480}, {1280, 720}}, {100, 100}, {640, 480}},
        {"none listed: as requested", {}, {800, 600}, {800, 600}},
        {"none listed, no size asked", {}, {0, 0}, DesktopCameraDevices::kFallbackResolution},
        {"unusable entries are skipped", {{0, 0}, {-5, 10}, {320, 240}}, {0, 0}, {320, 240}},
        {"too large is cut down", {}, {100000, 10}, {DesktopCameraDevices::kMaxSide, 10}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The same name is used again in every round, so the feed must come from the list just
        // set.
        cameras.SetCameras({Camera("Cam", c.listed)});
        auto feed = cameras.CreateFeed("Cam", c.request.width, c.request.height);
        ASSERT_TRUE(feed);
        // The feed remembers the request as it was made, even where the delivered size differs, as
        // with 100000.
        EXPECT_EQ(feed->RequestedWidth(), c.request.width);
        feed->Start();
        Step();
        // The extra parentheses keep the macro from taking the comma inside the braces as the end
        // of its first argument.
        EXPECT_EQ((CameraResolution{feed->Width(), feed->Height()}), c.delivered);
    }
}

TEST_F(CameraDevicesTest, AnUnknownDeviceHasNoFeed) {
    EXPECT_EQ(cameras.CreateFeed("Periscope", 640, 480), nullptr);
    EXPECT_TRUE(Log::Contains("camera: no device named \"Periscope\""));
}

TEST_F(CameraDevicesTest, FeedsCarryTheirCamerasRotationAndMirroring) {
    auto turned = Camera("Turned", {{640, 480}});
    turned.rotationAngle = 270;
    turned.verticallyMirrored = true;
    // Two cameras with different settings show that the values belong to the single camera and are
    // not shared by the service.
    cameras.SetCameras({turned, Camera("Straight", {{640, 480}})});
    auto a = cameras.CreateFeed("Turned", 640, 480);
    auto b = cameras.CreateFeed("Straight", 640, 480);
    EXPECT_EQ(a->RotationAngle(), 270);
    EXPECT_TRUE(a->VerticallyMirrored());
    EXPECT_EQ(b->RotationAngle(), 0);
    EXPECT_FALSE(b->VerticallyMirrored());
}

TEST_F(CameraDevicesTest, FrontAndBackPicturesDifferVisibly) {
    auto front = cameras.CreateFeed("Front Camera", 640, 480);
    auto back = cameras.CreateFeed("Back Camera", 640, 480);
    front->Start();
    back->Start();
    Step();
    const Rgba f = Average(*front->GetTexture());
    const Rgba b = Average(*back->GetTexture());
    // Subtracting bytes works in int, so a negative difference does not wrap before abs. The sum
    // can reach 765, and more than 60 is asked for.
    const int difference = std::abs(f.r - b.r) + std::abs(f.g - b.g) + std::abs(f.b - b.b);
    EXPECT_GT(difference, 60) << "front " << int(f.r) << "," << int(f.g) << "," << int(f.b)
                              << " back " << int(b.r) << "," << int(b.g) << "," << int(b.b);
}

TEST_F(CameraDevicesTest, WithoutPermissionAStartedFeedDeliversNothing) {
    // Both switches matter: the first is the present state, the second is the answer the simulated
    // user gives when asked.
    cameras.cameraPermissionGranted = false;
    cameras.grantWhenAsked = false;
    EXPECT_FALSE(cameras.HasPermission(kCameraPermission));
    auto feed = cameras.CreateFeed("Front Camera", 640, 480);
    feed->Start();
    Step(3);
    EXPECT_EQ(feed->FrameCount(), 0u);
    EXPECT_EQ(feed->Width(), 16);

    // Asking while the answer is no leaves the permission off, but the request is still counted
    // below.
    cameras.RequestPermission(kCameraPermission);
    EXPECT_FALSE(cameras.HasPermission(kCameraPermission)) << "the user said no";
    cameras.grantWhenAsked = true;
    cameras.RequestPermission(kCameraPermission);
    EXPECT_TRUE(cameras.HasPermission(kCameraPermission));
    EXPECT_EQ(cameras.PermissionRequests(), 2);
    // The feed is not started again. It was left playing without permission and picks up frames
    // with the next Step.
    Step();
    EXPECT_EQ(feed->Width(), 640) << "frames arrive once the user allows it";

    // The answer is still set to yes here, so this shows that a yes covers the camera permission
    // and not this other one.
    cameras.RequestPermission("android.permission.RECORD_AUDIO");
    EXPECT_FALSE(cameras.HasPermission("android.permission.RECORD_AUDIO"));
}

TEST_F(CameraDevicesTest, AFeedNobodyHoldsIsGoneFromTheService) {
    auto a = cameras.CreateFeed("Front Camera", 640, 480);
    auto b = cameras.CreateFeed("Back Camera", 640, 480);
    a->Start();
    b->Start();
    EXPECT_EQ(cameras.LiveFeedCount(), 2u);
    EXPECT_EQ(cameras.PlayingFeedCount(), 2u);
    b->Stop();
    EXPECT_EQ(cameras.PlayingFeedCount(), 1u);
    // A weak pointer watches the feed without owning it, so resetting the only shared pointer must
    // destroy it at once.
    std::weak_ptr<CameraFeed> watch = a;
    a.reset();
    EXPECT_TRUE(watch.expired()) << "the service does not keep feeds alive";
    EXPECT_EQ(cameras.LiveFeedCount(), 1u);
    // One feed is gone and the other was stopped before, so none is left playing although one is
    // alive.
    EXPECT_EQ(cameras.PlayingFeedCount(), 0u);
    // The service must get through a frame after a feed it was driving has been destroyed.
    Step();
}

TEST_F(CameraDevicesTest, TheTestFrameIsDrawnFromTheDeviceNameAndFrameIndex) {
    Texture a(64, 48), b(64, 48), c(64, 48);
    // Equal name and index must give equal bytes, and the next index alone must change them. That
    // is what makes pictures repeatable between runs.
    DesktopCameraDevices::DrawTestFrame(a, "Front Camera", 3, 30);
    DesktopCameraDevices::DrawTestFrame(b, "Front Camera", 3, 30);
    DesktopCameraDevices::DrawTestFrame(c, "Front Camera", 4, 30);
    EXPECT_EQ(a.Pixels(), b.Pixels());
    EXPECT_NE(a.Pixels(), c.Pixels());
    Texture empty;
    DesktopCameraDevices::DrawTestFrame(empty, "Front Camera", 0, 30);  // nothing to draw into
    EXPECT_TRUE(empty.Empty());
}
