/*
 * Checks how a textured quad is sized, turned and placed so that it fills the view of its camera,
 * both for the live picture 20.01 units away and for a tiling quad lying at the near plane. The
 * single-quad tests load a small scene through one fixture and compare the quad's transform with
 * sizes worked out from the field of view and aspect. For the live picture the order of calls
 * counts: the front or back choice is made first and only shows once the next feed is set. Two
 * further tests run the whole camera view, one through its toggle and one by rendering it and
 * comparing colours.
 */
#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "camerafeed/CameraViewScene.h"
#include "camerafilters/quadtiling.h"
#include "platform/render/Renderer.h"
#include "platform/render/desktop/DesktopRenderer.h"

namespace {

// A camera away from the origin, turned, with the quad (and nothing else) in front of it.
class QuadAloneTest : public CameraViewTest {
protected:
    // Registers and loads a scene with only the eye and what `add` puts into it. The step at the
    // end lets the new components run once, so a test can read the fitted values as soon as this
    // returns. `add` receives the camera with its field of view and aspect already set.
    void LoadQuad(std::function<void(SceneBuilder&, Camera&)> add) {
        engine.Scenes().Register("Quad", [this, add](SceneBuilder& scene) {
            SceneObject& eye = scene.Object("Eye");
            eye.localPosition = glm::vec3(1, 2, 3);
            // A position off the origin and a diagonal view direction make a quad placed in world
            // axes, or without the camera's offset, miss the expected position.
            eye.LookAlong(glm::normalize(glm::vec3(1, 0, 1)));
            quadCamera = &eye.Add<Camera>();
            quadCamera->fieldOfView = 60;
            quadCamera->aspect = 0.5625f;
            add(scene, *quadCamera);
        });
        engine.LoadScene("Quad");
        Step();
    }

