// The 3D pass, as the pictures read back show it.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>
#include <vector>

#include "GlFixture.h"
#include "platform/render/desktop/gl/GlMesh.h"
#include "platform/render/desktop/gl/GlMeshPass.h"
#include "platform/render/desktop/gl/GlTexture.h"

namespace {

const glm::vec4 kRed{1, 0, 0, 1}, kGreen{0, 1, 0, 1}, kWhite{1, 1, 1, 1}, kBlack{0, 0, 0, 1};

// Where the scene camera puts a world point, in pixels from the top-left: the engine's own
// projection, written out here on its own so that the pass is held to it.
glm::vec2 Project(const GlCamera& camera, const glm::vec3& world, int width, int height) {
    // The view is the inverse of the camera's own placement: it undoes the move, then the
    // rotation. The camera looks along +z, so a point ahead has a positive p.z.
    const glm::mat4 view = glm::inverse(glm::translate(glm::mat4(1.0f), camera.position) *
                                        glm::mat4_cast(camera.rotation));
    const glm::vec3 p(view * glm::vec4(world, 1.0f));
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    const float halfHeight = std::tan(glm::radians(camera.fieldOfView) / 2.0f);
    // Dividing by p.z gives the perspective, and the half extents scale the visible range to
    // -1..1. The point must lie ahead of the camera: at p.z = 0 this divides by zero, and behind
    // it the signs flip.
    const float nx = p.x / (p.z * halfHeight * aspect), ny = p.y / (p.z * halfHeight);
    // y is subtracted because pixel rows count downwards while world y points up. A point on the
    // camera's axis has nx = ny = 0 and lands at (100, 100) in a 200 x 200 picture.
    return {(nx * 0.5f + 0.5f) * static_cast<float>(width),
            (0.5f - ny * 0.5f) * static_cast<float>(height)};
}

// The quaternion's first argument is w, so the default is no turn.
glm::mat4 Placed(const glm::vec3& at, float scale = 1.0f,
                 const glm::quat& turn = glm::quat(1, 0, 0, 0)) {
    // Read from the right: scale, then turn, then move. The turn is thus about the mesh's own
    // origin, and the scale does not touch the distance.
    return glm::translate(glm::mat4(1.0f), at) * glm::mat4_cast(turn) *
           glm::scale(glm::mat4(1.0f), glm::vec3(scale));
}

glm::quat Turn(float degrees, const glm::vec3& axis) {
    // angleAxis expects an axis of length one, hence the normalize.
    return glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
}

// Looks at red alone, which is enough for white shapes on the black ground; a green or blue shape
// would count as unlit.
bool Lit(const Texture& picture, int x, int y) {
    return Colour(picture, x, y).r > 0.5f;
}

}  // namespace

class GlMeshTest : public GlFixture {
protected:
    // Each call gets a fresh target cleared to opaque black, so pictures do not leak into one
    // another. A failed draw is reported but does not stop the test; the target is read back
    // either way.
    Texture Render(int width, int height, const GlCamera& camera, std::vector<GlMeshDraw> draws,
                   const GlLight& light = {}) {
        GlTarget target(*device, width, height);
        target.Clear(kBlack);
        EXPECT_TRUE(meshes.Draw(target, camera, light, draws));
        return target.Read();
    }

    // These are built with the test object, after SetUpTestSuite has made the device and before
    // SetUp calls Start(). The pass comes first, so it is destroyed last.
    GlMeshPass meshes{*device};
    GlMesh box = GlMesh::Box(*device);
    GlMesh sphere = GlMesh::Sphere(*device);
    GlMesh quad = GlMesh::Quad(*device);
};

