/*
 * Tests how pinches and the mouse wheel change the scale of the camera view's holder, first by
 * numbers and then by drawn pixels. The fixture loads the view and records the zoom's start and
 * end events; its helpers put two fingers down, move them in one timed frame and lift them. Input
 * takes effect in the frame that Step runs, while the camera toggle and deactivation reset the
 * scale at once. The last test probes the screen before and after zooming and compares the boxes
 * it finds with calculated ones.
 */
#include <algorithm>
#include <functional>

#include "camerafeed/CameraViewScene.h"
#include "support/ScreenProbe.h"

namespace {

class PinchZoomTest : public CameraViewTest {
protected:
    // The view must load first, since that creates the zoom the listeners attach to. The record is
    // cleared last, so a test sees only events from its own input.
    void SetUp() override {
        CameraViewTest::SetUp();
        LoadView();
        zoom->OnZoomStarted.Add([this] { zoomCalls.push_back("zoom started"); });
        zoom->OnZoomEnded.Add([this] { zoomCalls.push_back("zoom ended"); });
        zoomCalls.clear();
    }

    float Zoom() const { return zoomRect->Object().localScale.x; }

    // Two fingers 100 pixels apart, then each moved outwards by `spread` / 2 in one frame of
    // `seconds`.
    void Pinch(float spread, double seconds) {
        // This frame shows the zoom both fingers at rest, which gives the move below a distance to
        // be compared with: a spread of 100 takes them from 100 to 200 pixels apart.
        input.TouchDown(0, 490, 960);
        input.TouchDown(1, 590, 960);
        Step();
        left = 490 - spread / 2;
        right = 590 + spread / 2;
        input.TouchMove(0, left, 960);
        input.TouchMove(1, right, 960);
        Step(1, seconds);
    }

    // Where the fingers are, so lifting them is no movement.
    void Lift(int finger) { input.TouchUp(finger, finger == 0 ? left : right, 960); }
    void Lift() {
        Lift(0);
        Lift(1);
        // These frames let the zoom notice that the fingers are gone before another pinch begins.
        Step(2);
    }

    float left = 0;
    float right = 0;
    std::vector<std::string> zoomCalls;
};

}  // namespace

