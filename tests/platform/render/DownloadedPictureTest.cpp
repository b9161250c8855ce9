#include "platform/render/DownloadedPicture.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/render/ImageCodec.h"
#include "platform/render/TestPictures.h"

namespace {

std::string AsText(const std::vector<std::uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
}

TEST(DownloadedPicture, APictureIsDecodedOrFailsWithTheDecodersReason) {
    const Texture original = testpictures::PatternTexture(9, 4);
    const std::string png = AsText(EncodePng(original));
    const DecodeResult flag = DecodeDownloadedPicture("http://cdn.test/flag.png", png, 0, 0);
    ASSERT_TRUE(flag.Ok()) << flag.error;
    EXPECT_EQ(flag.texture->Pixels(), original.Pixels());
    EXPECT_EQ(flag.texture->Width(), 9);

    struct Case {
        const char* url;
        std::string body;
    };
    const Case failures[] = {
        {"http://cdn.test/damaged.png", png.substr(0, 40)},
        {"http://cdn.test/page", "<html>moved</html>"},
    };
    for (const Case& c : failures) {
        SCOPED_TRACE(c.url);
        const DecodeResult decoded = DecodeDownloadedPicture(c.url, c.body, 0, 0);
        EXPECT_FALSE(decoded.Ok());
        EXPECT_FALSE(decoded.error.empty());
    }
}

// A picture is kept at the size it is shown at, and one URL at one size shares one decoded
// picture while it is held.
TEST(DownloadedPicture, PicturesKeepTheirShownSizeAndAreShared) {
    const std::string url = "http://cdn.test/flags/fra.png";
    const std::string body = AsText(EncodePng(testpictures::SmoothTexture(1000, 400)));
    const DecodeResult first = DecodeDownloadedPicture(url, body, 512, 512);
    const DecodeResult second = DecodeDownloadedPicture(url, body, 512, 512);
    const DecodeResult whole = DecodeDownloadedPicture(url, body, 0, 0);
    ASSERT_TRUE(first.Ok() && second.Ok() && whole.Ok());
    EXPECT_EQ(first.texture->Width(), 512);
    EXPECT_EQ(first.texture->Height(), 205);
    EXPECT_EQ(first.texture, second.texture) << "one decoded picture for both";
    EXPECT_EQ(whole.texture->Width(), 1000);
    EXPECT_NE(whole.texture, first.texture);
}

}  // namespace
