/*
 * Holds the picture a camera draws into, remembers which target is active in the current run
 * context, and copies rectangles between pictures. A read takes its pixels from the active target,
 * or from the screen's picture when there is none. The copy clips the rectangle to both pictures
 * first and then works row by row, turning bottom-up rows into the top-first rows in memory.
 */
#include "platform/render/RenderTarget.h"

#include <algorithm>
#include <cstring>

#include "platform/engine/RunContext.h"
#include "platform/render/ScreenCapture.h"

namespace {

// Held weakly: when the last owner drops the active target, Active() gives null and reads go back
// to the screen.
struct ActiveSlot {
    std::weak_ptr<RenderTarget> target;
};

std::weak_ptr<RenderTarget>& ActiveTarget() {
    return RunContext::Current().Slot<ActiveSlot>().target;
}

int Clamped(int side) {
    return std::clamp(side, 1, RenderTarget::kMaxSide);
}

}  // namespace

RenderTarget::RenderTarget(int width, int height, int theDepthBits)
    : colour(Clamped(width), Clamped(height), Rgba{0, 0, 0, 255}),
      depthBits(theDepthBits == 16 || theDepthBits == 24 || theDepthBits == 32 ? theDepthBits : 0) {
}

// A released target stays active if it was. Its picture is then 0 x 0, so ReadPixels copies
// nothing instead of turning to the screen.
void RenderTarget::Release() {
    colour = Texture();
    released = true;
}

RenderTargetPtr RenderTarget::Active() {
    return ActiveTarget().lock();
}

void RenderTarget::SetActive(RenderTargetPtr target) {
    ActiveTarget() = target;
}

long CopyPixels(const Texture& from, Texture& into, PixelRect source, int destX, int destY) {
    // Clip the source rectangle to the source picture, moving the destination along.
    if (source.x < 0) {
        // With x = -3, width 10 and destX 5, this leaves x = 0, width 7 and destX 8.
        destX -= source.x;
        source.width += source.x;
        source.x = 0;
    }
    if (source.y < 0) {
        destY -= source.y;
        source.height += source.y;
        source.y = 0;
    }
    source.width = std::min(source.width, from.Width() - source.x);
    source.height = std::min(source.height, from.Height() - source.y);
    // Then to the destination.
    if (destX < 0) {
        source.x -= destX;
        source.width += destX;
        destX = 0;
    }
    if (destY < 0) {
        source.y -= destY;
        source.height += destY;
        destY = 0;
    }
    source.width = std::min(source.width, into.Width() - destX);
    source.height = std::min(source.height, into.Height() - destY);
    // A rectangle wholly outside either picture has a zero or negative side by now, and must stop
    // here before the width is cast to an unsigned size.
    if (source.width <= 0 || source.height <= 0) {
        return 0;
    }
    const std::size_t rowBytes = static_cast<std::size_t>(source.width) * 4;
    for (int row = 0; row < source.height; ++row) {
        // Row `row` from the bottom of the rectangle, in each picture's top-first rows.
        const int fromRow = from.Height() - 1 - (source.y + row);
        // In a picture 100 high, bottom row 0 is memory row 99.
        const int intoRow = into.Height() - 1 - (destY + row);
        const std::uint8_t* src = from.Pixels().data() +
                                  (static_cast<std::size_t>(fromRow) * from.Width() + source.x) * 4;
        std::uint8_t* dst =
            into.Pixels().data() + (static_cast<std::size_t>(intoRow) * into.Width() + destX) * 4;
        std::memmove(dst, src, rowBytes);  // from and into may be one picture
    }
    return static_cast<long>(source.width) * source.height;
}

long ReadPixels(Texture& into, PixelRect source, int destX, int destY) {
    if (auto target = RenderTarget::Active()) {
        return CopyPixels(target->Colour(), into, source, destX, destY);
    }
    return CopyPixels(ScreenPicture::Current(), into, source, destX, destY);
}
