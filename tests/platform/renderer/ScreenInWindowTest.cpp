// The phone's screen in a desktop window: where the renderer shows it and how a mouse position
// maps back to the screen.
#include "platform/render/desktop/ScreenInWindow.h"

#include <gtest/gtest.h>

namespace {

TEST(ScreenInWindow, FitsTheScreenWholeCentredInWholePixels) {
    const struct {
        int windowWidth, windowHeight, screenWidth, screenHeight;
        int left, bottom, width, height;
        bool bars;
    } cases[] = {
        {540, 960, 1080, 1920, 0, 0, 540, 960, false},    // the same aspect: no bars
        {1000, 960, 1080, 1920, 230, 0, 540, 960, true},  // wider: bars left and right
        {540, 1200, 1080, 1920, 0, 120, 540, 960, true},  // taller: bars above and below
        {500, 500, 1080, 1920, 109, 0, 281, 500, true},   // 281.25 rounds; odd pixel right
        {501, 500, 1080, 1920, 110, 0, 281, 500, true},   // an even leftover halves
        {500, 302, 1920, 1080, 0, 10, 500, 281, true},    // landscape; odd pixel on top
        {1, 1, 1080, 1920, 0, 0, 1, 1, false},            // never smaller than a pixel
        {3, 1000, 1080, 1920, 0, 497, 3, 5, true},        // a sliver of a window
        {2000, 2000, 10, 10, 0, 0, 2000, 2000, false},    // scaled up
        {0, 960, 1080, 1920, 0, 0, 0, 0, false},          // a minimised window
        {540, 960, 0, 1920, 0, 0, 0, 0, false},           // no screen
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.windowWidth << "x" << c.windowHeight << " showing "
                                        << c.screenWidth << "x" << c.screenHeight);
        const ScreenInWindow fit(c.windowWidth, c.windowHeight, c.screenWidth, c.screenHeight);
        EXPECT_EQ(fit.Left(), c.left);
        EXPECT_EQ(fit.Bottom(), c.bottom);
        EXPECT_EQ(fit.Width(), c.width);
        EXPECT_EQ(fit.Height(), c.height);
        EXPECT_EQ(fit.Letterboxed(), c.bars);
        EXPECT_EQ(fit.Empty(), c.width == 0);
        if (!fit.Empty()) {
            EXPECT_GE(fit.Left(), 0);
            EXPECT_GE(fit.Bottom(), 0);
            EXPECT_LE(fit.Left() + fit.Width(), c.windowWidth);
            EXPECT_EQ(fit.Bottom() + fit.Height() + fit.Top(), c.windowHeight);
        }
    }
}

TEST(ScreenInWindow, AMousePositionReachesTheScreenWhereThePictureShowsIt) {
    // A 1080 x 1920 screen in a 1000 x 1200 window: 675 x 1200, 162 pixels of bar each side.
    const ScreenInWindow fit(1000, 1200, 1080, 1920);
    ASSERT_EQ(fit.Left(), 162);
    ASSERT_EQ(fit.Width(), 675);
    const struct {
        glm::vec2 window;
        glm::vec2 screen;
    } cases[] = {
        {{162, 0}, {0, 1919}},        // the picture's top-left corner (clamped onto the screen)
        {{162, 1200}, {0, 0}},        // its bottom-left corner: the screen's origin
        {{499.5f, 600}, {540, 960}},  // the middle
        {{837, 1200}, {1079, 0}},     // its right edge, kept on the screen
        {{20, 600}, {0, 960}},        // on the left bar: the screen's left edge
        {{990, -40}, {1079, 1919}},   // past the window's corner
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.window.x << "," << c.window.y);
        const glm::vec2 at = fit.ToScreen(c.window);
        EXPECT_NEAR(at.x, c.screen.x, 1e-3f);
        EXPECT_NEAR(at.y, c.screen.y, 1e-3f);
    }
    EXPECT_EQ(ScreenInWindow(0, 0, 1080, 1920).ToScreen({10, 10}), glm::vec2(0.0f));
}

}  // namespace
