// Draws the loaded scenes into a picture: the 3D surfaces a camera sees, then the user-interface
// canvas on top. The run provides one (engine.Provide<Renderer>); the desktop's is
// desktop/DesktopRenderer.h.
//
//   renderer->DrawScreen(engine);                          // into ScreenPicture::Current()
//   renderer->RenderCamera(engine, camera, target->Colour());   // on demand, e.g. for a photo
#pragma once

class Camera;
class Engine;
class Texture;

class Renderer {
public:
    virtual ~Renderer() = default;

    // Whether it can draw at all.
    virtual bool Ready() const = 0;
    // The main camera's view and the canvas, into the screen's picture. Returns false when
    // nothing could be drawn.
    virtual bool DrawScreen(const Engine& engine) = 0;
    // The view of `camera` (3D content, then the canvas) into `into`, sized as it is.
    virtual bool RenderCamera(const Engine& engine, const Camera* camera, Texture& into,
                              bool withCanvas = true) = 0;
};
