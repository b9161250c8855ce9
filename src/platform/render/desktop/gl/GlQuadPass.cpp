/*
 * Draws textured or coloured quads into a target with a four-corner strip, using one of three
 * shader variants: plain, cut to a fill, or instanced pieces. DrawList asks Shown which quads are
 * visible, switches blending off for opaque ones, offers each to DrawWhereItShows and falls back
 * to Draw. Both drawing paths end in Draw, which sets the GL state it needs each time. Prepare
 * builds the programs and buffers once, on the first draw. The vectors for boxes, indices, runs
 * and limits are scratch space reused between calls, so a pass handles one list at a time.
 */
#include "platform/render/desktop/gl/GlQuadPass.h"

#include <glad/gles2.h>

#include <algorithm>
#include <cmath>
#include <glm/gtc/type_ptr.hpp>
#include <glm/trigonometric.hpp>
#include <string>
#include <utility>

#include "platform/render/desktop/gl/GlDevice.h"
#include "platform/render/desktop/gl/GlTarget.h"
#include "platform/render/desktop/gl/GlTexture.h"

namespace {

// Compiled twice, with and without PIECES. Each corner is 0 or 1 per axis, so `mix` picks
// rectangle sides: corner (1, 0) takes (z, y), the top right. `local` stays in the quad's unit
// square, which is what the fill tests measure.
constexpr const char* kVertex = R"(
layout(location = 0) in vec2 corner;
#ifdef PIECES
// One instance per piece: its place in the quad's square and its part of the picture.
layout(location = 1) in vec4 piecePlace;
layout(location = 2) in vec4 pieceUv;
#endif
uniform mat3 toClip;
uniform vec4 uvRect;
out vec2 uv;
out vec2 local;
void main() {
#ifdef PIECES
    local = mix(piecePlace.xy, piecePlace.zw, corner);
    uv = mix(pieceUv.xy, pieceUv.zw, corner);
#else
    local = corner;
    uv = mix(uvRect.xy, uvRect.zw, corner);
#endif
    gl_Position = vec4((toClip * vec3(local, 1.0)).xy, 0.0, 1.0);
}
)";

// Without FILL for most quads: on llvmpipe the fill's tests cost a full-screen quad a third
// of its time even when no fill is asked for.
constexpr const char* kFragment = R"(
precision highp float;
in vec2 uv;
in vec2 local;
uniform sampler2D picture;
uniform bool textured;
uniform vec4 colour;
uniform int fill;
uniform float fillAmount;
out vec4 result;
void main() {
    vec4 c = colour;
    if (textured) {
        c *= texture(picture, uv);
    }
#ifdef FILL
    if (fill == 1 && local.x > fillAmount) {
        discard;
    }
    if (fill == 2 && 1.0 - local.y > fillAmount) {
        discard;
    }
    if (fill == 3) {
        // Clockwise from twelve o'clock, as seen: local y runs down.
        vec2 d = vec2(local.x - 0.5, 0.5 - local.y);
        float turn = atan(d.x, d.y) / 6.28318530718;
        if (turn < 0.0) {
            turn += 1.0;
        }
        if (turn > fillAmount) {
            discard;
        }
    }
#endif
    result = c;
}
)";

}  // namespace

// The columns are the images of the square's top side, its left side and its origin. With topLeft
// (10, 20) and size (100, 50), the corner (1, 1) lands on (110, 70).
glm::mat3 GlQuad::Rect(glm::vec2 topLeft, glm::vec2 size) {
    glm::mat3 m(1.0f);
    m[0][0] = size.x;
    m[1][1] = size.y;
    m[2] = glm::vec3(topLeft, 1.0f);
    return m;
}

glm::mat3 GlQuad::Placed(glm::vec2 centre, glm::vec2 size, float degrees) {
    // Counter-clockwise as seen on a screen whose y runs down is a negative turn in pixels.
    const float a = glm::radians(degrees);
    const float c = std::cos(a), s = std::sin(a);
    glm::mat3 m(1.0f);
    // At 90 degrees c is 0 and s is 1, so the top side becomes (0, -size.x) and points up the
    // screen.
    m[0] = glm::vec3(c * size.x, -s * size.x, 0.0f);
    m[1] = glm::vec3(s * size.y, c * size.y, 0.0f);
    // The square's centre (0.5, 0.5) lands on `centre`.
    m[2] = glm::vec3(centre - 0.5f * glm::vec2(m[0]) - 0.5f * glm::vec2(m[1]), 1.0f);
    return m;
}

