// The 3D world as the renderer draws it: solids keep their shape and hide what is behind them.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/render/Material.h"
#include "platform/render/desktop/DesktopRenderer.h"
#include "support/SceneHarness.h"

namespace {

// One side serves both the screen and the picture, so the view is square and its centre is at
// kSide / 2 on both axes.
constexpr int kSide = 400;

struct World : SceneHarness {
    DesktopRenderer renderer;
    Camera* camera = nullptr;
    World() {
        engine.SetScreenSize(kSide, kSide);
        camera = &engine.CreateObject("Eye").Add<Camera>();
    }

    SceneObject& Solid(const char* name, RenderedSurface::Shape shape, glm::vec3 at, glm::vec3 size,
                       glm::vec4 colour) {
        SceneObject& o = engine.CreateObject(name);
        o.localPosition = at;
        o.localScale = size;
        auto material = std::make_shared<Material>(name);
        material->colour = colour;
        auto& surface = o.Add<RenderedSurface>();
        surface.shape = shape;
        surface.materials = {material};
        return o;
    }

    // Steps the engine once before rendering, so the picture is of the scene built so far. A
    // failed render is recorded without ending the test, and the picture still goes on to the
    // pixel checks.
    Texture Draw() {
        engine.Step();
        Texture picture(kSide, kSide);
        EXPECT_TRUE(renderer.RenderCamera(engine, camera, picture, false));
        return picture;
    }
};

bool Lit(Rgba p) {
    return p.r + p.g + p.b > 60;
}

// Reddish, greenish, ... as lighting leaves a colour: its channel well above the others.
bool Mostly(Rgba p, int channel) {
    const int c[3] = {p.r, p.g, p.b};
    // The remainder wraps round to the other two channels. (200, 90, 40) passes for channel 0, as
    // 200 is above both 180 and 80; (200, 110, 40) fails against 220. No pixel can pass for two
    // channels at once.
    return c[channel] > 60 && c[channel] > 2 * c[(channel + 1) % 3] &&
           c[channel] > 2 * c[(channel + 2) % 3];
}

}  // namespace

TEST(WorldDrawing, ABallIsDrawnAsADiscNotASquare) {
    World w;
    // One unit across at 5 units: tan(30 degrees) * 5 is half the picture's height.
    w.Solid("Ball", RenderedSurface::Shape::Sphere, {0, 0, 5}, glm::vec3(1), {1, 0.85f, 0.2f, 1});
    const Texture picture = w.Draw();
    // This comes to 0.5 / 2.887 * 200, about 34.6 pixels. A sphere's outline in perspective is
    // slightly wider, about 34.8, which the two-pixel margin below absorbs.
    const float radius = 0.5f / (5 * std::tan(glm::radians(30.0f))) * (kSide / 2.0f);
    long inside = 0, wrong = 0;
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            // Distances are taken from pixel centres, so columns 199 and 200 lie equally far from
            // the middle.
            const float d = std::hypot(x + 0.5f - kSide / 2.0f, y + 0.5f - kSide / 2.0f);
            const bool drawn = Lit(picture.GetPixel(x, y));
            inside += drawn;
            // Off the outline by more than two pixels either way is wrong.
            if (drawn != (d < radius) && std::abs(d - radius) > 2) {
                ++wrong;
            }
        }
    }
    EXPECT_EQ(wrong, 0);
    const float disc = 3.14159265f * radius * radius;
    // The disc covers about 3770 pixels, so 4% allows about 151. A ball one pixel too large all
    // round would add about 218 and fail here, although the margin above lets it through.
    EXPECT_NEAR(static_cast<float>(inside), disc, disc * 0.04f);
}

TEST(WorldDrawing, ANearSolidHidesWhatIsBehindItWhicheverIsMadeFirst) {
    struct Case {
        const char* name;
        RenderedSurface::Shape nearShape, farShape;
        glm::vec3 nearSize, farSize;
        bool nearFirst;
    };
    const auto box = RenderedSurface::Shape::Box;
    const auto net = RenderedSurface::Shape::Net;
    const auto sphere = RenderedSurface::Shape::Sphere;
    const auto cylinder = RenderedSurface::Shape::Cylinder;
    // Each pair appears in both creation orders with the same expectations, so a result that
    // followed creation order would fail one of the two.
    const Case cases[] = {
        {"a keeper before the net", box, net, {0.6f, 1.5f, 0.3f}, {3, 3, 1}, true},
        {"a keeper before the net, the net made first",
         box,
         net,
         {0.6f, 1.5f, 0.3f},
         {3, 3, 1},
         false},
        {"a post before the ball", cylinder, sphere, {0.3f, 3, 0.3f}, glm::vec3(2.5f), true},
        {"a post before the ball, the ball made first",
         cylinder,
         sphere,
         {0.3f, 3, 0.3f},
         glm::vec3(2.5f),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        auto makeNear = [&] {
            w.Solid("Near", c.nearShape, {0, 0, 4}, c.nearSize, {0.9f, 0.1f, 0.1f, 1});
        };
        auto makeFar = [&] {
            auto& far = w.Solid("Far", c.farShape, {0, 0, 6}, c.farSize, {0.1f, 0.9f, 0.1f, 1});
            far.Get<RenderedSurface>()->netColumns = 40;
            far.Get<RenderedSurface>()->netRows = 40;
        };
        if (c.nearFirst) {
            makeNear();
            makeFar();
        } else {
            makeFar();
            makeNear();
        }
        const Texture picture = w.Draw();
        // Down the middle only the near solid shows; beside it the far one is seen.
        long nearSeen = 0, farInFront = 0, farBeside = 0;
        // The strip is 16 x 80 pixels about the centre. A post 0.3 wide at 4 units reaches about
        // 13 pixels to each side, so 8 stays well inside it.
        for (int y = kSide / 2 - 40; y < kSide / 2 + 40; ++y) {
            for (int x = kSide / 2 - 8; x < kSide / 2 + 8; ++x) {
                nearSeen += Mostly(picture.GetPixel(x, y), 0);
                farInFront += Mostly(picture.GetPixel(x, y), 1);
            }
            // Columns 250 to 269 are clear of the near solid, whose widest case reaches about 27
            // pixels from the centre. The far ball's edge curves through this band and a net has
            // gaps, so the check below asks only for some green.
            for (int x = kSide / 2 + 50; x < kSide / 2 + 70; ++x) {
                farBeside += Mostly(picture.GetPixel(x, y), 1);
            }
        }
        EXPECT_EQ(nearSeen, 80 * 16);
        EXPECT_EQ(farInFront, 0);
        EXPECT_GT(farBeside, 0);
    }
}
