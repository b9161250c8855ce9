#include "platform/render/ScreenCapture.h"

#include "platform/engine/Engine.h"

Texture& ScreenPicture::Current() {
    static Texture picture(1080, 1920, Rgba{0, 0, 0, 255});
    if (const Engine* engine = Engine::Current()) {
        if (picture.Width() != engine->ScreenWidth() ||
            picture.Height() != engine->ScreenHeight()) {
            picture.Resize(engine->ScreenWidth(), engine->ScreenHeight(), Rgba{0, 0, 0, 255});
        }
    }
    return picture;
}

TexturePtr CaptureScreenshotAsTexture() {
    return std::make_shared<Texture>(ScreenPicture::Current());
}
