// What a device's camera sees behind the scene's 3D content: a phone shows its camera picture
// there. The renderer draws these pieces first and then the content over them, whatever their
// depths, as a phone's picture is always behind. A run provides one through the engine.
//
//   engine.Provide<Backdrop>(&room);
//   for (const BackdropPiece& piece : room.Behind(camera)) { ... }
#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>
#include <span>

#include "platform/render/Material.h"
#include "platform/render/Texture.h"

class Camera;

struct BackdropPiece {
    RenderedSurface::Shape shape = RenderedSurface::Shape::Box;
    glm::mat4 model{1.0f};  // in world space
    glm::vec4 colour{1.0f};
    const Texture* texture = nullptr;
    bool lit = true;
};

class Backdrop {
public:
    virtual ~Backdrop() = default;
    // The pieces behind what `camera` sees; none when the camera is not a device's.
    virtual std::span<const BackdropPiece> Behind(const Camera& camera) = 0;
};
