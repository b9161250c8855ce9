/*
 * Draws a list of meshes with a camera and one directional light, opaque ones first and blended
 * ones after them. Draw() compiles the shaders on first use through Prepare(), builds the
 * matrices, splits and sorts the list, then draws each entry with one of two programs. UseFor()
 * loads what a whole call shares, while the model, colour and texture are set for each mesh.
 * Targets that store rows from the top are handled by a flip in clip space, which the winding has
 * to follow.
 */
#include "platform/render/desktop/gl/GlMeshPass.h"

#include <glad/gles2.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <string>
#include <utility>
#include <vector>

#include "platform/render/desktop/gl/GlDevice.h"
#include "platform/render/desktop/gl/GlMesh.h"
#include "platform/render/desktop/gl/GlTarget.h"
#include "platform/render/desktop/gl/GlTexture.h"

namespace {

constexpr const char* kVertex = R"(#version 300 es
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec2 texcoord;
uniform mat4 model;
uniform mat4 viewProjection;
uniform mat3 normalMatrix;
out vec3 worldNormal;
out vec2 uv;
void main() {
    worldNormal = normalMatrix * normal;
    uv = texcoord;
    gl_Position = viewProjection * model * vec4(position, 1.0);
}
)";

// Has no #version line, because that must come first and Prepare() puts the optional CUT define
// between it and this text. CUT discards fragments whose alpha would round to 0 in 8 bits, so they
// leave no depth behind. The normal is turned round on back faces so that both sides of an open
// surface are lit.
constexpr const char* kFragment = R"(
precision highp float;
in vec3 worldNormal;
in vec2 uv;
uniform sampler2D picture;
uniform bool textured;
uniform vec4 colour;
uniform bool lit;
uniform vec3 toLight;
uniform vec3 lightColour;
uniform vec3 ambient;
out vec4 result;
void main() {
    vec4 c = colour;
    if (textured) {
        c *= texture(picture, uv);
    }
#ifdef CUT
    if (c.a < 0.5 / 255.0) {
        discard;
    }
#endif
    if (lit) {
        vec3 n = normalize(worldNormal);
        if (!gl_FrontFacing) {
            n = -n;
        }
        c.rgb *= ambient + lightColour * max(dot(n, toLight), 0.0);
    }
    result = vec4(min(c.rgb, vec3(1.0)), c.a);
}
)";

}  // namespace

// The inverse of the camera's placement (rotate, then move) takes world points into the camera's
// own axes.
glm::mat4 GlMeshPass::View(const GlCamera& camera) {
    return glm::inverse(glm::translate(glm::mat4(1.0f), camera.position) *
                        glm::mat4_cast(camera.rotation));
}

// `fieldOfView` is the full vertical angle in degrees: 90 gives a half height of 1 at distance 1.
glm::mat4 GlMeshPass::Projection(const GlCamera& camera, float aspect) {
    // View space looks along +z with +y up, as GL's clip space does: no axis flips.
    const float halfHeight = std::tan(glm::radians(camera.fieldOfView) / 2.0f);
    const float n = camera.nearPlane, f = camera.farPlane;
    glm::mat4 p(0.0f);
    p[0][0] = 1.0f / (halfHeight * aspect);
    p[1][1] = 1.0f / halfHeight;
    // Indices are column, then row. The 1 in p[2][3] makes clip w the view depth, and this pair
    // maps near to -1 and far to 1. With n = 1 and f = 3 the terms are 2 and -3: depth 1 gives (2
    // - 3) / 1 = -1, depth 3 gives (6 - 3) / 3 = 1.
    p[2][2] = (f + n) / (f - n);
    p[2][3] = 1.0f;
    p[3][2] = -2.0f * f * n / (f - n);
    return p;
}

GlMeshPass::GlMeshPass(GlDevice& on) : device(on) {}

// Looks the uniforms up once per program, since the two programs need not share locations.
GlMeshPass::Program::Program(GlProgram compiled) : program(std::move(compiled)) {
    viewProjectionAt = program.Uniform("viewProjection");
    toLightAt = program.Uniform("toLight");
    lightColourAt = program.Uniform("lightColour");
    ambientAt = program.Uniform("ambient");
    pictureAt = program.Uniform("picture");
    modelAt = program.Uniform("model");
    normalMatrixAt = program.Uniform("normalMatrix");
    colourAt = program.Uniform("colour");
    texturedAt = program.Uniform("textured");
    litAt = program.Uniform("lit");
}

bool GlMeshPass::Prepare() {
    if (!prepared) {
        // Set before the attempt, so a failed start or compile is not repeated each frame; later
        // calls just find the programs invalid.
        prepared = true;
        if (device.Start()) {
            const std::string version = "#version 300 es\n";
            cutting = Program(GlProgram(device, kVertex, version + "#define CUT 1\n" + kFragment));
            solid = Program(GlProgram(device, kVertex, version + kFragment));
        }
    }
    return cutting.program.Valid() && solid.program.Valid();
}

void GlMeshPass::UseFor(const Program& p, const glm::mat4& viewProjection,
                        const GlLight& light) const {
    p.program.Use();
    glUniformMatrix4fv(p.viewProjectionAt, 1, GL_FALSE, glm::value_ptr(viewProjection));
    // The shader wants a unit vector towards the light, the reverse of the way it shines. The
    // direction may have any length except 0.
    const glm::vec3 toLight = -glm::normalize(light.direction);
    glUniform3fv(p.toLightAt, 1, glm::value_ptr(toLight));
    glUniform3fv(p.lightColourAt, 1, glm::value_ptr(light.colour));
    glUniform3fv(p.ambientAt, 1, glm::value_ptr(light.ambient));
    glUniform1i(p.pictureAt, 0);
}