TEST_F(GlMeshTest, ASpheresOutlineIsADisc) {
    // Radius 2 at 10 ahead: the outline's angular radius is asin(0.2).
    const int side = 256;
    const GlCamera camera;
    const Texture picture = Render(
        side, side, camera,
        {{.mesh = &sphere, .model = Placed({0, 0, 10}, 4.0f), .colour = kWhite, .lit = false}});
    // Half the picture's height at distance 1. Dividing the outline's tangent by it gives a
    // fraction of half the side, which the next line turns into pixels: tan(asin(0.2)) is about
    // 0.204, times 128, over halfHeight.
    const float halfHeight = std::tan(glm::radians(camera.fieldOfView) / 2.0f);
    const float radius = std::tan(std::asin(0.2f)) / halfHeight * side / 2.0f;
    int inside = 0, wrong = 0;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            // Pixels are measured at their centres. With 256 pixels the middle, 128, falls on the
            // border between pixels 127 and 128.
            const float d = glm::length(glm::vec2(x + 0.5f, y + 0.5f) - glm::vec2(side / 2.0f));
            if (std::abs(d - radius) < 1.5f) {
                continue;  // the rim, where coverage decides
            }
            inside += Lit(picture, x, y) ? 1 : 0;
            wrong += Lit(picture, x, y) != (d < radius) ? 1 : 0;
        }
    }
    EXPECT_EQ(wrong, 0);
    // The skipped rim costs area: (r - 1.5)^2 stays above 0.9 r^2 only from a radius of about 29
    // pixels on. A much smaller picture or ball would fail here even if drawn correctly.
    EXPECT_GT(inside, 0.9f * 3.14159f * radius * radius);
}

TEST_F(GlMeshTest, TheCameraProjectsAsTheSceneCameraDoes) {
    struct Case {
        const char* name;
        GlCamera camera;
        glm::vec3 ball;
        int width, height;
    };
    // Each case moves one part of the projection. In the 90 degree turn, an offset of (10, 1, -3)
    // from the camera becomes (3, 1, 10) in its view, so the ball must show right of the middle
    // and above it. The wide and tall pictures catch an aspect ratio that is left out or upside
    // down.
    const Case cases[] = {
        {"ahead", {}, {0, 0, 10}, 200, 200},
        {"up and to the right", {}, {3, 2, 10}, 200, 200},
        {"a wide picture", {}, {-4, -1, 12}, 320, 160},
        {"a narrow field of view", {.fieldOfView = 30}, {1, 1, 10}, 160, 240},
        {"a moved camera", {.position = {5, 1, -2}}, {6, 0, 8}, 200, 200},
        {"a camera turned to the right", {.rotation = Turn(90, {0, 1, 0})}, {10, 1, -3}, 200, 200},
        {"a camera looking down",
         {.position = {0, 8, 0}, .rotation = Turn(70, {1, 0, 0})},
         {1, 0, 3},
         200,
         200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The ball is kept small, with a radius of 0.3. Off the axis a sphere's outline is a
        // stretched ellipse whose middle is not quite the projected centre, and that gap grows
        // with the ball.
        const Texture picture = Render(
            c.width, c.height, c.camera,
            {{.mesh = &sphere, .model = Placed(c.ball, 0.6f), .colour = kWhite, .lit = false}});
        glm::vec2 sum(0.0f);
        int count = 0;
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                if (Lit(picture, x, y)) {
                    sum += glm::vec2(x + 0.5f, y + 0.5f);
                    ++count;
                }
            }
        }
        // Stops the case when the ball is not in the picture at all, since the mean below divides
        // by count.
        ASSERT_GT(count, 0);
        const glm::vec2 expected = Project(c.camera, c.ball, c.width, c.height);
        EXPECT_LT(glm::length(sum / static_cast<float>(count) - expected), 1.0f)
            << "centre at " << sum.x / count << ", " << sum.y / count << ", expected " << expected.x
            << ", " << expected.y;
    }
}

