// Render targets: pictures a camera draws into instead of the screen, and reading pixels back.
//
//   auto target = std::make_shared<RenderTarget>(1080, 1920, 24);
//   RenderTargetPtr previous = RenderTarget::Active();
//   RenderTarget::SetActive(target);          // drawing and ReadPixels now use it
//   Texture copy(target->Width(), target->Height());
//   ReadPixels(copy, {0, 0, target->Width(), target->Height()}, 0, 0);
//   RenderTarget::SetActive(previous);        // null: the screen
//
// Pixel rectangles here have their origin at the bottom-left corner, as the screen's pixels
// do; textures keep their rows top first, and ReadPixels converts between the two.
// Main thread only.
#pragma once

#include <memory>

#include "platform/render/Texture.h"

class RenderTarget;
using RenderTargetPtr = std::shared_ptr<RenderTarget>;

class RenderTarget {
public:
    // Sizes are clamped to 1..kMaxSide; depthBits is 0, 16, 24 or 32.
    RenderTarget(int width, int height, int depthBits = 24);

    static constexpr int kMaxSide = 8192;

    int Width() const { return colour.Width(); }
    int Height() const { return colour.Height(); }
    int DepthBits() const { return depthBits; }
    // What has been drawn into the target.
    Texture& Colour() { return colour; }
    const Texture& Colour() const { return colour; }

    // Frees the pixels; a released target reads as empty and draws nothing.
    void Release();
    bool Released() const { return released; }

    // The target that drawing and ReadPixels use; null means the screen.
    static RenderTargetPtr Active();
    static void SetActive(RenderTargetPtr target);

private:
    Texture colour;
    int depthBits;
    bool released = false;
};

struct PixelRect {
    int x = 0;  // from the left
    int y = 0;  // from the bottom
    int width = 0;
    int height = 0;
};

// Copies `source` of the active render target (or of the screen) into `into`, with the
// source's bottom-left corner landing at (destX, destY) counted from `into`'s bottom-left.
// Parts outside either picture are left out. Returns how many pixels were copied.
long ReadPixels(Texture& into, PixelRect source, int destX, int destY);
// The same from a given picture (rows top first).
long CopyPixels(const Texture& from, Texture& into, PixelRect source, int destX, int destY);
