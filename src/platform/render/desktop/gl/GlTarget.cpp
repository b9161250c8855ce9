/*
 * Creates framebuffers to draw into and read back, or stands for the window's or a host's
 * framebuffer without owning it. The factories return an invalid target rather than fail, and
 * Clear(), ClearDepth() and Read() check for that while Bind() and Limit() leave it to the caller.
 * Framebuffer 0 or a borrowed one has its rows from the bottom, and Limit() and Read() turn on
 * that one test, TopRowFirst(). The scissor is shared GL state that clears of a part and Limit()
 * both switch.
 */
#include "platform/render/desktop/gl/GlTarget.h"

#include <glad/gles2.h>

#include <algorithm>
#include <utility>

#include "platform/engine/Log.h"
#include "platform/render/desktop/gl/GlDevice.h"

// The device must start before the first GL call. On an early return all names stay 0, so the
// destructor has nothing to delete. The new framebuffer is left bound.
GlTarget::GlTarget(GlDevice& on, int w, int h) : width(w), height(h), device(&on) {
    if (width <= 0 || height <= 0 || !on.Start()) {
        return;
    }
    colour = GlTexture(on, width, height);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour.Name(), 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    // An incomplete framebuffer keeps its names, which the destructor frees as usual; only the
    // flag stops it from being cleared or read.
    valid = status == GL_FRAMEBUFFER_COMPLETE;
    if (!valid) {
        Log::Error("GL: a " + std::to_string(width) + " x " + std::to_string(height) +
                   " render target is incomplete (status " + std::to_string(status) + ")");
    }
}

// The size is taken once, here: after a resize the caller needs a new Window() target. A window
// with a zero side gives an invalid target.
GlTarget GlTarget::Window(GlDevice& device) {
    GlTarget target;
    target.device = &device;
    if (device.Start()) {
        device.DrawableSize(target.width, target.height);
        target.valid = target.width > 0 && target.height > 0;
    }
    return target;
}

GlTarget GlTarget::Part(int left, int bottom, int partWidth, int partHeight) const {
    GlTarget target;
    target.device = device;
    // Only a target on framebuffer 0 can be divided, and the part must lie wholly within it;
    // nothing is clipped to fit.
    if (!valid || framebuffer != 0 || left < 0 || bottom < 0 || partWidth <= 0 || partHeight <= 0 ||
        left + partWidth > width || bottom + partHeight > height) {
        return target;
    }
    // Offsets add up, so a part can be divided again: Part(100, 50, ...) of a part at (10, 20)
    // starts at (110, 70) in the window.
    target.partLeft = partLeft + left;
    target.partBottom = partBottom + bottom;
    target.width = partWidth;
    target.height = partHeight;
    target.part = true;
    target.valid = true;
    return target;
}

GlTarget GlTarget::Host(GlDevice& device, unsigned framebuffer, int left, int bottom, int partWidth,
                        int partHeight) {
    GlTarget target;
    target.device = &device;
    if (left < 0 || bottom < 0 || partWidth <= 0 || partHeight <= 0 || !device.Start()) {
        return target;
    }
    target.framebuffer = framebuffer;
    // Keeps Free() from deleting the host's framebuffer, and makes TopRowFirst() false even when
    // its name is not 0.
    target.borrowed = true;
    target.partLeft = left;
    target.partBottom = bottom;
    target.width = partWidth;
    target.height = partHeight;
    // Without this a clear would reach the host's pixels outside the rectangle.
    target.part = true;
    target.valid = true;
    return target;
}

GlTarget::~GlTarget() {
    Free();
}

void GlTarget::Free() {
    // Names that are the host's, or that are lost, are only forgotten, not passed to GL.
    if (borrowed || GlNamesLost::Now()) {
        framebuffer = depth = 0;
        return;
    }
    if (framebuffer != 0) {
        glDeleteFramebuffers(1, &framebuffer);
        framebuffer = 0;
    }
    if (depth != 0) {
        glDeleteRenderbuffers(1, &depth);
        depth = 0;
    }
}