// Variants need not use every uniform. One the compiler dropped has location -1, and GL silently
// ignores values set there.
GlQuadPass::Program::Program(GlProgram compiled) : program(std::move(compiled)) {
    toClip = program.Uniform("toClip");
    uvRect = program.Uniform("uvRect");
    colour = program.Uniform("colour");
    textured = program.Uniform("textured");
    picture = program.Uniform("picture");
    fill = program.Uniform("fill");
    fillAmount = program.Uniform("fillAmount");
}

GlQuadPass::GlQuadPass(GlDevice& on) : device(on) {}

GlQuadPass::~GlQuadPass() {
    // Prepare creates all four names together, so testing one is enough. Lost names are not
    // deleted, and the three programs make the same check in their own destructors.
    if (vertexArray != 0 && !GlNamesLost::Now()) {
        glDeleteVertexArrays(1, &vertexArray);
        glDeleteBuffers(1, &buffer);
        glDeleteVertexArrays(1, &pieceArray);
        glDeleteBuffers(1, &pieceBuffer);
    }
}

// Builds everything on the first call; later calls only report whether it worked. All three
// programs must be valid, so one failed variant stops all drawing.
bool GlQuadPass::Prepare() {
    if (prepared) {
        return plain.program.Valid() && filled.program.Valid() && pieced.program.Valid();
    }
    // Set before anything can fail, so a failed start or compile is not tried again every frame.
    prepared = true;
    if (!device.Start()) {
        return false;
    }
    // GLSL ES requires the version directive to come first, so the defines go between it and the
    // shader body.
    const std::string version = "#version 300 es\n";
    plain = Program(GlProgram(device, version + kVertex, version + kFragment));
    filled =
        Program(GlProgram(device, version + kVertex, version + "#define FILL 1\n" + kFragment));
    pieced =
        Program(GlProgram(device, version + "#define PIECES 1\n" + kVertex, version + kFragment));
    // In strip order: top left, top right, bottom left, bottom right.
    const float corners[] = {0, 0, 1, 0, 0, 1, 1, 1};
    glGenVertexArrays(1, &vertexArray);
    glGenBuffers(1, &buffer);
    glBindVertexArray(vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    // Pieces: the same corners, instanced once per GlPiece straight from the caller's span.
    static_assert(sizeof(GlPiece) == 8 * sizeof(float), "GlPiece is read as two vec4");
    glGenVertexArrays(1, &pieceArray);
    glGenBuffers(1, &pieceBuffer);
    glBindVertexArray(pieceArray);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    // An attribute pointer captures the array buffer bound when it is set. The switch must
    // therefore come after attribute 0 and before attributes 1 and 2.
    glBindBuffer(GL_ARRAY_BUFFER, pieceBuffer);
    for (unsigned attribute : {1u, 2u}) {
        glEnableVertexAttribArray(attribute);
        // Attribute 1 reads `place` at byte 0 and attribute 2 reads `uv` at byte 16, with 32 bytes
        // from one piece to the next.
        glVertexAttribPointer(attribute, 4, GL_FLOAT, GL_FALSE, sizeof(GlPiece),
                              reinterpret_cast<const void*>((attribute - 1) * sizeof(glm::vec4)));
        // Advances once per instance instead of once per vertex, so all four corners see the same
        // piece.
        glVertexAttribDivisor(attribute, 1);
    }
    glBindVertexArray(0);
    return plain.program.Valid() && filled.program.Valid() && pieced.program.Valid();
}

bool GlQuadPass::Draw(const GlTarget& target, const GlQuad& quad) {
    if (!Prepare() || !target.Valid()) {
        return false;
    }
    target.Bind();
    // GL state outlives a draw, and depth testing or culling left on would drop quads, mirrored
    // ones above all, since mirroring reverses their winding.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    if (quad.blend) {
        // Alpha has its own factors: 0.5 drawn over 0.5 gives 0.5 + 0.5 * 0.5 = 0.75. With the
        // colour factors it would give 0.5 and lose coverage.
        glEnable(GL_BLEND);
        // Straight alpha over what is there; the target's alpha gathers coverage.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        glDisable(GL_BLEND);
    }
    // Target pixels (origin top-left, y down) to clip space; a target that keeps its rows from
    // the top has its top row at GL's y = -1.
    const float down = target.TopRowFirst() ? 1.0f : -1.0f;
    glm::mat3 toClip(1.0f);
    // Scales and shifts pixels to -1..1. In a target 200 wide, x = 50 becomes 50 * 2 / 200 - 1 =
    // -0.5. With `down` at -1, y = 0 becomes 1, GL's top.
    toClip[0][0] = 2.0f / static_cast<float>(target.Width());
    toClip[1][1] = down * 2.0f / static_cast<float>(target.Height());
    toClip[2] = glm::vec3(-1.0f, -down, 1.0f);
    // The quad's transform stands on the right because it applies first: unit square to pixels,
    // then pixels to clip space.
    toClip = toClip * quad.transform;
    const bool inPieces = !quad.pieces.empty();
    // Pieces win over a fill, as the pieced program has no fill code.
    const Program& p = inPieces ? pieced : quad.fill == GlFill::None ? plain : filled;
    p.program.Use();
    glUniformMatrix3fv(p.toClip, 1, GL_FALSE, glm::value_ptr(toClip));
    glUniform4fv(p.uvRect, 1, glm::value_ptr(quad.uv));
    glUniform4fv(p.colour, 1, glm::value_ptr(quad.colour));
    const bool textured = quad.texture != nullptr && quad.texture->Valid();
    glUniform1i(p.textured, textured ? 1 : 0);
    glUniform1i(p.picture, 0);
    // The shader compares against the enum's numbers: 1 horizontal, 2 vertical, 3 radial.
    // Reordering GlFill would change which cut is made.
    glUniform1i(p.fill, static_cast<int>(quad.fill));
    glUniform1f(p.fillAmount, quad.fillAmount);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, textured ? quad.texture->Name() : 0);
    if (inPieces) {
        glBindVertexArray(pieceArray);
        // The vertex array does not remember this binding, so the upload needs it set here. Each
        // upload replaces the whole store, and the attribute pointers stay good because the
        // buffer's name is unchanged.
        glBindBuffer(GL_ARRAY_BUFFER, pieceBuffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(quad.pieces.size_bytes()),
                     quad.pieces.data(), GL_STREAM_DRAW);
        glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(quad.pieces.size()));
    } else {
        glBindVertexArray(vertexArray);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }
    glBindVertexArray(0);
    return true;
}

