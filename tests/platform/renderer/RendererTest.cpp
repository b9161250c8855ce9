// The renderer draws the canvas and the 3D surfaces a camera sees into a picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/render/Material.h"
#include "platform/render/Renderer.h"
#include "platform/render/ScreenCapture.h"
#include "platform/render/desktop/DesktopRenderer.h"
#include "platform/ui/Ui.h"
#include "support/SceneHarness.h"

namespace {

// Builds small scenes in a fresh 200 by 400 engine, has the desktop renderer draw them, and checks
// the result by reading pixels back. RenderCamera fills a texture the test owns, while DrawScreen
// leaves its picture in ScreenPicture::Current(). Each scene is stepped before it is drawn.
// Rectangles are placed from the bottom-left corner, and At reads pixels in the same coordinates,
// so the numbers in a test can be compared directly. Solid colours allow exact comparisons; text
// is judged by counting dark or differing pixels.
struct Fixture : SceneHarness {
    DesktopRenderer renderer;
    Fixture() { engine.SetScreenSize(200, 400); }

    SceneObject& Rect(const char* name, float x, float y, float w, float h) {
        auto& o = engine.CreateObject(name);
        auto& r = o.Add<UiRect>();
        // With anchor and pivot both at the origin, anchoredPosition is the rectangle's
        // bottom-left corner in screen pixels. "Red" at (10, 20), 50 by 40, therefore covers x
        // from 10 to 59 and y from 20 to 59.
        r.SetAnchor({0, 0});
        r.pivot = {0, 0};
        r.anchoredPosition = {x, y};
        r.size = {w, h};
        return o;
    }

    // "KLO 27" at 40 pixels in (20, 100) to (180, 180) on a white screen.
    TextLabel& LabelOnWhite() {
        // The background has to be created before the label, because later objects are drawn on
        // top and would cover the text.
        Rect("Background", 0, 0, 200, 400).Add<ImageElement>().colour = Colour{1, 1, 1, 1};
        auto& label = Rect("Label", 20, 100, 160, 80).Add<TextLabel>();
        label.text = "KLO 27";
        label.fontSize = 40;
        return label;
    }
};

// Pixel at screen coordinates with the origin bottom left.
Rgba At(const Texture& t, int x, int y) {
    // Texture rows count from the top, so y is turned over: in a 400 pixel high picture, y = 40
    // reads row 359.
    return t.GetPixel(x, t.Height() - 1 - y);
}

}  // namespace