// The source gives up its names and its valid flag, so its destructor deletes nothing and it can
// no longer be cleared or read.
GlTarget::GlTarget(GlTarget&& other) noexcept
    : framebuffer(std::exchange(other.framebuffer, 0)),
      depth(std::exchange(other.depth, 0)),
      partLeft(other.partLeft),
      partBottom(other.partBottom),
      part(other.part),
      borrowed(std::exchange(other.borrowed, false)),
      colour(std::move(other.colour)),
      width(other.width),
      height(other.height),
      valid(std::exchange(other.valid, false)),
      device(other.device) {}

GlTarget& GlTarget::operator=(GlTarget&& other) noexcept {
    if (this != &other) {
        // Must run before the fields are overwritten: it needs this target's own names and its own
        // borrowed flag to decide what to delete.
        Free();
        framebuffer = std::exchange(other.framebuffer, 0);
        depth = std::exchange(other.depth, 0);
        partLeft = other.partLeft;
        partBottom = other.partBottom;
        part = other.part;
        borrowed = std::exchange(other.borrowed, false);
        colour = std::move(other.colour);
        width = other.width;
        height = other.height;
        valid = std::exchange(other.valid, false);
        device = other.device;
    }
    return *this;
}

void GlTarget::Bind() const {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(partLeft, partBottom, width, height);
}

void GlTarget::Clear(const glm::vec4& clearColour) const {
    if (!valid) {
        return;
    }
    Bind();
    // glClear obeys the depth mask, so a pass that turned depth writes off would otherwise leave
    // the old depth in place. The mask stays on afterwards.
    glDepthMask(GL_TRUE);
    glClearColor(clearColour.r, clearColour.g, clearColour.b, clearColour.a);
    glClearDepthf(1.0f);
    ClearBuffers(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void GlTarget::ClearBuffers(unsigned buffers) const {
    // A clear ignores the viewport: a window part limits it with the scissor.
    if (part) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(partLeft, partBottom, width, height);
    }
    glClear(buffers);
    // The scissor is left off, so a Limit() set on a part before a clear has to be set again.
    if (part) {
        glDisable(GL_SCISSOR_TEST);
    }
}

// The rectangle is not clipped to the target. With a height of 100, top 10 and h 20, a window's
// scissor starts at 100 - 30 = 70 rows from the bottom, while an own framebuffer uses 10 as it is.
void GlTarget::Limit(int left, int top, int w, int h) const {
    // The scissor is in the framebuffer's rows from the bottom; a target that keeps its rows
    // from the top is drawn upside down, so its row `top` is GL's.
    const int bottom = TopRowFirst() ? top : height - (top + h);
    glEnable(GL_SCISSOR_TEST);
    glScissor(partLeft + left, partBottom + bottom, w, h);
}

void GlTarget::EndLimit() const {
    glDisable(GL_SCISSOR_TEST);
}

void GlTarget::ClearDepth() const {
    if (!valid) {
        return;
    }
    Bind();
    glDepthMask(GL_TRUE);
    glClearDepthf(1.0f);
    ClearBuffers(GL_DEPTH_BUFFER_BIT);
}

Texture GlTarget::Read() const {
    Texture picture;
    Read(picture);
    return picture;
}

void GlTarget::Read(Texture& picture) const {
    if (!valid) {
        picture = Texture();
        return;
    }
    // A picture of the right size keeps its storage, so reading again and again into the same one
    // needs no new allocation here.
    if (picture.Width() != width || picture.Height() != height) {
        picture = Texture(width, height);
    }
    Bind();
    // Rows are width * 4 bytes, so this alignment adds no padding and the pixels fit the Texture
    // exactly.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(partLeft, partBottom, width, height, GL_RGBA, GL_UNSIGNED_BYTE,
                 picture.Pixels().data());
    if (TopRowFirst()) {
        return;
    }
    // The window's rows run from the bottom; a Texture's from the top.
    auto& bytes = picture.Pixels();
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    // Swaps rows from both ends towards the middle: with 5 rows, 0 with 4 and 1 with 3, and row 2
    // stays.
    for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
        std::swap_ranges(bytes.begin() + static_cast<std::ptrdiff_t>(row * top),
                         bytes.begin() + static_cast<std::ptrdiff_t>(row * (top + 1)),
                         bytes.begin() + static_cast<std::ptrdiff_t>(row * bottom));
    }
}