// A blended quad must pass every test: full colour alpha, no fill, and no texture or an opaque
// one. Shown relies on this to drop what lies beneath, so a wrong true would leave holes.
bool GlQuadPass::Opaque(const GlQuad& quad) {
    if (!quad.pieces.empty()) {
        return false;  // its pieces leave the rest of the quad as it was
    }
    return !quad.blend || (quad.colour.a >= 1.0f && quad.fill == GlFill::None &&
                           (!quad.texture || quad.texture->Opaque()));
}

// Returns a reference to a member, which the next call overwrites. Hiding is judged by bounding
// boxes against single covers: two quads that each hide half of a third do not remove it.
const std::vector<std::size_t>& GlQuadPass::Shown(std::span<const GlQuad> quads, int width,
                                                  int height) {
    covers.clear();
    shown.clear();
    const auto w = static_cast<float>(width), h = static_cast<float>(height);
    // From the last quad drawn back to the first: what is on top is known before what it hides.
    for (std::size_t i = quads.size(); i-- > 0;) {
        const glm::mat3& t = quads[i].transform;
        // The matrix columns give where (0, 0) lands and the vectors along the top and left sides.
        const glm::vec2 origin(t[2]), across(t[0]), down(t[1]);
        const glm::vec2 corners[] = {origin, origin + across, origin + down,
                                     origin + across + down};
        // Starts inside out, so the first corners set its bounds.
        Box box{w, h, 0, 0};
        for (const glm::vec2& c : corners) {
            box.left = std::min(box.left, c.x);
            box.top = std::min(box.top, c.y);
            box.right = std::max(box.right, c.x);
            box.bottom = std::max(box.bottom, c.y);
        }
        // Only the part inside the target counts. A quad hanging over the edges is hidden by one
        // that just fills the target, since both boxes clip to the same size.
        box = {std::max(box.left, 0.0f), std::max(box.top, 0.0f), std::min(box.right, w),
               std::min(box.bottom, h)};
        // Not a number anywhere fails every comparison: such a quad is drawn.
        if (box.left >= box.right || box.top >= box.bottom) {
            continue;
        }
        const bool hidden = std::any_of(covers.begin(), covers.end(), [&](const Box& c) {
            return c.left <= box.left && c.top <= box.top && box.right <= c.right &&
                   box.bottom <= c.bottom;
        });
        if (hidden) {
            continue;
        }
        shown.push_back(i);
        // An upright quad fills its box; a turned one does not.
        constexpr float kUpright = 1e-3f;
        if (Opaque(quads[i]) && std::abs(across.y) < kUpright && std::abs(down.x) < kUpright) {
            covers.push_back(box);
        }
    }
    // Indices were gathered from the top quad down, but blending needs the bottom one drawn first.
    std::reverse(shown.begin(), shown.end());
    return shown;
}