    // Replaces the whole camera list with one device of the given mirroring and rotation and opens
    // a feed on it. The device is built with the same side argument every time, so in these tests
    // the front or back choice comes from LocalScaleToggle alone.
    std::shared_ptr<CameraFeed> Feed(bool mirrored, int rotation) {
        DesktopCamera c = Device("Cam", true, CameraKind::WideAngle);
        c.verticallyMirrored = mirrored;
        c.rotationAngle = rotation;
        cameras.SetCameras({c});
        return cameras.CreateFeed("Cam", 1280, 720);
    }
};

constexpr float kH = 23.1062f;  // tan(30 degrees) * 20.01 * 2
// The view's width follows from its height and the aspect given in LoadQuad: 23.1062 * 0.5625 is
// about 12.997.
constexpr float kW = kH * 0.5625f;

void ExpectNear(const glm::vec3& actual, const glm::vec3& expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// The size, along the camera's own axes, of what the turned and scaled unit quad covers.
glm::vec2 Covered(const SceneObject& quad) {
    // Scaling comes first and turning second, so a scale of (kH, kW) under a quarter turn covers
    // kW across and kH up. The position is left out because only the extent is wanted.
    const glm::mat4 local =
        glm::mat4_cast(quad.localRotation) * glm::scale(glm::mat4(1.0f), quad.localScale);
    // The bounds start inverted so that the first corner replaces both. Taking minimum and maximum
    // also makes the result independent of negative, mirroring scales.
    glm::vec2 low(1e9f), high(-1e9f);
    for (float x : {-0.5f, 0.5f}) {
        for (float y : {-0.5f, 0.5f}) {
            const glm::vec4 p = local * glm::vec4(x, y, 0, 1);
            low = glm::min(low, glm::vec2(p));
            high = glm::max(high, glm::vec2(p));
        }
    }
    return high - low;
}

}  // namespace

// A vertical field of view of 60 degrees gives a height of 2 * tan(30 degrees) * distance, here
// about 23.106, and the aspect gives the width. No feed is set, so the quad keeps this unturned
// default size.
TEST_F(QuadAloneTest, TheQuadFillsTheCamerasViewAtItsDistance) {
    testQuadFilter* q = nullptr;
    LoadQuad([&](SceneBuilder& scene, Camera& cam) {
        q = &scene.Object("Quad").Add<testQuadFilter>();
        q->Cam = cam;
    });
    ExpectNear(q->DefaultScaling, glm::vec3(12.997f, 23.106f, 1));
    EXPECT_EQ(q->Object().localScale, q->DefaultScaling);
    const SceneObject& eye = quadCamera->Object();
    ExpectNear(q->Object().WorldPosition(), eye.WorldPosition() + eye.Forward() * 20.01f);
    EXPECT_TRUE(Log::Contains("(13.00, 23.11, 1.00)"));
}

// All rotations here are quarter turns, so the x scale carries the view's height and the y scale
// its width. In the expected values x is negative just for a mirrored front feed, and y is
// positive just for an unmirrored back feed on Android.
TEST_F(QuadAloneTest, EachFeedIsFittedByCameraSideMirroringAndPlatform) {
    struct Case {
        const char* what;
        RunPlatform platform;
        bool front;
        bool mirrored;
        int rotation;
        glm::vec3 scale;
    };
    const Case cases[] = {
        {"Android front", RunPlatform::Android, true, false, 270, {kH, -kW, 1}},
        {"Android mirrored front", RunPlatform::Android, true, true, 270, {-kH, -kW, 1}},
        {"Android back", RunPlatform::Android, false, false, 90, {kH, kW, 1}},
        {"Android mirrored back", RunPlatform::Android, false, true, 90, {kH, -kW, 1}},
        // A selfie is saved as its preview shows it, mirrored, on every platform.
        {"iOS front", RunPlatform::IOS, true, false, 90, {kH, -kW, 1}},
        {"iOS mirrored front", RunPlatform::IOS, true, true, 90, {-kH, -kW, 1}},
        {"iOS back always flips y", RunPlatform::IOS, false, false, 90, {kH, -kW, 1}},
        {"iOS mirrored back too", RunPlatform::IOS, false, true, 90, {kH, -kW, 1}},
        {"desktop mirrored front", RunPlatform::Editor, true, true, 270, {-kH, -kW, 1}},
    };
    testQuadFilter* q = nullptr;
    MaterialPtr material = std::make_shared<Material>("quad");
    LoadQuad([&](SceneBuilder& scene, Camera& cam) {
        q = &scene.Object("Quad").Add<testQuadFilter>();
        q->Cam = cam;
        q->QuadMaterial = material;
    });
    // One quad goes through all the cases without a reload, so each case also shows that nothing
    // of the previous fitting is left in the scale or rotation.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        engine.SetPlatform(c.platform);
        const glm::vec3 before = q->Object().localScale;
        // LocalScaleToggle only records the side; SetQuadTexture below reads it and applies scale,
        // rotation and texture together. Calling them the other way round would fit the feed by
        // the previous case's side.
        q->LocalScaleToggle(c.front);
        EXPECT_EQ(q->isFrontFitting, c.front);
        EXPECT_EQ(q->Object().localScale, before) << "the choice alone moves nothing";
        auto feed = Feed(c.mirrored, c.rotation);
        q->SetQuadTexture(feed);
        ExpectNear(q->Object().localScale, c.scale);
        // The quad turns against the feed's rotation angle. Both sides are wrapped because the
        // same turn has several names: an expected -270 degrees can come back from the quaternion
        // as 90.
        EXPECT_NEAR(Wrapped(glm::degrees(glm::eulerAngles(q->Object().localRotation).z)),
                    Wrapped(static_cast<float>(-c.rotation)), 0.01f);
        EXPECT_EQ(q->quadFeed, feed);
        EXPECT_EQ(material->MainTexture(), feed->GetTexture());
        // Turned a quarter, the exchanged sizes cover the camera's whole view.
        const glm::vec2 covered = Covered(q->Object());
        EXPECT_NEAR(covered.x, kW, 1e-3);
        EXPECT_NEAR(covered.y, kH, 1e-3);
    }
}