// False means that the programs or the target cannot be used and nothing was drawn. An empty list,
// or one with only invalid meshes, still returns true.
bool GlMeshPass::Draw(const GlTarget& target, const GlCamera& camera, const GlLight& light,
                      std::span<const GlMeshDraw> draws) {
    if (!Prepare() || !target.Valid()) {
        return false;
    }
    // A camera aspect of 0 or less means the target's own: 1080 x 1920 gives 0.5625.
    const float aspect = camera.aspect > 0 ? camera.aspect
                                           : static_cast<float>(target.Width()) /
                                                 static_cast<float>(target.Height());
    const glm::mat4 view = View(camera);
    // A target that keeps its rows from the top is drawn upside down, which also turns every
    // triangle's winding round.
    const bool upsideDown = target.TopRowFirst();
    glm::mat4 flip(1.0f);
    flip[1][1] = upsideDown ? -1.0f : 1.0f;
    const glm::mat4 viewProjection = flip * Projection(camera, aspect) * view;

    // Opaque surfaces in the given order, then the see-through ones from far to near.
    opaque.clear();
    // Both lists hold pointers into `draws`, so they mean nothing once this call has returned.
    seeThrough.clear();
    // A colour alpha below 1 is enough to be blended. A texture with see-through parts is not:
    // such a draw needs `transparent`, or it goes with the opaque ones.
    for (const GlMeshDraw& draw : draws) {
        if (draw.mesh == nullptr || !draw.mesh->Valid()) {
            continue;
        }
        (draw.transparent || draw.colour.a < 1.0f ? seeThrough : opaque).push_back(&draw);
    }
    // Depth is that of the mesh's origin, not of its nearest point. It grows away from the camera,
    // so depths 5, 2 and 9 are drawn as 9, 5, 2.
    const auto depth = [&](const GlMeshDraw* d) { return (view * d->model[3]).z; };
    // Equal depths keep the given order (the pointers run through one span); std::sort, unlike
    // std::stable_sort, needs no buffer of its own each frame.
    std::sort(seeThrough.begin(), seeThrough.end(), [&](const GlMeshDraw* a, const GlMeshDraw* b) {
        const float da = depth(a), db = depth(b);
        return da > db || (da == db && std::less<>()(a, b));
    });

    target.Bind();
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glActiveTexture(GL_TEXTURE0);
    const Program* current = nullptr;

    const auto drawOne = [&](const GlMeshDraw& d) {
        const bool textured = d.texture != nullptr && d.texture->Valid();
        // A texture that is not opaque needs the cutting program even in the opaque list, where
        // its empty texels would otherwise write colour and depth.
        const bool cuts = d.colour.a < 1.0f || (textured && !d.texture->Opaque());
        const Program& p = cuts ? cutting : solid;
        // Starts out null, so the first mesh always loads the shared uniforms; after that only a
        // change of program does.
        if (current != &p) {
            current = &p;
            UseFor(p, viewProjection, light);
        }
        const glm::mat3 linear(d.model);
        glUniformMatrix4fv(p.modelAt, 1, GL_FALSE, glm::value_ptr(d.model));
        // The inverse transpose keeps normals perpendicular under uneven scale: a model stretched
        // by 2 in x scales the normal's x by 0.5. The shader makes the length 1 again.
        const glm::mat3 normalMatrix = glm::transpose(glm::inverse(linear));
        glUniformMatrix3fv(p.normalMatrixAt, 1, GL_FALSE, glm::value_ptr(normalMatrix));
        glUniform4fv(p.colourAt, 1, glm::value_ptr(d.colour));
        glUniform1i(p.texturedAt, textured ? 1 : 0);
        glBindTexture(GL_TEXTURE_2D, textured ? d.texture->Name() : 0);
        glUniform1i(p.litAt, d.lit && !d.mesh->Lines() ? 1 : 0);
        // The winding set below matters without culling too, since gl_FrontFacing follows it for
        // the lighting. A mirrored model in an upside-down target is turned twice, so it is
        // clockwise again.
        if (d.mesh->TwoSided()) {
            glDisable(GL_CULL_FACE);
        } else {
            glEnable(GL_CULL_FACE);
            glCullFace(GL_BACK);
        }
        // Outward is cross(b - a, c - a) in our meshes; in this left-handed view that winds
        // clockwise on screen, and a mirroring model turns it round.
        glFrontFace((glm::determinant(linear) < 0) != upsideDown ? GL_CCW : GL_CW);
        d.mesh->Draw();
    };

    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    for (const GlMeshDraw* d : opaque) {
        drawOne(*d);
    }
    glEnable(GL_BLEND);
    // Alpha has factors of its own so that it adds up as coverage: 0.5 over an opaque 1 gives 0.5
    // + 0.5 = 1, where the colour's factors would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // See-through meshes are still tested against the opaque depth but write none, so they cannot
    // hide one another.
    glDepthMask(GL_FALSE);
    for (const GlMeshDraw* d : seeThrough) {
        drawOne(*d);
    }
    // Depth writes go back on because glClear() obeys this mask too. Blending is still enabled on
    // return.
    glDepthMask(GL_TRUE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    return true;
}