// Turns the texture's grid of showing cells into rectangles of target pixels, then draws the whole
// quad once per rectangle, limited to it. Every return of false comes before any drawing, so the
// caller can still draw the quad whole without blending it twice.
bool GlQuadPass::DrawWhereItShows(const GlTarget& target, const GlQuad& quad) {
    const GlTexture* texture = quad.texture;
    if (!quad.blend || !quad.pieces.empty() || !texture || !texture->ShowsCells()) {
        return false;
    }
    const glm::mat3& t = quad.transform;
    const glm::vec2 origin(t[2]), across(t[0]), down(t[1]);
    constexpr float kUpright = 1e-3f;
    if (std::abs(across.y) >= kUpright || std::abs(down.x) >= kUpright) {
        return false;
    }
    // The share of the picture the quad spans, negative when the coordinates run backwards. Zero
    // is refused below because `edge` divides by it.
    const float du = quad.uv.z - quad.uv.x, dv = quad.uv.w - quad.uv.y;
    const auto pictureWidth = static_cast<float>(texture->Width());
    const auto pictureHeight = static_cast<float>(texture->Height());
    // Magnified, or nearly: filtering reads only the two largest mipmap levels, within a few
    // pixels of the picture around where a pixel's sample falls, far less than a cell.
    constexpr float kLeastScale = 0.9f;
    // A picture 1000 pixels wide, shown in full, must cover at least 900 target pixels across.
    // Written as a negated >=, the test also turns away a size that is not a number.
    if (!(std::abs(across.x) >= kLeastScale * pictureWidth * std::abs(du)) ||
        !(std::abs(down.y) >= kLeastScale * pictureHeight * std::abs(dv)) || du == 0 || dv == 0) {
        return false;
    }
    const auto clampTo = [](float v, int low, int high) {
        return std::clamp(static_cast<int>(std::lround(v)), low, high);
    };
    // The quad's box is rounded outwards, so partly covered pixels stay inside it.
    const int left =
        clampTo(std::floor(std::min(origin.x, origin.x + across.x)), 0, target.Width());
    const int right =
        clampTo(std::ceil(std::max(origin.x, origin.x + across.x)), 0, target.Width());
    const int top = clampTo(std::floor(std::min(origin.y, origin.y + down.y)), 0, target.Height());
    const int bottom =
        clampTo(std::ceil(std::max(origin.y, origin.y + down.y)), 0, target.Height());
    const long area = static_cast<long>(right - left) * (bottom - top);
    // A small quad costs little drawn whole.
    if (area * 8 < static_cast<long>(target.Width()) * target.Height()) {
        return false;
    }
    // Where the picture's edge at `texel` (along one side) lands in the target's pixels: the
    // pixels from there on have their centres past it. The picture's first and last edges
    // stand for all beyond them (its outer pixels stretch on).
    const auto edge = [&](int cellEdge, int cells, float size, float start, float span, float from,
                          float length, int low, int high) {
        // False when exactly one of the picture coordinates and the quad's side is reversed. The
        // picture's first edge then lies at the high end of the box.
        const bool increasing = (span > 0) == (length > 0);
        if (cellEdge <= 0) {
            return increasing ? low : high;
        }
        if (cellEdge >= cells) {
            return increasing ? high : low;
        }
        const float texel = static_cast<float>(cellEdge * GlTexture::kCell);
        // Undoes the shader's `mix` to find the place along the side. Texel 64 of 256 with the
        // full picture gives 0.25; from 100 over a length of 400 that is pixel 200. Rounding picks
        // the first pixel whose centre is past the edge: 200.4 gives 200, 200.6 gives 201.
        const float local = (texel / size - start) / span;
        return clampTo(from + local * length, low, high);
    };
    const auto columnEdge = [&](int k) {
        return edge(k, texture->CellColumns(), pictureWidth, quad.uv.x, du, origin.x, across.x,
                    left, right);
    };
    const auto rowEdge = [&](int k) {
        return edge(k, texture->CellRows(), pictureHeight, quad.uv.y, dv, origin.y, down.y, top,
                    bottom);
    };
    // Bands of cell rows whose showing cells run alike, each run one limit.
    limits.clear();
    long shownArea = 0;
    // Turns one band, rows firstRow up to but not including endRow, into a limit per run.
    // Mirroring can swap the edges, hence the min and max. Neighbouring bands round the same row
    // edge to the same pixel, so limits never overlap and no pixel is blended twice.
    const auto flush = [&](int firstRow, int endRow) {
        const int a = rowEdge(firstRow), b = rowEdge(endRow);
        const int y0 = std::min(a, b), y1 = std::max(a, b);
        for (const auto& [c0, c1] : bandRuns) {
            const int p = columnEdge(c0), q = columnEdge(c1);
            const int x0 = std::min(p, q), x1 = std::max(p, q);
            if (x0 < x1 && y0 < y1) {
                limits.push_back({x0, y0, x1 - x0, y1 - y0});
                shownArea += static_cast<long>(x1 - x0) * (y1 - y0);
            }
        }
    };
    int bandStart = 0;
    bandRuns.clear();
    // If rows 0 and 1 both show columns 2 to 5 and row 2 shows others, row 2 flushes rows 0 and 1
    // as one band and starts the next. Rows with nothing showing form bands without limits.
    for (int row = 0; row < texture->CellRows(); ++row) {
        runs.clear();
        for (int c = 0; c < texture->CellColumns();) {
            if (!texture->CellShows(c, row)) {
                ++c;
                continue;
            }
            const int start = c;
            while (c < texture->CellColumns() && texture->CellShows(c, row)) {
                ++c;
            }
            // The end column is one past the last showing cell.
            runs.emplace_back(start, c);
        }
        if (row > 0 && runs != bandRuns) {
            flush(bandStart, row);
            bandStart = row;
        }
        // `bandRuns` now holds this row's runs, and the old vector is reused for the next row.
        bandRuns.swap(runs);
    }
    // The loop flushes only when a row differs, so the last band is still open here.
    flush(bandStart, texture->CellRows());
    // Many small parts, or nearly all of it: drawn whole.
    constexpr std::size_t kMostParts = 64;
    // Each part costs a full draw call, and above three quarters of the area too little is saved.
    // When no cell shows there are no limits: nothing is drawn and the result is still true.
    if (limits.size() > kMostParts || shownArea * 4 > area * 3) {
        return false;
    }
    for (const Limit& limit : limits) {
        target.Limit(limit.left, limit.top, limit.width, limit.height);
        Draw(target, quad);
    }
    // Lifts the limit, which would otherwise cut the quads drawn next.
    target.EndLimit();
    return true;
}

bool GlQuadPass::DrawList(const GlTarget& target, std::span<const GlQuad> quads) {
    if (!Prepare() || !target.Valid()) {
        return false;
    }
    // The loop walks the `shown` member itself, so nothing called inside it may call Shown.
    for (std::size_t i : Shown(quads, target.Width(), target.Height())) {
        // A copy, since the caller's quads are const and only `blend` changes.
        GlQuad quad = quads[i];
        quad.blend = !Opaque(quad);
        // An opaque quad is declined at once because its blending is now off, and goes straight to
        // Draw.
        if (!DrawWhereItShows(target, quad)) {
            Draw(target, quad);
        }
    }
    return true;
}