TEST_F(GlMeshTest, ANearBoxHidesAFarOneWhateverTheOrder) {
    // The box's edge is 1. The near front face stands at 4.5 and reaches 0.5 / 4.5 = 0.11 of its
    // distance off the axis; the far one at 6.5 reaches 1.5 / 6.5 = 0.23. That leaves a green
    // border round the red.
    const GlMeshDraw nearBox{
        .mesh = &box, .model = Placed({0, 0, 5}), .colour = kRed, .lit = false};
    const GlMeshDraw farBox{
        .mesh = &box, .model = Placed({0, 0, 8}, 3), .colour = kGreen, .lit = false};
    // Without a depth test the box drawn last would win, so one of the two orders would fail.
    for (bool nearFirst : {true, false}) {
        SCOPED_TRACE(nearFirst ? "near drawn first" : "far drawn first");
        const Texture picture = Render(
            64, 64, {}, nearFirst ? std::vector{nearBox, farBox} : std::vector{farBox, nearBox});
        EXPECT_TRUE(Near(Colour(picture, 32, 32), kRed));
        // Beside the near box the far one shows.
        EXPECT_TRUE(Near(Colour(picture, 32, 22), kGreen));
    }
}

TEST_F(GlMeshTest, SeeThroughSurfacesBlendFarToNearAfterTheOpaqueOnes) {
    // Listed nearest first: the pass must still draw the red box, then the far quad, then the
    // near one.
    const GlMeshDraw nearQuad{
        .mesh = &quad, .model = Placed({0, 0, 4}, 2), .colour = {0, 1, 0, 0.5f}, .lit = false};
    // Seen from the camera this quad reaches 2 / 6 = 0.33 off the axis and the nearer one 1 / 4 =
    // 0.25, which leaves a band where only this one lies over the wall.
    const GlMeshDraw farQuad{
        .mesh = &quad, .model = Placed({0, 0, 6}, 4), .colour = {0, 0, 1, 0.5f}, .lit = false};
    const GlMeshDraw wall{
        .mesh = &box, .model = Placed({0, 0, 20}, 10), .colour = kRed, .lit = false};
    // In the right order red (1, 0, 0) becomes (0.5, 0, 0.5) under blue and (0.25, 0.5, 0.25)
    // under green. Drawn as listed, with the near quad before the far one, the blue would end up
    // at half instead of a quarter.
    const Texture picture = Render(64, 64, {}, {nearQuad, farQuad, wall});
    // Red, then blue at half, then green at half.
    EXPECT_TRUE(Near(Colour(picture, 32, 32), {0.25f, 0.5f, 0.25f, 1}, 3.5f / 255));
    // Where only the far quad covers the wall.
    EXPECT_TRUE(Near(Colour(picture, 32, 16), {0.5f, 0, 0.5f, 1}, 3.5f / 255));
    // A see-through surface behind an opaque one stays hidden.
    const GlMeshDraw hidden{
        .mesh = &quad, .model = Placed({0, 0, 30}, 40), .colour = {1, 1, 1, 0.5f}, .lit = false};
    // The quad is listed before the wall but lies behind it, so the wall's depth must reject it.
    // Were it blended regardless, the red would turn pink.
    EXPECT_TRUE(Near(Colour(Render(64, 64, {}, {hidden, wall}), 32, 32), kRed));
}