// The feed's real size is known only after its first frame, so the fitting happens twice: first to
// the view's shape, then to the picture's. For 640 x 480 turned a quarter, the height stays kH and
// the width becomes 23.1062 * 480 / 640, about 17.33, which is more than the view's 12.997 and so
// leaves no gap at the sides.
TEST_F(QuadAloneTest, OnceFramesArriveTheQuadTakesThePicturesShapeCoveringTheViewZoomed) {
    testQuadFilter* q = nullptr;
    UiRect* zoomView = nullptr;
    LoadQuad([&](SceneBuilder& scene, Camera& cam) {
        q = &scene.Object("Quad").Add<testQuadFilter>();
        q->Cam = cam;
        zoomView = &scene.Object("Zoom").Add<UiRect>();
        q->ZoomView = *zoomView;
    });
    DesktopCamera c = Device("Cam", false, CameraKind::WideAngle, {{640, 480}});
    c.rotationAngle = 90;
    cameras.SetCameras({c});
    auto feed = cameras.CreateFeed("Cam", 640, 480);
    feed->Start();
    engine.SetPlatform(RunPlatform::Android);
    q->LocalScaleToggle(false);
    q->SetQuadTexture(feed);
    ExpectNear(q->Object().localScale, {kH, kW, 1});  // the placeholder says nothing yet
    Step();
    ASSERT_EQ(feed->Width(), 640);
    // Turned a quarter, 4:3: as tall as the view, wider than it (the camera cuts the sides).
    ExpectNear(q->Object().localScale, {kH, kH * 480 / 640, 1});
    // The zoom is picked up by the next step without another SetQuadTexture call, and it
    // multiplies both sides equally, giving about 34.66 by 25.99, so the picture keeps its shape.
    zoomView->Object().localScale = glm::vec3(1.5f);
    Step();
    ExpectNear(q->Object().localScale, {1.5f * kH, 1.5f * kH * 480 / 640, 1});
}

// Without a camera the default size is never worked out and stays zero. A null feed changes
// nothing, but a real one is still fitted to that zero size, which is why x and y become 0 while z
// remains 1.
TEST_F(QuadAloneTest, WithoutAFeedOrCameraTheQuadStaysAsItWas) {
    testQuadFilter* q = nullptr;
    LoadQuad(
        [&](SceneBuilder& scene, Camera&) { q = &scene.Object("Quad").Add<testQuadFilter>(); });
    EXPECT_TRUE(Log::Contains("testQuadFilter: no camera to fit the quad to"));
    EXPECT_EQ(q->Object().localScale, glm::vec3(1.0f));
    q->SetQuadTexture(nullptr);
    EXPECT_EQ(q->Object().localScale, glm::vec3(1.0f));
    EXPECT_EQ(q->quadFeed, nullptr);
    q->SetQuadTexture(Feed(false, 90));  // no material: the fitting still happens
    EXPECT_EQ(q->Object().localScale, glm::vec3(0, 0, 1)) << "sized from an unset view";
    EXPECT_TRUE(Log::Contains("testQuadFilter: no material for the camera texture"));
}

// The signs reveal the order of the two calls. If the feed were set while the old choice still
// held, the unmirrored back camera would be fitted as a front one and give (kH, -kW) instead of
// (kH, kW); on the way back the x sign would be missing in the same manner.
TEST_F(CameraViewTest, TheFittingChoiceReachesTheQuadBeforeEachCameraSwitch) {
    engine.SetPlatform(RunPlatform::Android);
    LoadView();  // the front camera: mirrored, turned 270
    ExpectNear(quad->Object().localScale, {-kH, -kW, 1});
    toggle->SetIsOn(false);  // the back camera: turned 90, not mirrored
    EXPECT_FALSE(quad->isFrontFitting);
    ExpectNear(quad->Object().localScale, {kH, kW, 1});
    EXPECT_NEAR(Wrapped(glm::degrees(glm::eulerAngles(quad->Object().localRotation).z)), -90, 0.01);
    toggle->SetIsOn(true);
    ExpectNear(quad->Object().localScale, {-kH, -kW, 1});
    EXPECT_EQ(quadMaterial->MainTexture(), controller->selectedCamTexture->GetTexture());
}

