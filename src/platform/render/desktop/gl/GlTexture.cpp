/*
 * Keeps a picture in a GL texture and works out on the CPU what drawing it can skip. A picture
 * passed to the constructor or Update() goes through Upload() and then an opacity scan; only the
 * constructor goes on to map which cells of a see-through picture show. Update() drops that map,
 * since it would describe the earlier picture. A name of 0 marks an invalid texture, and moves
 * hand the name over so that one object deletes it.
 */
#include "platform/render/desktop/gl/GlTexture.h"

#include <glad/gles2.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/render/desktop/gl/GlDevice.h"

namespace {

// Whether every pixel's alpha is 255: words ANDed together keep a 255 alpha byte only if every
// pixel has one (the same byte of each word, whatever the byte order). A camera frame is read
// whole; the first block with a see-through pixel ends it.
bool EveryPixelOpaque(const std::vector<std::uint8_t>& bytes) {
    // The scan can stop only between blocks: 2500 pixels are read as 1024, 1024 and 452. No pixels
    // at all count as opaque.
    constexpr std::size_t kBlock = 1024;  // pixels
    const std::size_t pixels = bytes.size() / 4;
    for (std::size_t at = 0; at < pixels; at += kBlock) {
        const std::size_t n = std::min(kBlock, pixels - at);
        std::uint32_t all = ~0u;
        for (std::size_t i = 0; i < n; ++i) {
            std::uint32_t word;
            // Copying the bytes reads a word without assuming that the byte buffer is aligned for
            // one.
            std::memcpy(&word, bytes.data() + (at + i) * 4, 4);
            all &= word;
        }
        std::uint8_t rgba[4];
        std::memcpy(rgba, &all, 4);
        // One pixel with alpha 254 among 255s leaves 254 here, since AND can only clear bits.
        if (rgba[3] != 255) {
            return false;
        }
    }
    return true;
}

}  // namespace

// An empty picture or a device that does not start leaves the name 0, and Update() then refuses
// every frame: it does not create the texture later.
GlTexture::GlTexture(GlDevice& device, const Texture& picture, Mipmaps mipmaps)
    : mipmapped(mipmaps == Mipmaps::Yes) {
    if (picture.Empty() || !device.Start()) {
        return;
    }
    glGenTextures(1, &name);
    Upload(picture);
    opaque = EveryPixelOpaque(picture.Pixels());
    if (!opaque) {
        MapCells(picture);
    }
}

void GlTexture::MapCells(const Texture& picture) {
    // Small pictures cost little to draw whole.
    constexpr int kSmallest = 8 * kCell;
    // Either side under 8 * 16 = 128 pixels leaves the map empty, so ShowsCells() stays false.
    if (picture.Width() < kSmallest || picture.Height() < kSmallest) {
        return;
    }
    // Rounds up so that a partial last cell counts: a width of 130 gives (130 + 15) / 16 = 9
    // columns, the last 2 pixels wide.
    cellColumns = (picture.Width() + kCell - 1) / kCell;
    cellRows = (picture.Height() + kCell - 1) / kCell;
    const auto columns = static_cast<std::size_t>(cellColumns);
    std::vector<std::uint8_t> own(columns * static_cast<std::size_t>(cellRows), 0);
    const auto& bytes = picture.Pixels();
    const auto w = static_cast<std::size_t>(picture.Width());
    for (int y = 0; y < picture.Height(); ++y) {
        const std::uint8_t* row = bytes.data() + static_cast<std::size_t>(y) * w * 4;
        std::uint8_t* cellRow = own.data() + static_cast<std::size_t>(y / kCell) * columns;
        for (std::size_t x = 0; x < w; ++x) {
            // ORs the alphas of a cell's pixels, so its byte stays 0 only if all of them are fully
            // transparent.
            cellRow[x / kCell] |= row[x * 4 + 3];
        }
    }
    // Spreads each marked cell to its eight neighbours, into a second array so that newly marked
    // cells do not spread further. If only row 2, column 3 has visible pixels, rows 1 to 3 of
    // columns 2 to 4 show. Neighbours beyond the edge are skipped.
    cells.assign(own.size(), 0);
    for (int r = 0; r < cellRows; ++r) {
        for (int c = 0; c < cellColumns; ++c) {
            bool shows = false;
            for (int dr = -1; dr <= 1 && !shows; ++dr) {
                for (int dc = -1; dc <= 1 && !shows; ++dc) {
                    const int rr = r + dr, cc = c + dc;
                    shows = rr >= 0 && rr < cellRows && cc >= 0 && cc < cellColumns &&
                            own[static_cast<std::size_t>(rr) * columns +
                                static_cast<std::size_t>(cc)] != 0;
                }
            }
            cells[static_cast<std::size_t>(r) * columns + static_cast<std::size_t>(c)] =
                shows ? 1 : 0;
        }
    }
}

