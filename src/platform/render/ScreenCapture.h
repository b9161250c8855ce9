// The screen's current picture, and capturing it as a texture.
//
//   TexturePtr shot = CaptureScreenshotAsTexture();     // screen width x height, RGBA
//
// The renderer writes each frame it draws into ScreenPicture; where nothing draws (headless runs
// and tests) it is a plain buffer of the screen's size, black until something writes into it.
// A renderer that draws straight into a window instead names a source and marks the picture
// stale each frame: the picture is then drawn only when someone asks for it. The size follows
// the current engine's screen. Main thread only.
//
//   ScreenPicture::SetSource(this, [this](Texture& into) { /* draw the screen into it */ });
//   ScreenPicture::MarkStale();      // a frame was shown without the picture
//   ScreenPicture::ClearSource(this);
#pragma once

#include <functional>

#include "platform/render/Texture.h"

class ScreenPicture {
public:
    // The picture, resized (and cleared to opaque black) when the screen's size changed, and
    // drawn by the source first when it is stale.
    static Texture& Current();

    static void SetSource(const void* owner, std::function<void(Texture&)> source);
    // Only the owner's own source goes.
    static void ClearSource(const void* owner);
    static void MarkStale();
};

// A new texture holding a copy of the screen's current picture.
TexturePtr CaptureScreenshotAsTexture();