TEST_F(CameraViewTest, TheQuadCameraSeesTheLiveCameraPictureEdgeToEdge) {
    DesktopRenderer renderer;
    if (!renderer.Ready()) {
        GTEST_SKIP() << "no renderer in this run";
    }
    LoadView();
    Step();  // the first real frame
    // Averaging over all pixels makes pictures of different size, crop and rotation comparable by
    // their overall colour.
    auto averageOf = [](const Texture& t) {
        glm::vec3 sum(0.0f);
        for (int y = 0; y < t.Height(); ++y) {
            for (int x = 0; x < t.Width(); ++x) {
                const Rgba p = t.GetPixel(x, y);
                sum += glm::vec3(p.r, p.g, p.b);
            }
        }
        return sum / static_cast<float>(t.Width() * t.Height());
    };
    auto cameraPicture = [&] {
        // 90 by 160 has the camera's aspect of 0.5625, so the picture's borders are the borders of
        // the view.
        Texture picture(90, 160);
        EXPECT_TRUE(renderer.RenderCamera(engine, quadCamera, picture, false));
        return picture;
    };
    const Texture frontView = cameraPicture();
    // Nothing of the black background shows: the quad reaches every edge of the view. (A corner
    // holds the frame's black orientation marker.)
    for (auto [x, y] : {std::pair{1, 80}, {88, 80}, {45, 1}, {45, 158}, {45, 80}}) {
        SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
        const Rgba p = frontView.GetPixel(x, y);
        // The probes lie one pixel inside each edge and at the centre. A channel sum above 30
        // tells a camera picture from the black background without depending on exact colours.
        EXPECT_GT(p.r + p.g + p.b, 30);
    }
    // Read before the toggle is switched, because afterwards selectedCamTexture refers to the back
    // camera's feed.
    const glm::vec3 frontFeed = averageOf(*controller->selectedCamTexture->GetTexture());

    toggle->SetIsOn(false);
    Step(2);
    const Texture backView = cameraPicture();
    const glm::vec3 backFeed = averageOf(*controller->selectedCamTexture->GetTexture());
    // Each picture looks like its own camera's frames, not the other's.
    const glm::vec3 f = averageOf(frontView);
    const glm::vec3 b = averageOf(backView);
    // Only distances are compared: each rendered view must be nearer to its own feed's average
    // than to the other's, so the renderer need not reproduce the colours exactly.
    EXPECT_LT(glm::length(f - frontFeed), glm::length(f - backFeed));
    EXPECT_LT(glm::length(b - backFeed), glm::length(b - frontFeed));
}

TEST_F(QuadAloneTest, TheNearPlaneQuadPassesItsScaleAndTheSamplesRatiosToItsMaterial) {
    struct Case {
        const char* what;
        int width;
        int height;
        float ratio;
        float scale;
    };
    // The expected scales equal 1080 / width for the wider sample (1080 / 1000 = 1.08) and 1920 /
    // height for the taller one (1920 / 1000 = 1.92). For the matching shape both divisions give
    // 2. The ratio is simply width / height.
    const Case cases[] = {
        {"wider than the screen", 1000, 500, 2.0f, 1.08f},
        {"taller than the screen", 500, 1000, 0.5f, 1.92f},
        {"the screen's own shape", 540, 960, 0.5625f, 2.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        quadtiling* tiling = nullptr;
        auto material = std::make_shared<Material>("tiling");
        auto sample = std::make_shared<Texture>(c.width, c.height);
        LoadQuad([&](SceneBuilder& scene, Camera& cam) {
            cam.nearPlane = 0.3f;
            tiling = &scene.Object("NearQuad").Add<quadtiling>();
            tiling->Cam = cam;
            tiling->Quad = material;
            tiling->Sample = sample;
        });
        // At a near plane of 0.3 the view is only about 0.346 high and 0.195 wide, so the
        // comparisons below use a tolerance of 1e-5 instead of the default 1e-3.
        const float h = 0.3f * std::tan(glm::radians(30.0f)) * 2;
        ExpectNear(tiling->DefaultScaling, glm::vec3(h * 0.5625f, h, 1), 1e-5f);
        EXPECT_EQ(tiling->Object().localScale, tiling->DefaultScaling);
        const SceneObject& eye = quadCamera->Object();
        ExpectNear(tiling->Object().WorldPosition(), eye.WorldPosition() + eye.Forward() * 0.3f,
                   1e-5f);
        EXPECT_EQ(material->MainTexture(), sample);
        EXPECT_EQ(material->GetVector("_PlaneScale"), glm::vec4(tiling->DefaultScaling, 0));
        EXPECT_FLOAT_EQ(material->GetNumber("_TexRatio"), c.ratio);
        EXPECT_NEAR(material->GetNumber("_TexScale"), c.scale, 1e-5);
    }
}

// The plane's scale depends on the camera alone and is still passed on. HasProperty is asked, not
// the value, so that a property left unset cannot be mistaken for one set to zero.
TEST_F(QuadAloneTest, TheNearPlaneQuadWithoutASampleSetsOnlyItsScale) {
    auto material = std::make_shared<Material>("tiling");
    LoadQuad([&](SceneBuilder& scene, Camera& cam) {
        auto& tiling = scene.Object("NearQuad").Add<quadtiling>();
        tiling.Cam = cam;
        tiling.Quad = material;
    });
    EXPECT_TRUE(material->HasProperty("_PlaneScale"));
    EXPECT_FALSE(material->HasProperty("_TexRatio"));
    EXPECT_FALSE(material->HasProperty("_TexScale"));
    EXPECT_TRUE(Log::Contains("quadtiling: no sample texture"));
}
