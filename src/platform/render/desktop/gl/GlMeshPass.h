// The 3D pass: meshes as a perspective camera sees them, with a depth buffer, one directional
// light (diffuse and ambient), and transparent surfaces blended far to near after the opaque
// ones. The camera is the scene camera's: it sits at `position` turned by `rotation`, its local
// +x is screen right, +y up, +z forward, and it maps a view-space point (x, y, z) to
// x / (z * tan(fov / 2) * aspect), y / (z * tan(fov / 2)) in [-1, 1].
//
//   GlMeshPass meshes(device);
//   GlMeshDraw ball{.mesh = &sphere, .model = glm::translate(glm::mat4(1), {0, 0, 5})};
//   meshes.Draw(target, camera, light, {&ball, 1});
#pragma once

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <span>
#include <vector>

#include "platform/render/desktop/gl/GlProgram.h"

class GlDevice;
class GlMesh;
class GlTarget;
class GlTexture;

struct GlCamera {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    float fieldOfView = 60.0f;  // vertical, degrees
    float nearPlane = 0.3f;
    float farPlane = 1000.0f;
    float aspect = 0.0f;  // width / height; 0 takes the target's
};

struct GlLight {
    glm::vec3 direction{0.0f, -1.0f, 1.0f};  // the way the light travels
    glm::vec3 colour{1.0f};
    glm::vec3 ambient{0.25f};
};

struct GlMeshDraw {
    const GlMesh* mesh = nullptr;
    glm::mat4 model{1.0f};
    glm::vec4 colour{1.0f};              // multiplies the picture; alpha below 1 blends
    const GlTexture* texture = nullptr;  // pixels of alpha 0 are never drawn
    bool lit = true;
    bool transparent = false;  // blends even at colour alpha 1 (a see-through picture)
};

class GlMeshPass {
public:
    explicit GlMeshPass(GlDevice& device);
    ~GlMeshPass() = default;
    GlMeshPass(const GlMeshPass&) = delete;
    GlMeshPass& operator=(const GlMeshPass&) = delete;

    // Draws into the target over what is there, depth tested against its depth buffer.
    bool Draw(const GlTarget& target, const GlCamera& camera, const GlLight& light,
              std::span<const GlMeshDraw> draws);

    static glm::mat4 View(const GlCamera& camera);
    static glm::mat4 Projection(const GlCamera& camera, float aspect);

private:
    // A compiled program and its uniforms' locations, looked up once rather than by name every
    // draw.
    struct Program {
        GlProgram program;
        int viewProjectionAt = -1, toLightAt = -1, lightColourAt = -1, ambientAt = -1,
            pictureAt = -1, modelAt = -1, normalMatrixAt = -1, colourAt = -1, texturedAt = -1,
            litAt = -1;
        Program() = default;
        explicit Program(GlProgram compiled);
    };

    bool Prepare();
    // Sets the uniforms that every draw of this pass shares.
    void UseFor(const Program& p, const glm::mat4& viewProjection, const GlLight& light) const;

    GlDevice& device;
    // `cutting` leaves out pixels of alpha 0; `solid`, for surfaces without any (opaque colour,
    // opaque or no picture), draws the same pixels without that test, which lets llvmpipe write
    // depth before it shades.
    Program cutting, solid;
    bool prepared = false;
    // Kept between draws so that a frame allocates nothing once they have grown.
    std::vector<const GlMeshDraw*> opaque, seeThrough;
};
