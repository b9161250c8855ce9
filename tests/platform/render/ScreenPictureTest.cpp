// The screen picture drawn on request: a renderer that shows frames straight in a window names a
// source, and the picture is drawn by it once per frame shown, only when someone asks.
#include <gtest/gtest.h>

#include "platform/render/ScreenCapture.h"
#include "support/FreshRunContext.h"

class ScreenPictureTest : public ::testing::Test, public FreshRunContext {};

TEST_F(ScreenPictureTest, AStalePictureIsDrawnByItsSourceOnceWhenAskedFor) {
    int owner = 0, other = 0;
    int drawn = 0;
    ScreenPicture::SetSource(&owner, [&](Texture& into) {
        ++drawn;
        into.SetPixel(0, 0, Rgba{static_cast<std::uint8_t>(drawn), 0, 0, 255});
    });
    ScreenPicture::Current();
    EXPECT_EQ(drawn, 0) << "nothing shown yet: nothing to draw";

    ScreenPicture::MarkStale();
    ScreenPicture::MarkStale();
    EXPECT_EQ(drawn, 0) << "frames shown cost nothing until someone asks";
    EXPECT_EQ(ScreenPicture::Current().GetPixel(0, 0).r, 1);
    EXPECT_EQ(CaptureScreenshotAsTexture()->GetPixel(0, 0).r, 1);
    EXPECT_EQ(drawn, 1) << "asked twice in one frame, drawn once";

    ScreenPicture::ClearSource(&other);
    ScreenPicture::MarkStale();
    EXPECT_EQ(ScreenPicture::Current().GetPixel(0, 0).r, 2) << "another owner cannot clear it";

    ScreenPicture::ClearSource(&owner);
    ScreenPicture::MarkStale();
    EXPECT_EQ(ScreenPicture::Current().GetPixel(0, 0).r, 2) << "without a source it stays";
    EXPECT_EQ(drawn, 2);
}
