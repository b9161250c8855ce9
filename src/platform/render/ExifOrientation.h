// The orientation a camera writes into a photo's EXIF block, read with libexif, and the turn or
// mirror that shows the photo upright.
//
//   PictureOrientation o = ReadExifOrientation(app1Payload);   // "Exif\0\0" + TIFF data
//   Texture upright = Oriented(decoded, o);
#pragma once

#include <cstdint>
#include <span>

#include "platform/render/Texture.h"

// The eight EXIF orientations: how the stored rows must be turned to stand upright.
enum class PictureOrientation : std::uint8_t {
    Upright = 1,
    Mirrored = 2,             // mirrored left to right
    Turned180 = 3,            // turned 180 degrees
    MirroredTopToBottom = 4,  // mirrored top to bottom
    Transposed = 5,           // mirrored along the main diagonal
    Turned90 = 6,             // shown turned 90 degrees clockwise
    Transversed = 7,          // mirrored along the other diagonal
    Turned270 = 8,            // shown turned 90 degrees counter-clockwise
};

// The orientation tag of an EXIF block (with or without its "Exif\0\0" header); Upright when
// the block is damaged, lacks the tag, or holds a value outside 1 to 8.
PictureOrientation ReadExifOrientation(std::span<const std::uint8_t> exif);

// True for the orientations that swap width and height.
bool SwapsSides(PictureOrientation orientation);

// The picture as it is meant to be seen.
Texture Oriented(const Texture& stored, PictureOrientation orientation);