GlTexture::GlTexture(GlDevice& on, int w, int h) : width(w), height(h) {
    if (width <= 0 || height <= 0 || !on.Start()) {
        return;
    }
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    // Allocates without data: the contents are undefined until something is drawn or cleared.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // Only level 0 exists, and GL's default minifying filter expects mipmaps, so without this the
    // texture would be incomplete when sampled.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

GlTexture::~GlTexture() {
    if (name != 0 && !GlNamesLost::Now()) {
        glDeleteTextures(1, &name);
    }
}

GlTexture::GlTexture(GlTexture&& other) noexcept
    : name(std::exchange(other.name, 0)),
      width(other.width),
      height(other.height),
      mipmapped(other.mipmapped),
      uploads(other.uploads),
      lastFrame(other.lastFrame),
      anyFrame(other.anyFrame),
      opaque(other.opaque),
      cells(std::move(other.cells)),
      cellColumns(other.cellColumns),
      cellRows(other.cellRows) {}

GlTexture& GlTexture::operator=(GlTexture&& other) noexcept {
    if (this != &other) {
        // The old texture has to go before its name is replaced, unless the names are lost. The
        // self-assignment test keeps the object from deleting the texture it is about to keep.
        if (name != 0 && !GlNamesLost::Now()) {
            glDeleteTextures(1, &name);
        }
        name = std::exchange(other.name, 0);
        width = other.width;
        height = other.height;
        mipmapped = other.mipmapped;
        uploads = other.uploads;
        lastFrame = other.lastFrame;
        anyFrame = other.anyFrame;
        opaque = other.opaque;
        cells = std::move(other.cells);
        cellColumns = other.cellColumns;
        cellRows = other.cellRows;
    }
    return *this;
}

bool GlTexture::Update(const Texture& picture, std::uint64_t frame) {
    // The constructor records no frame number, so the first Update() uploads whatever its number,
    // 0 included. After that only a repeat of the last number is skipped; a lower one uploads too.
    if (name == 0 || picture.Empty() || (anyFrame && frame == lastFrame)) {
        return false;
    }
    Upload(picture);
    opaque = EveryPixelOpaque(picture.Pixels());
    cells.clear();
    lastFrame = frame;
    anyFrame = true;
    return true;
}

void GlTexture::Upload(const Texture& picture) {
    glBindTexture(GL_TEXTURE_2D, name);
    // Rows are width * 4 bytes: any row length is 4-aligned.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // The first upload must take the other branch, as a new name has no storage to write into. The
    // filters and wrapping belong to the texture object, so in-place uploads need not set them
    // again.
    if (uploads > 0 && picture.Width() == width && picture.Height() == height) {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE,
                        picture.Pixels().data());
    } else {
        width = picture.Width();
        height = picture.Height();
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     picture.Pixels().data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                        mipmapped ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        // Stops linear filtering at the border from mixing in pixels of the opposite edge.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    // Both branches write level 0 only, so the smaller levels have to be rebuilt after each upload
    // or they would show the previous picture.
    if (mipmapped) {
        glGenerateMipmap(GL_TEXTURE_2D);
    }
    ++uploads;
}
