// The EXIF orientation reader on any bytes (a photo's APP1 block as a server sends it): never a
// crash, always one of the eight orientations, and the turn it asks for keeps every pixel.
#include "FuzzSupport.h"
#include "platform/render/ExifOrientation.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const PictureOrientation orientation = ReadExifOrientation({data, size});
    const int value = static_cast<int>(orientation);
    KLO_FUZZ_CHECK(value >= 1 && value <= 8);
    Texture stored(3, 2);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            stored.SetPixel(
                x, y, Rgba{static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 7, 255});
        }
    }
    const Texture shown = Oriented(stored, orientation);
    KLO_FUZZ_CHECK(shown.Width() == (SwapsSides(orientation) ? 2 : 3));
    KLO_FUZZ_CHECK(shown.Height() == (SwapsSides(orientation) ? 3 : 2));
    int seen = 0;
    for (int y = 0; y < shown.Height(); ++y) {
        for (int x = 0; x < shown.Width(); ++x) {
            const Rgba p = shown.GetPixel(x, y);
            seen |= 1 << (p.r + 3 * p.g);
        }
    }
    KLO_FUZZ_CHECK(seen == 0b111111);  // each stored pixel shown exactly once
    return 0;
}
