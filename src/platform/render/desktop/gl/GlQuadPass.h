// The 2D pass: textured or coloured quads in a target's pixels (origin top-left, y down), each
// placed by any 2D affine transform (rotation, negative scale to mirror), blended by alpha over
// what is there, optionally cut to a fill amount. No depth. Compiles its program on first use.
//
//   GlQuadPass quads(device);
//   quads.Draw(target, {.transform = GlQuad::Placed({540, 960}, {-200, 100}, 30),  // mirrored
//                       .texture = &icon, .colour = {1, 1, 1, 0.5f}});
#pragma once

#include <cstddef>
#include <glm/mat3x3.hpp>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "platform/render/desktop/gl/GlProgram.h"

class GlDevice;
class GlTarget;
class GlTexture;

// A part of a quad showing a part of its picture, as when a label's glyphs come from an atlas
// page: its corners in the quad's unit square and in the picture's coordinates, top-left (x, y)
// and bottom-right (z, w).
struct GlPiece {
    glm::vec4 place{0.0f, 0.0f, 1.0f, 1.0f};
    glm::vec4 uv{0.0f, 0.0f, 1.0f, 1.0f};
};

// What part of a quad shows: all, from the left, from the bottom, or clockwise from the top
// around its centre, up to `fillAmount` (0..1).
enum class GlFill { None, Horizontal, Vertical, Radial };

struct GlQuad {
    // Takes the unit square (0, 0 top-left to 1, 1 bottom-right) to target pixels.
    glm::mat3 transform{1.0f};
    const GlTexture* texture = nullptr;  // none: the colour alone
    // The picture's coordinates at the square's top-left (x, y) and bottom-right (z, w).
    glm::vec4 uv{0.0f, 0.0f, 1.0f, 1.0f};
    glm::vec4 colour{1.0f};  // multiplies the picture; straight alpha
    GlFill fill = GlFill::None;
    float fillAmount = 1.0f;
    // False copies the quad over what is there: cheaper for an opaque picture (a camera frame).
    bool blend = true;
    // Not empty: only these parts of the quad are drawn, in one call; `uv` and the fill are
    // not used. The pieces must outlive the drawing.
    std::span<const GlPiece> pieces{};

    // An upright rectangle.
    static glm::mat3 Rect(glm::vec2 topLeft, glm::vec2 size);
    // Centred on `centre`, turned `degrees` counter-clockwise as seen; a negative size side
    // mirrors the quad along that side.
    static glm::mat3 Placed(glm::vec2 centre, glm::vec2 size, float degrees);
};

class GlQuadPass {
public:
    explicit GlQuadPass(GlDevice& device);
    ~GlQuadPass();
    GlQuadPass(const GlQuadPass&) = delete;
    GlQuadPass& operator=(const GlQuadPass&) = delete;

    // False when GL or the program is not available.
    bool Draw(const GlTarget& target, const GlQuad& quad);
    // Draws `quads` in order as Draw would, leaving out each one that lies outside the target
    // or under a later opaque upright quad that covers it whole, and copying opaque quads
    // without blending: the software rasteriser pays for every pixel it shades and blends.
    bool DrawList(const GlTarget& target, std::span<const GlQuad> quads);
    // The indices DrawList draws for a target of this size, in drawing order. GL-free.
    const std::vector<std::size_t>& Shown(std::span<const GlQuad> quads, int width, int height);

    // Every pixel the quad draws is fully opaque.
    static bool Opaque(const GlQuad& quad);

private:
    struct Box {
        float left, top, right, bottom;
    };
    // A program and its uniforms' locations, looked up once rather than by name every draw.
    struct Program {
        GlProgram program;
        int toClip = -1, uvRect = -1, colour = -1, textured = -1, picture = -1, fill = -1,
            fillAmount = -1;
        explicit Program(GlProgram compiled = {});
    };

    struct Limit {
        int left, top, width, height;
    };

    bool Prepare();
    // A large blended upright picture whose texture maps its cells: drawn only over the parts
    // of the target where its picture shows, each pixel there shaded exactly as when the quad
    // is drawn whole. False when that does not pay (or does not apply): draw it whole.
    bool DrawWhereItShows(const GlTarget& target, const GlQuad& quad);

    GlDevice& device;
    Program plain;   // no fill
    Program filled;  // cut to a fill amount
    Program pieced;  // parts of the quad
    unsigned vertexArray = 0;
    unsigned buffer = 0;
    unsigned pieceArray = 0;
    unsigned pieceBuffer = 0;
    bool prepared = false;
    std::vector<Box> covers;  // kept between frames: drawing a list allocates nothing
    std::vector<std::size_t> shown;
    std::vector<std::pair<int, int>> runs, bandRuns;  // of cell columns
    std::vector<Limit> limits;
};
