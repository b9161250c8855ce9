// The desktop's renderer. SDL2's software renderer on a surface does the drawing, so it works
// without a display; a window shows the same picture.
//
//   DesktopRenderer renderer;                             // engine.Provide<Renderer>(&renderer)
//   renderer.DrawScreen(engine);                          // into ScreenPicture::Current()
//   renderer.RenderCamera(engine, camera, target->Colour());   // on demand, e.g. for a photo
#pragma once

#include <glm/glm.hpp>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "platform/engine/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture.h"
#include "platform/render/desktop/TextDraw.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

class DesktopRenderer final : public Renderer {
public:
    DesktopRenderer();
    ~DesktopRenderer() override;
    DesktopRenderer(const DesktopRenderer&) = delete;
    DesktopRenderer& operator=(const DesktopRenderer&) = delete;

    bool Ready() const override { return ready; }
    // False when there was nothing to draw with (no fonts, no SDL).
    bool DrawScreen(const Engine& engine) override;
    bool RenderCamera(const Engine& engine, const Camera* camera, Texture& into,
                      bool withCanvas = true) override;

private:
    struct Target;
    void DrawWorld(const Engine& engine, const Camera& camera, Target& target);
    void DrawCanvas(const Engine& engine, Target& target);
    void DrawObject(const SceneObject& object, Target& target);
    // `place` maps the element's own units (origin its bottom-left corner) to the target's
    // pixels (origin top left); `area` is the part of the element the picture covers.
    void DrawImage(Target& target, const Texture* texture, const glm::mat3& place,
                   const glm::vec4& area, const float colour[4], float fill);

    bool ready = false;
    std::unique_ptr<TextDraw> text;
};
