// The screen's current picture, and capturing it as a texture.
//
//   TexturePtr shot = CaptureScreenshotAsTexture();     // screen width x height, RGBA
//
// The renderer writes each frame it draws into ScreenPicture; where nothing draws (headless runs
// and tests) it is a plain buffer of the screen's size, black until something writes into it.
// The size follows the current engine's screen. Main thread only.
#pragma once

#include "platform/render/Texture.h"

class ScreenPicture {
public:
    // The picture, resized (and cleared to opaque black) when the screen's size changed.
    static Texture& Current();
};

// A new texture holding a copy of the screen's current picture.
TexturePtr CaptureScreenshotAsTexture();
