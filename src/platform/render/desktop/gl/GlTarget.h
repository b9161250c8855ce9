// A render target: a framebuffer with an RGBA8 colour picture and a 24-bit depth buffer, or the
// window's own buffer. A framebuffer keeps its rows from the top, as a Texture does (the passes
// draw into it upside down in GL's terms): Read() is one glReadPixels straight into a Texture,
// and sampled as a texture (Colour()) its top-left pixel is at (0, 0) like any uploaded picture.
// The window's rows run from the bottom, as the display shows them; its Read() turns them over.
//
//   GlTarget target(device, 512, 512);
//   target.Clear({0, 0, 0, 1});
//   ... draw ...
//   Texture picture = target.Read();
#pragma once

#include <glm/vec4.hpp>

#include "platform/render/Texture.h"
#include "platform/render/desktop/gl/GlTexture.h"

class GlDevice;

class GlTarget {
public:
    GlTarget() = default;
    GlTarget(GlDevice& device, int width, int height);
    ~GlTarget();
    GlTarget(GlTarget&& other) noexcept;
    GlTarget& operator=(GlTarget&& other) noexcept;

    // The window's buffer at its current drawable size (the device must have a window).
    static GlTarget Window(GlDevice& device);
    // The part of a window's buffer `width` x `height` pixels from (left, bottom) (GL's window
    // coordinates): drawing, clearing and reading stay inside it. An invalid target otherwise.
    GlTarget Part(int left, int bottom, int width, int height) const;
    // The part of a framebuffer of the host's (0: its context's default one) `width` x
    // `height` pixels from (left, bottom): its rows run from the bottom, as a window's do, and
    // the framebuffer stays the host's.
    static GlTarget Host(GlDevice& device, unsigned framebuffer, int left, int bottom, int width,
                         int height);

    bool Valid() const { return valid; }
    int Width() const { return width; }
    int Height() const { return height; }
    const GlTexture& Colour() const { return colour; }

    // Makes this the drawing destination with a viewport over all of it.
    void Bind() const;
    // Row 0 of the stored picture is the top row (a framebuffer), not the bottom (the window).
    bool TopRowFirst() const { return framebuffer != 0 && !borrowed; }
    // Limits drawing to the target's pixels from (left, top), rows down, `w` x `h` of them,
    // until EndLimit().
    void Limit(int left, int top, int w, int h) const;
    void EndLimit() const;
    // Clears colour (straight alpha) and depth.
    void Clear(const glm::vec4& colour) const;
    // Clears depth only: what is drawn next lies over everything drawn so far.
    void ClearDepth() const;
    Texture Read() const;
    // Into `picture`, resized to the target's size when it differs.
    void Read(Texture& picture) const;

private:
    void Free();
    void ClearBuffers(unsigned buffers) const;

    unsigned framebuffer = 0;
    unsigned depth = 0;
    int partLeft = 0;  // a window part's place in the window
    int partBottom = 0;
    bool part = false;
    bool borrowed = false;  // the host's framebuffer
    GlTexture colour;
    int width = 0;
    int height = 0;
    bool valid = false;
    GlDevice* device = nullptr;
};
