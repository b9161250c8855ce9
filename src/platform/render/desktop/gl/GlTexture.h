// A picture on the GPU: uploaded from a Texture (RGBA8, rows from the top) in one call, sampled
// with linear filtering and, when asked for, mipmaps. Texture coordinate (0, 0) is the
// picture's top-left pixel. A camera feed re-uploads into the same storage once per new frame.
//
//   GlTexture feed(device, firstFrame, GlTexture::Mipmaps::No);
//   feed.Update(frame, frameNumber);   // uploads only when frameNumber is new
#pragma once

#include <cstdint>
#include <vector>

#include "platform/render/Texture.h"

class GlDevice;

class GlTexture {
public:
    enum class Mipmaps { Yes, No };

    GlTexture() = default;
    GlTexture(GlDevice& device, const Texture& picture, Mipmaps mipmaps = Mipmaps::Yes);
    ~GlTexture();
    GlTexture(GlTexture&& other) noexcept;
    GlTexture& operator=(GlTexture&& other) noexcept;

    // Uploads `picture` unless `frame` is the frame uploaded last: in place (glTexSubImage2D)
    // when the size is unchanged, into new storage otherwise. True when it uploaded.
    bool Update(const Texture& picture, std::uint64_t frame);
    std::uint64_t Uploads() const { return uploads; }

    bool Valid() const { return name != 0; }
    // Every pixel of the picture uploaded last fully opaque (a camera frame is): such a picture
    // is copied without blending and hides what lies under it.
    bool Opaque() const { return opaque; }
    // Where a picture uploaded once shows anything, in cells of kCell x kCell pixels: a cell
    // shows when a pixel in it or in a cell beside it (diagonally too) is not fully
    // transparent, so that filtering around a cell that does not show reads only transparent
    // pixels. Known for large pictures with see-through parts (an overlay's frame), never for
    // a feed: without it, ShowsCells() is false.
    static constexpr int kCell = 16;
    bool ShowsCells() const { return !cells.empty(); }
    int CellColumns() const { return cellColumns; }
    int CellRows() const { return cellRows; }
    bool CellShows(int column, int row) const {
        return cells[static_cast<std::size_t>(row) * static_cast<std::size_t>(cellColumns) +
                     static_cast<std::size_t>(column)] != 0;
    }
    int Width() const { return width; }
    int Height() const { return height; }
    unsigned Name() const { return name; }

private:
    friend class GlTarget;
    // Empty colour storage for a render target.
    GlTexture(GlDevice& device, int width, int height);
    void Upload(const Texture& picture);
    void MapCells(const Texture& picture);

    unsigned name = 0;
    int width = 0;
    int height = 0;
    bool mipmapped = false;
    std::uint64_t uploads = 0;
    std::uint64_t lastFrame = 0;
    bool anyFrame = false;
    bool opaque = false;
    std::vector<std::uint8_t> cells;
    int cellColumns = 0;
    int cellRows = 0;
};