TEST(Renderer, DrawsImagesWhereTheirRectanglesAreWithFillAndColour) {
    Fixture s;
    ASSERT_TRUE(s.renderer.Ready());
    s.Rect("Red", 10, 20, 50, 40).Add<ImageElement>().colour = Colour{1, 0, 0, 1};
    auto& half = s.Rect("Half", 100, 100, 80, 40).Add<ImageElement>();
    half.colour = Colour{0, 0, 1, 1};
    // The rectangle is 80 wide from x = 100, so half a fill ends at x = 140: the pixel at 110 is
    // blue and the one at 170 shows the background.
    half.SetFillAmount(0.5f);
    auto& sprite = s.Rect("Sprite", 100, 300, 40, 40).Add<ImageElement>();
    // One uniform colour stretched from 4 by 4 to 40 by 40 stays the same under filtering, so the
    // pixel can be compared exactly.
    sprite.sprite = std::make_shared<Texture>(4, 4, Rgba{0, 255, 0, 255});
    s.engine.Step();
    Texture picture(200, 400);
    // No camera is passed and the scene has none; the canvas must be drawn all the same.
    ASSERT_TRUE(s.renderer.RenderCamera(s.engine, nullptr, picture));
    EXPECT_EQ(At(picture, 30, 40), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(At(picture, 5, 40), (Rgba{0, 0, 0, 255}));       // outside: the clear colour
    EXPECT_EQ(At(picture, 110, 120), (Rgba{0, 0, 255, 255}));  // filled left part
    EXPECT_EQ(At(picture, 170, 120), (Rgba{0, 0, 0, 255}));    // the rest of a half fill
    EXPECT_EQ(At(picture, 120, 320), (Rgba{0, 255, 0, 255}));
}

TEST(Renderer, LaterObjectsAreOnTopAndInactiveOnesAreNotDrawn) {
    Fixture s;
    s.Rect("Below", 0, 0, 100, 100).Add<ImageElement>().colour = Colour{1, 0, 0, 1};
    // The two squares share the area from 50 to 99 on both axes. Pixel (75, 75) lies in both and
    // shows which is on top, while (25, 25) lies in the lower one alone.
    s.Rect("Above", 50, 50, 100, 100).Add<ImageElement>().colour = Colour{0, 1, 0, 1};
    // Created last, white and as large as the screen: if it were drawn, all three pixels checked
    // below would be white.
    auto& hidden = s.Rect("Hidden", 0, 0, 200, 400);
    hidden.Add<ImageElement>().colour = Colour{1, 1, 1, 1};
    hidden.SetActive(false);
    s.engine.Step();
    ASSERT_TRUE(s.renderer.DrawScreen(s.engine));
    const Texture& screen = ScreenPicture::Current();
    EXPECT_EQ(At(screen, 75, 75), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(At(screen, 25, 25), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(At(screen, 190, 390), (Rgba{0, 0, 0, 255}));
}

TEST(Renderer, LabelsLeaveInkInTheirRectangle) {
    Fixture s;
    s.LabelOnWhite();
    s.engine.Step();
    Texture picture(200, 400);
    ASSERT_TRUE(s.renderer.RenderCamera(s.engine, nullptr, picture));
    int dark = 0, darkOutside = 0;
    for (int y = 0; y < 400; ++y) {
        for (int x = 0; x < 200; ++x) {
            const bool inside = x >= 20 && x < 180 && y >= 100 && y < 180;
            // The label keeps its default colour, which has to be dark for this count. Pale pixels
            // at the edges of letters are above 100 and do not count as ink.
            if (At(picture, x, y).r < 100) {
                (inside ? dark : darkOutside)++;
            }
        }
    }
    EXPECT_GT(dark, 100);
    EXPECT_EQ(darkOutside, 0);
}

TEST(Renderer, ALabelStaysDrawnWhenTheGlyphPagesStartAgain) {
    // Another label through ever larger type fills the glyph pages until they start again
    // empty: the steady label's glyphs are placed anew and never go missing.
    Fixture s;
    s.LabelOnWhite();
    auto& growing = s.Rect("Growing", 0, 300, 200, 100).Add<TextLabel>();
    growing.text = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::vector<int> first;  // the steady label's pixels in the first frame
    for (int frame = 0; frame < 12; ++frame) {
        SCOPED_TRACE(frame);
        // The sizes run from 200 to 420, a new one each frame, so no frame can reuse the large
        // glyphs of the frame before.
        growing.fontSize = 200.0f + 20.0f * static_cast<float>(frame);
        s.engine.Step();
        ASSERT_TRUE(s.renderer.DrawScreen(s.engine));
        std::vector<int> shown;
        for (int y = 100; y < 180; ++y) {
            for (int x = 20; x < 180; ++x) {
                // Only the steady label's rectangle is read; the growing label's own rectangle
                // starts higher up, at y = 300.
                shown.push_back(At(ScreenPicture::Current(), x, y).r);
            }
        }
        if (frame == 0) {
            first = shown;
            // A blank first picture would match blank later ones, so the reference must hold real
            // ink before anything is compared with it.
            EXPECT_GT(std::count_if(first.begin(), first.end(), [](int r) { return r < 100; }),
                      100);
        }
        int differing = 0;
        for (std::size_t i = 0; i < shown.size(); ++i) {
            // A difference of up to 32 in the red channel is let through; a missing glyph would
            // change black to white and go far beyond it.
            differing += std::abs(shown[i] - first[i]) > 32 ? 1 : 0;
        }
        EXPECT_EQ(differing, 0);
    }
}

TEST(Renderer, DrawsATexturedQuadInFrontOfTheCamera) {
    Fixture s;
    auto& cameraObject = s.engine.CreateObject("Camera");
    auto& camera = cameraObject.Add<Camera>();
    camera.fieldOfView = 60;
    auto& quad = s.engine.CreateObject("Quad");
    quad.localPosition = {0, 0, 5};
    quad.localScale = {2, 2, 1};
    auto& surface = quad.Add<RenderedSurface>();
    auto material = std::make_shared<Material>("Quad");
    material->SetMainTexture(std::make_shared<Texture>(8, 8, Rgba{255, 200, 0, 255}));
    surface.materials.push_back(material);
    auto& behind = s.engine.CreateObject("Behind");
    // The camera stays at the origin and sees the quad at z = 5, so this red surface at z = -5 is
    // behind it and must not appear.
    behind.localPosition = {0, 0, -5};
    auto& behindSurface = behind.Add<RenderedSurface>();
    auto red = std::make_shared<Material>("Red");
    red->SetMainTexture(std::make_shared<Texture>(2, 2, Rgba{255, 0, 0, 255}));
    behindSurface.materials.push_back(red);
    s.engine.Step();
    Texture picture(200, 400);
    ASSERT_TRUE(s.renderer.RenderCamera(s.engine, &camera, picture, false));
    EXPECT_EQ(At(picture, 100, 200), (Rgba{255, 200, 0, 255}));
    EXPECT_EQ(At(picture, 5, 5), (Rgba{0, 0, 0, 255}));
    // A 2 m quad at 5 m under a 60 degree view covers about 2 / (2 * 5 * tan 30) of the height.
    int covered = 0;
    for (int y = 0; y < 400; ++y) {
        // The green value 200 belongs to the quad alone: the clear colour and the red surface both
        // have 0. Counting it up the middle column gives the quad's height in pixels.
        covered += At(picture, 100, y).g == 200 ? 1 : 0;
    }
    // 800 / (10 * 0.577) is about 138.6 pixels, with 4 allowed for rounding at the edges.
    EXPECT_NEAR(covered, 400 * 2 / (2 * 5 * std::tan(glm::radians(30.0f))), 4);
}

TEST(Renderer, AnIdleScreenUploadsNothingAndEachChangeUploadsOnce) {
    Fixture s;
    auto& label = s.Rect("Score", 10, 10, 180, 60).Add<TextLabel>();
    label.text = "27 : 25";
    label.fontSize = 40;
    auto& flag = s.Rect("Flag", 10, 100, 100, 60).Add<ImageElement>();
    flag.sprite = std::make_shared<Texture>(8, 8, Rgba{0, 0, 255, 255});
    auto feed = std::make_shared<Texture>(16, 16, Rgba{255, 0, 0, 255});
    s.Rect("Camera", 0, 200, 200, 200).Add<RawImageElement>().texture = feed;
    // Steps and draws one frame, then returns the renderer's running total of uploads, so a test
    // reads an upload as a rise over the earlier value.
    const auto draw = [&] {
        s.engine.Step();
        EXPECT_TRUE(s.renderer.DrawScreen(s.engine));
        return s.renderer.Uploads();
    };
    const long first = draw();
    EXPECT_EQ(first, 3) << "the label's glyph page, the flag and the camera picture";
    EXPECT_EQ(draw(), first) << "nothing changed, nothing uploaded";
    EXPECT_EQ(draw(), first);

    // Glyphs come from a page kept per font and size: a new glyph is one upload of its page,
    // a text of glyphs drawn before none.
    label.text = "28 : 25";
    EXPECT_EQ(draw(), first + 1) << "the 8 is new";
    EXPECT_EQ(draw(), first + 1);
    label.text = "25 : 28";
    EXPECT_EQ(draw(), first + 1) << "every glyph drawn before";
    label.colour = Colour{1, 0, 0, 0.5f};
    EXPECT_EQ(draw(), first + 1) << "colour and alpha apply as it is drawn";
    auto& second = s.Rect("Second", 10, 160, 180, 40).Add<TextLabel>();
    // Uses 5, 2, 8 and the colon, which the first label has already put on the page for this font
    // and size.
    second.text = "52 : 82";
    second.fontSize = 40;
    EXPECT_EQ(draw(), first + 1) << "another label of the same font and size";

    // A camera: each new frame is one upload, however often the screen is drawn in between.
    for (int frame = 0; frame < 3; ++frame) {
        // A single changed pixel is enough to make the texture a new frame. The 8 has already
        // added one upload, so frame 0 brings the total to first + 2 and frame 2 to first + 4.
        feed->SetPixel(0, 0, Rgba{static_cast<std::uint8_t>(frame), 0, 0, 255});
        EXPECT_EQ(draw(), first + 2 + frame);
        EXPECT_EQ(draw(), first + 2 + frame);
    }
    // This is the middle of the camera picture, far from the rewritten corner pixel, so it is
    // still red.
    EXPECT_EQ(At(ScreenPicture::Current(), 100, 300), (Rgba{255, 0, 0, 255}));
}
