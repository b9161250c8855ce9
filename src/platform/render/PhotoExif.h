// What a saved photo says about itself: an EXIF block (written with libexif) with the time it
// was taken, its orientation (always upright: the pixels are stored as shown), its pixel size
// and the app that made it. Nothing else, and never a location.
//
//   PhotoExif facts{.taken = "2026:12:23 14:30:00", .zoneOffset = "-03:00",
//                   .width = 1080, .height = 1920, .software = "KLO handball"};
//   std::vector<std::uint8_t> jpeg = WithExif(EncodeJpeg(photo, 100), facts);
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct PhotoExif {
    std::string taken;       // local time, "yyyy:MM:dd HH:mm:ss"; empty: no time tags
    std::string zoneOffset;  // that time's offset from UTC, "+hh:mm"; empty: left out
    int width = 0;
    int height = 0;
    std::string software;
};

// The APP1 payload ("Exif\0\0" + TIFF data); empty if libexif could not build it.
std::vector<std::uint8_t> BuildPhotoExif(const PhotoExif& facts);

// The JPEG with an APP1 segment holding `exif` after its start (and its JFIF segment, if any).
// The JPEG as it was when it is not one or the block cannot fit a segment.
std::vector<std::uint8_t> WithExif(std::vector<std::uint8_t> jpeg,
                                   std::span<const std::uint8_t> exif);
