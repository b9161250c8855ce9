/*
 * Encodes generated pictures as PNG and feeds the bytes to the download decoder as if they were
 * response bodies, so no network is involved. The results show when decoding fails, how the size
 * limits shape a picture and when two calls share one.
 */
#include "platform/render/DownloadedPicture.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/render/ImageCodec.h"
#include "platform/render/TestPictures.h"

using platform::Result;

namespace {

// Copies every byte by range, so zero bytes inside the PNG data do not cut it short.
std::string AsText(const std::vector<std::uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
}

TEST(DownloadedPicture, APictureIsDecodedOrFailsWithTheDecodersReason) {
    const Texture original = testpictures::PatternTexture(9, 4);
    const std::string png = AsText(EncodePng(original));
    const Result<TexturePtr> flag = DecodeDownloadedPicture("http://cdn.test/flag.png", png, 0, 0);
    ASSERT_TRUE(flag.Ok()) << flag.Error();
    EXPECT_EQ(flag.Value()->Pixels(), original.Pixels());
    EXPECT_EQ(flag.Value()->Width(), 9);

    struct Case {
        const char* url;
        std::string body;
    };
    // The first 40 bytes hold the 8-byte signature and the 25-byte header chunk, so the damage
    // lies after a valid start.
    const Case failures[] = {
        {"http://cdn.test/damaged.png", png.substr(0, 40)},
        {"http://cdn.test/page", "<html>moved</html>"},
    };
    for (const Case& c : failures) {
        SCOPED_TRACE(c.url);
        const Result<TexturePtr> decoded = DecodeDownloadedPicture(c.url, c.body, 0, 0);
        EXPECT_FALSE(decoded.Ok());
        EXPECT_FALSE(decoded.Error().empty());
    }
}

// A picture is kept at the size it is shown at, and one URL at one size shares one decoded
// picture while it is held.
TEST(DownloadedPicture, PicturesKeepTheirShownSizeAndAreShared) {
    const std::string url = "http://cdn.test/flags/fra.png";
    const std::string body = AsText(EncodePng(testpictures::SmoothTexture(1000, 400)));
    const Result<TexturePtr> first = DecodeDownloadedPicture(url, body, 512, 512);
    const Result<TexturePtr> second = DecodeDownloadedPicture(url, body, 512, 512);
    const Result<TexturePtr> whole = DecodeDownloadedPicture(url, body, 0, 0);
    ASSERT_TRUE(first.Ok() && second.Ok() && whole.Ok());
    EXPECT_EQ(first.Value()->Width(), 512);
    // The width sets the scale: 400 * 512 / 1000 = 204.8, rounded to 205.
    EXPECT_EQ(first.Value()->Height(), 205);
    // Compares the pointers, not the pixels.
    EXPECT_EQ(first.ValueOr(nullptr), second.ValueOr(nullptr)) << "one decoded picture for both";
    EXPECT_EQ(whole.Value()->Width(), 1000);
    EXPECT_NE(whole.ValueOr(nullptr), first.ValueOr(nullptr));
}

}  // namespace
