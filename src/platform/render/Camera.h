// A scene camera: looks along its object's forward direction with a vertical field of view.
// The main camera is the first active camera marked `main`.
#pragma once

#include <glm/glm.hpp>
#include <optional>

#include "platform/engine/Engine.h"
#include "platform/render/RenderTarget.h"

class Camera final : public Component {
public:
    bool main = true;
    float fieldOfView = 60.0f;  // vertical, degrees
    float nearPlane = 0.3f;
    float farPlane = 1000.0f;
    // Width / height; 0 takes the screen's.
    float aspect = 0.0f;
    // The render target assigned to the camera, null for the screen. Renderer::RenderCamera draws
    // into the picture it is handed; the owner of an on-demand render assigns and clears this.
    RenderTargetPtr targetTexture;

    float Aspect() const;
    // The world point at `distance` in front of the camera under a screen pixel (origin bottom
    // left).
    glm::vec3 ScreenPointToWorld(const glm::vec2& screen, float distance) const;
    // The ray from the camera through a screen pixel: origin and unit direction.
    void ScreenPointToRay(const glm::vec2& screen, glm::vec3& origin, glm::vec3& direction) const;

    // The screen pixel (origin bottom left) a world point shows at; none behind the camera.
    std::optional<glm::vec2> WorldToScreenPoint(const glm::vec3& world) const;

    static Camera* Main(const Engine& engine);
};
