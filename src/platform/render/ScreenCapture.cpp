#include "platform/render/ScreenCapture.h"

#include "platform/engine/Engine.h"
#include "platform/engine/RunContext.h"

namespace {

struct Picture {
    Texture texture{1080, 1920, Rgba{0, 0, 0, 255}};
};

}  // namespace

Texture& ScreenPicture::Current() {
    Texture& picture = RunContext::Current().Slot<Picture>().texture;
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
