// Picture decoding on any bytes: never a crash or an allocation beyond the size limit, a
// picture within the limits, and small pictures survive a PNG round trip exactly.
#include "FuzzSupport.h"
#include "platform/render/ImageCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const DecodeResult decoded = DecodeImage({data, size});
    if (!decoded.Ok()) {
        KLO_FUZZ_CHECK(!decoded.error.empty());
        return 0;
    }
    const Texture& picture = *decoded.texture;
    const DecodeLimits limits;
    KLO_FUZZ_CHECK(picture.Width() > 0 && picture.Width() <= limits.maxWidth);
    KLO_FUZZ_CHECK(picture.Height() > 0 && picture.Height() <= limits.maxHeight);
    KLO_FUZZ_CHECK(picture.Pixels().size() ==
                   static_cast<std::size_t>(picture.Width()) * picture.Height() * 4);
    // The cache writes what was downloaded as PNG and reads it back later.
    if (static_cast<long>(picture.Width()) * picture.Height() <= 256 * 256) {
        const std::vector<std::uint8_t> png = EncodePng(picture);
        KLO_FUZZ_CHECK(!png.empty());
        const DecodeResult again = DecodeImage(png);
        KLO_FUZZ_CHECK(again.Ok());
        KLO_FUZZ_CHECK(again.texture->Pixels() == picture.Pixels());
    }
    return 0;
}