TEST_F(PinchZoomTest, SpreadingFingersZoomsByDistanceSpeedAndFrameTimeWithinTheLimits) {
    struct Case {
        const char* what;
        float speed;
        float maxzoom;
        float minzoom;
        float start;
        float spread;
        float expected;
    };
    // The scale changes by pixels times speed times seconds: 100 * 0.5 * 0.02 adds 1, and -50
    // takes 0.5 off 2. The last case would reach 1.2 - 0.8 = 0.4 and stops at 1.
    const Case cases[] = {
        {"speed 0 changes nothing", 0, 1.5f, 1, 1.2f, 100, 1.2f},
        {"100 px in 0.02 s at 0.5 grows by 1", 0.5f, 3, 1, 1, 100, 2},
        {"limited to Maxzoom", 0.5f, 1.5f, 1, 1, 100, 1.5f},
        {"pinching shrinks", 0.5f, 3, 0.5f, 2, -50, 1.5f},
        {"limited to Minzoom", 0.5f, 3, 1, 1.2f, -80, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        zoom->PinchZoomSpeed = c.speed;
        zoom->Maxzoom = c.maxzoom;
        zoom->Minzoom = c.minzoom;
        zoomRect->Object().localScale = glm::vec3(c.start);
        Pinch(c.spread, 0.02);
        EXPECT_NEAR(Zoom(), c.expected, 1e-4);
        EXPECT_EQ(zoomRect->Object().localScale, glm::vec3(Zoom())) << "uniform";
        Lift();
    }
}

TEST_F(PinchZoomTest, EachPinchStartsAndEndsOnce) {
    Pinch(20, 0.02);
    Step(3);
    EXPECT_EQ(zoomCalls, (std::vector<std::string>{"zoom started"}));
    EXPECT_TRUE(zoom->Zooming);
    Lift(1);
    Step(3);
    EXPECT_EQ(zoomCalls, (std::vector<std::string>{"zoom started", "zoom ended"}));
    EXPECT_FALSE(zoom->Zooming);

    // A third finger ends a pinch too.
    zoomCalls.clear();
    // Finger 0 is still down, so this touch makes two again. That alone starts a pinch, without
    // any movement.
    input.TouchDown(1, 600, 960);
    Step();
    input.TouchDown(2, 700, 960);
    Step(3);
    EXPECT_EQ(zoomCalls, (std::vector<std::string>{"zoom started", "zoom ended"}));
}

TEST_F(PinchZoomTest, TheWheelZoomsOnlyOnTheDesktop) {
    // A wheel turn of 0.1 adds 0.4 to the scale. The second turn would give 1.8 and is cut to 1.5.
    input.Wheel(0.1f);
    Step();
    EXPECT_NEAR(Zoom(), 1.4f, 1e-5);
    input.Wheel(0.1f);
    Step();
    EXPECT_FLOAT_EQ(Zoom(), 1.5f) << "limited to Maxzoom";
    Step();
    EXPECT_FLOAT_EQ(Zoom(), 1.5f) << "no wheel, no change";

    engine.SetPlatform(RunPlatform::Android);
    // If the wheel still counted here, this turn would lower the scale to 1.1.
    input.Wheel(-0.1f);
    Step();
    EXPECT_FLOAT_EQ(Zoom(), 1.5f);
}

TEST_F(PinchZoomTest, TheBackCameraCannotBeZoomed) {
    input.Wheel(0.1f);
    Step();
    ASSERT_GT(Zoom(), 1.0f);
    toggle->SetIsOn(false);
    EXPECT_FALSE(zoom->frontCam);
    EXPECT_EQ(Zoom(), 1.0f) << "switching to the back camera resets the zoom";
    // The turn is read in the first frame that Pinch runs, so both kinds of input are tried on the
    // back camera.
    input.Wheel(0.1f);
    Pinch(100, 0.02);
    EXPECT_EQ(Zoom(), 1.0f);
    EXPECT_TRUE(zoomCalls.empty());

    // The fingers of the pinch above still rest on the screen without moving, so the wheel's 0.4
    // is the whole change.
    toggle->SetIsOn(true);
    input.Wheel(0.1f);
    Step();
    EXPECT_NEAR(Zoom(), 1.4f, 1e-5);
}

TEST_F(PinchZoomTest, SwitchingToTheBackCameraMidPinchEndsIt) {
    Pinch(20, 0.02);
    toggle->SetIsOn(false);
    Step();
    EXPECT_EQ(zoomCalls, (std::vector<std::string>{"zoom started", "zoom ended"}));
    EXPECT_EQ(Zoom(), 1.0f);
}

TEST_F(PinchZoomTest, DeactivatingTheZoomResetsTheView) {
    input.Wheel(0.1f);
    Step();
    // No frame runs before the check, so the reset has to come from the deactivation itself.
    zoom->Object().SetActive(false);
    EXPECT_EQ(zoomRect->Object().localScale, glm::vec3(1.0f));
}

namespace {

// The screen's rectangle `r` zoomed by `zoom` about the screen's centre, the part inside `clip`.
ScreenRect ZoomedInside(const ScreenRect& r, float zoom, const Engine& engine,
                        const ScreenRect& clip) {
    const float cx = static_cast<float>(engine.ScreenWidth()) / 2;
    const float cy = static_cast<float>(engine.ScreenHeight()) / 2;
    auto within = [](float v, float low, float size) { return std::clamp(v, low, low + size); };
    // On a screen 1080 wide, an edge at x 200 zoomed by 1.1 lands at 540 - 340 * 1.1 = 166. One at
    // x 4 would land at -49.6, so it is held at the clip's edge.
    const float x0 = within(cx + (r.x - cx) * zoom, clip.x, clip.width);
    const float y0 = within(cy + (r.y - cy) * zoom, clip.y, clip.height);
    const float x1 = within(cx + (r.x + r.width - cx) * zoom, clip.x, clip.width);
    const float y1 = within(cy + (r.y + r.height - cy) * zoom, clip.y, clip.height);
    return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

// The drawn test pattern of the front camera, standing still: its black marker and the white
// bar beside it lie along the screen's top edge. Zooming moves both outwards from the centre.
TEST_F(CameraViewTest, APinchAndTheWheelGrowTheCameraPictureOnTheScreen) {
    const Rgba kBlack{0, 0, 0, 255};
    const Rgba kWhite{255, 255, 255, 255};
    struct Case {
        const char* name;
        std::function<void()> zoomIn;
        float zoom;
    };
    const Case cases[] = {
        {"two fingers spread 10 pixels in 0.02 s",
         [this] {
             // 10 pixels * 0.5 * 0.02 s adds 0.1, as much as a wheel turn of 0.025 or two of
             // 0.0125.
             input.TouchDown(0, 490, 960);
             input.TouchDown(1, 590, 960);
             Step();
             input.TouchMove(0, 485, 960);
             input.TouchMove(1, 595, 960);
             Step(1, 0.02);
             input.TouchUp(0, 485, 960);
             input.TouchUp(1, 595, 960);
             Step();
         },
         1.1f},
        {"the wheel",
         [this] {
             input.Wheel(0.025f);
             Step();
         },
         1.1f},
        {"the wheel twice",
         [this] {
             input.Wheel(0.0125f);
             Step();
             input.Wheel(0.0125f);
             Step();
         },
         1.1f},
    };
    auto still = DesktopCameraDevices::DefaultCameras();
    for (auto& camera : still) {
        // One frame in 1000 seconds keeps the picture the same in both probes, so what differs
        // comes from the zoom.
        camera.framesPerSecond = 0.001;
    }
    cameras.SetCameras(still);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadView();
        Step(2);
        const float w = static_cast<float>(engine.ScreenWidth());
        const float h = static_cast<float>(engine.ScreenHeight());
        // Inside a thin border, where the view's edge may leave a dark line.
        const ScreenRect inside{4, 4, w - 8, h - 8};
        const ScreenProbe before(engine);
        ASSERT_TRUE(before.Ready());
        const ScreenRect marker = before.BoxOf(kBlack, inside, 10);
        const ScreenRect bar = before.BoxOf(kWhite, inside, 10);
        // Without a real size here, two empty boxes could match below and prove nothing.
        ASSERT_GT(marker.width, 100) << "the marker shows: " << marker;
        ASSERT_GT(bar.width, 500) << "the bar shows: " << bar;

        c.zoomIn();
        ASSERT_NEAR(zoomRect->Object().localScale.x, c.zoom, 1e-4f);
        const ScreenProbe after(engine);
        EXPECT_TRUE(RectNear(after.BoxOf(kBlack, inside, 10),
                             ZoomedInside(marker, c.zoom, engine, inside), 3))
            << "the marker's inner corner moves out";
        EXPECT_TRUE(
            RectNear(after.BoxOf(kWhite, inside, 10), ZoomedInside(bar, c.zoom, engine, inside), 3))
            << "the bar's inner edge moves out";
        EXPECT_TRUE(ColourNear(after.Mean({530, 950, 20, 20}), before.Mean({530, 950, 20, 20}), 4))
            << "the centre stays";
    }
}