TEST_F(GlMeshTest, LitFacesAreAsBrightAsTheirAngleToTheLight) {
    // A box turned so that three faces show; each face's colour is ambient plus the light's
    // colour times the cosine between its outward normal and the way to the light.
    const glm::quat turn = Turn(35, {0, 1, 0}) * Turn(-25, {1, 0, 0});
    // With a scale of 2 the box's half edge is 1, which is why a face's centre below is simply
    // `at` plus its unit normal.
    const glm::vec3 at(0, 0, 6);
    const glm::vec4 grey{0.8f, 0.8f, 0.8f, 1};
    // The face at +z is left out because it points away from the camera after this turn. Of the
    // five listed, the front, right and top ones pass the check in the loop.
    const glm::vec3 faces[] = {{0, 0, -1}, {1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
    // The second light leaves the front face with ambient alone, and the third does so to the
    // right face, so the clamp of negative cosines is tested as well.
    const GlLight lights[] = {
        {.direction = {0, 0, 1}},
        {.direction = {-1, -0.5f, 0.3f}, .ambient = glm::vec3(0.1f)},
        {.direction = {1, -1, 1}, .colour = {1, 0.5f, 0.25f}, .ambient = glm::vec3(0.2f)},
    };
    const GlCamera camera;
    for (const GlLight& light : lights) {
        SCOPED_TRACE(::testing::Message() << "light along " << light.direction.x << ", "
                                          << light.direction.y << ", " << light.direction.z);
        const Texture picture =
            Render(240, 240, camera, {{.mesh = &box, .model = Placed(at, 2, turn), .colour = grey}},
                   light);
        std::vector<float> brightness;
        for (const glm::vec3& local : faces) {
            const glm::vec3 normal = turn * local;
            const glm::vec3 centre = at + normal;
            // Uses the way from the camera to this face's centre, not the viewing axis, since
            // perspective decides which sides show.
            if (glm::dot(normal, centre - camera.position) >= 0) {
                continue;  // faces away from the camera
            }
            const glm::vec2 pixel = Project(camera, centre, 240, 240);
            // The direction is the way the light travels, so it is negated to point back at the
            // light. Without the max, a face turned away would come out darker than ambient.
            const float cosine = std::max(glm::dot(normal, -glm::normalize(light.direction)), 0.0f);
            // Under the third light the top face has a cosine of about 0.86, so red is 0.8 * (0.2
            // + 0.86) = 0.85, green 0.8 * (0.2 + 0.43) = 0.51 and blue 0.8 * (0.2 + 0.22) = 0.33.
            const glm::vec3 expected =
                glm::min(glm::vec3(grey) * (light.ambient + light.colour * cosine), glm::vec3(1));
            const glm::vec4 seen =
                Colour(picture, static_cast<int>(pixel.x), static_cast<int>(pixel.y));
            EXPECT_TRUE(Near(seen, glm::vec4(expected, 1), 3.5f / 255))
                << "face (" << local.x << ", " << local.y << ", " << local.z << ")";
            brightness.push_back(seen.r + seen.g + seen.b);
        }
        // Makes sure the loop compared three faces and did not skip its way to a pass.
        EXPECT_EQ(brightness.size(), 3u);
    }
}

TEST_F(GlMeshTest, AMirroredModelStillShowsItsOutside) {
    // Negative scale turns the triangles' winding round; the pass must cull the other side.
    const GlLight light{.direction = {0, 0, 1}, .ambient = glm::vec3(0)};
    // glm::scale multiplies on the right, so the mirroring happens in the mesh's own space before
    // it is placed. The box looks the same mirrored; what changes is the sign of the matrix's
    // determinant.
    const glm::mat4 mirrored = glm::scale(Placed({0, 0, 6}, 2), glm::vec3(-1, 1, 1));
    const Texture picture =
        Render(64, 64, {}, {{.mesh = &box, .model = mirrored, .colour = kWhite}}, light);
    // The face towards the camera is lit head-on; a culled front would show the dark back face.
    EXPECT_TRUE(Near(Colour(picture, 32, 32), kWhite));
}

TEST_F(GlMeshTest, ShapesCoverWhereTheyStand) {
    GlMesh cylinder = GlMesh::Cylinder(*device);
    GlMesh plane = GlMesh::Plane(*device);
    GlMesh net = GlMesh::Net(*device, 4, 4);
    struct Case {
        const char* name;
        const GlMesh* mesh;
        glm::mat4 model;
        std::vector<glm::vec3> covered;    // world points drawn over
        std::vector<glm::vec3> uncovered;  // world points left alone
    };
    // At scale 4 the cylinder has radius 2 and height 4, so at x = 1.4 its front is at z = 8 -
    // sqrt(4 - 1.96) = 6.57. Upright it reaches 0.26 of the distance sideways, while the lying
    // case's point is at 1.8 / 6 = 0.3 and needs the turn. The net's 4 x 4 cells are one unit
    // wide: its covered points lie on x = -2, x = 1 and y = 1, its uncovered ones in the middle of
    // holes.
    const Case cases[] = {
        {"a cylinder, upright",
         &cylinder,
         Placed({0, 0, 8}, 4),
         {{0, 1.8f, 6}, {1.4f, -1.8f, 6.57f}, {-1.4f, 0, 6.57f}},
         {{2.3f, 0, 6}, {0, 2.5f, 6.5f}}},
        {"a cylinder lying on its side",
         &cylinder,
         Placed({0, 0, 8}, 4, Turn(90, {0, 0, 1})),
         {{1.8f, 0, 6}},
         {{0, 2.3f, 6}, {0, -2.3f, 6}}},
        {"a floor seen from its top",
         &plane,
         Placed({0, -2, 8}, 4),
         {{1.5f, -2, 7}, {-1.5f, -2, 9.5f}},
         {{0, -2, 10.5f}, {2.5f, -2, 8}}},
        {"a quad seen from its back",
         &quad,
         Placed({0, 0, 8}, 4, Turn(180, {0, 1, 0})),
         {{1.5f, 1.5f, 8}},
         {{2.5f, 0, 8}}},
        {"a net's lines and holes",
         &net,
         Placed({0, 0, 8}, 4),
         {{-2, 0.5f, 8}, {1, -1.5f, 8}, {1.3f, 1, 8}},
         {{0.5f, 0.5f, 8}, {-1.5f, -1.5f, 8}}},
    };
    const GlCamera camera;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Texture picture = Render(
            200, 200, camera, {{.mesh = c.mesh, .model = c.model, .colour = kWhite, .lit = false}});
        for (const glm::vec3& point : c.covered) {
            const glm::vec2 pixel = Project(camera, point, 200, 200);
            EXPECT_TRUE(Lit(picture, static_cast<int>(pixel.x), static_cast<int>(pixel.y)))
                << point.x << ", " << point.y << ", " << point.z;
        }
        for (const glm::vec3& point : c.uncovered) {
            const glm::vec2 pixel = Project(camera, point, 200, 200);
            EXPECT_FALSE(Lit(picture, static_cast<int>(pixel.x), static_cast<int>(pixel.y)))
                << point.x << ", " << point.y << ", " << point.z;
        }
    }
}

TEST_F(GlMeshTest, APictureOnAQuadShowsUprightToTheCamera) {
    // Red top-left, green top-right, blue bottom-left, white bottom-right.
    Texture picture(2, 2);
    picture.SetPixel(0, 0, Rgba{255, 0, 0, 255});
    picture.SetPixel(1, 0, Rgba{0, 255, 0, 255});
    picture.SetPixel(0, 1, Rgba{0, 0, 255, 255});
    picture.SetPixel(1, 1, Rgba{255, 255, 255, 255});
    const GlTexture texture(*device, picture, GlTexture::Mipmaps::No);
    struct Case {
        const char* name;
        glm::mat4 model;
        glm::vec4 seenTopLeft, seenTopRight;
    };
    // Seen from behind, left and right change places while the top stays the top.
    const Case cases[] = {
        {"facing the camera", Placed({0, 0, 5}, 4), kRed, kGreen},
        {"turned to show its back", Placed({0, 0, 5}, 4, Turn(180, {0, 1, 0})), kGreen, kRed},
    };
    const GlCamera camera;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Texture seen =
            Render(100, 100, camera,
                   {{.mesh = &quad, .model = c.model, .texture = &texture, .lit = false}});
        // The quad spans -2 to 2, so (-1, 1) is the middle of its top-left quarter, the centre of
        // a texel of the 2 x 2 picture. There the neighbours' colours mix in least, whatever the
        // filtering.
        const glm::vec2 topLeft = Project(camera, {-1, 1, 5}, 100, 100);
        const glm::vec2 topRight = Project(camera, {1, 1, 5}, 100, 100);
        EXPECT_TRUE(Near(Colour(seen, static_cast<int>(topLeft.x), static_cast<int>(topLeft.y)),
                         c.seenTopLeft, 10.0f / 255));
        EXPECT_TRUE(Near(Colour(seen, static_cast<int>(topRight.x), static_cast<int>(topRight.y)),
                         c.seenTopRight, 10.0f / 255));
    }
}
