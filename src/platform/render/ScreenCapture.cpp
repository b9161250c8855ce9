/*
 * Holds one picture in a slot of the current run context. Asking for it first fits it to the
 * running engine's screen, then has the registered source redraw it if it is stale. Screenshots
 * are copies made after those two steps.
 */
#include "platform/render/ScreenCapture.h"

#include <utility>

#include "platform/engine/Engine.h"
#include "platform/engine/RunContext.h"

namespace {

struct Picture {
    Texture texture{1080, 1920, Rgba{0, 0, 0, 255}};
    const void* owner = nullptr;
    std::function<void(Texture&)> source;
    bool stale = false;
};

Picture& TheSlot() {
    return RunContext::Current().Slot<Picture>();
}

}  // namespace

Texture& ScreenPicture::Current() {
    Picture& slot = TheSlot();
    Texture& picture = slot.texture;
    if (const Engine* engine = RunContext::Current().RunningEngine()) {
        if (picture.Width() != engine->ScreenWidth() ||
            picture.Height() != engine->ScreenHeight()) {
            picture.Resize(engine->ScreenWidth(), engine->ScreenHeight(), Rgba{0, 0, 0, 255});
            // The resize blanked the pixels, so a source has to draw again.
            slot.stale = slot.source != nullptr;
        }
    }
    if (slot.stale && slot.source) {
        // Lowered before the source runs, so that a source which itself asks for the current
        // picture gets the buffer back instead of being called again without end.
        slot.stale = false;
        slot.source(picture);
    }
    return picture;
}

void ScreenPicture::SetSource(const void* owner, std::function<void(Texture&)> source) {
    Picture& slot = TheSlot();
    slot.owner = owner;
    slot.source = std::move(source);
}

void ScreenPicture::ClearSource(const void* owner) {
    Picture& slot = TheSlot();
    if (slot.owner == owner) {
        slot.owner = nullptr;
        slot.source = nullptr;
        slot.stale = false;
    }
}

void ScreenPicture::MarkStale() {
    TheSlot().stale = true;
}

TexturePtr CaptureScreenshotAsTexture() {
    return std::make_shared<Texture>(ScreenPicture::Current());
}
