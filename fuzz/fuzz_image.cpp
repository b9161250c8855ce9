// Picture decoding on any bytes: never a crash or an allocation beyond the size limit, a
// picture within the limits and within the box it is kept in, its memory counted while it is
// held and given back after, and small pictures survive a PNG round trip exactly.
#include "FuzzSupport.h"
#include "platform/render/ImageCodec.h"

using platform::Result;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The box follows from the input's length, so every input decodes the same way each time
    // and the shrinking path is reached as often as the whole-picture one.
    static const int kBoxes[][2] = {{0, 0}, {64, 64}, {512, 512}, {1080, 1920}};
    const auto& box = kBoxes[size % 4];
    PictureMemory memory(64u << 20);
    DecodeLimits limits;
    limits.fitWidth = box[0];
    limits.fitHeight = box[1];
    limits.memory = &memory;
    Result<TexturePtr> decoded = DecodeImage({data, size}, limits);
    if (!decoded.Ok()) {
        KLO_FUZZ_CHECK(!decoded.Error().empty());
        KLO_FUZZ_CHECK(memory.HeldBytes() == 0);
        return 0;
    }
    const Texture& picture = *decoded.Value();
    KLO_FUZZ_CHECK(picture.Width() > 0 && picture.Width() <= limits.maxWidth);
    KLO_FUZZ_CHECK(picture.Height() > 0 && picture.Height() <= limits.maxHeight);
    KLO_FUZZ_CHECK(box[0] == 0 || picture.Width() <= box[0]);
    KLO_FUZZ_CHECK(box[1] == 0 || picture.Height() <= box[1]);
    const std::size_t bytes = static_cast<std::size_t>(picture.Width()) * picture.Height() * 4;
    KLO_FUZZ_CHECK(picture.Pixels().size() == bytes);
    KLO_FUZZ_CHECK(memory.HeldBytes() == bytes);
    // The cache writes what was downloaded as PNG and reads it back later.
    if (static_cast<long>(picture.Width()) * picture.Height() <= 256 * 256) {
        const std::vector<std::uint8_t> png = EncodePng(picture);
        KLO_FUZZ_CHECK(!png.empty());
        DecodeLimits uncounted;
        uncounted.memory = nullptr;
        const Result<TexturePtr> again = DecodeImage(png, uncounted);
        KLO_FUZZ_CHECK(again.Ok());
        KLO_FUZZ_CHECK(again.Value()->Pixels() == picture.Pixels());
    }
    decoded.Value().reset();
    KLO_FUZZ_CHECK(memory.HeldBytes() == 0);
    return 0;
}
