/*
 * Fits a screen into a window once, in the constructor, and keeps the rectangle it gets; ToScreen
 * runs the same rectangle backwards, so pointing agrees with drawing.
 */
#include "platform/render/desktop/ScreenInWindow.h"

#include <algorithm>
#include <cmath>

ScreenInWindow::ScreenInWindow(int theWindowWidth, int theWindowHeight, int theScreenWidth,
                               int theScreenHeight)
    : windowWidth(theWindowWidth),
      windowHeight(theWindowHeight),
      screenWidth(theScreenWidth),
      screenHeight(theScreenHeight) {
    if (windowWidth <= 0 || windowHeight <= 0 || screenWidth <= 0 || screenHeight <= 0) {
        return;
    }
    const float scale = std::min(static_cast<float>(windowWidth) / screenWidth,
                                 static_cast<float>(windowHeight) / screenHeight);
    // A 1080 x 1920 screen in an 800 x 600 window has scale 0.3125, so 337.5 rounds to a width of
    // 338 and left becomes 231.
    width = std::clamp(static_cast<int>(std::lround(screenWidth * scale)), 1, windowWidth);
    height = std::clamp(static_cast<int>(std::lround(screenHeight * scale)), 1, windowHeight);
    left = (windowWidth - width) / 2;
    bottom = (windowHeight - height) / 2;
}

glm::vec2 ScreenInWindow::ToScreen(glm::vec2 windowPoint) const {
    if (Empty()) {
        return glm::vec2(0.0f);
    }
    const float x = (windowPoint.x - static_cast<float>(left)) * static_cast<float>(screenWidth) /
                    static_cast<float>(width);
    // Window y grows downwards and screen y upwards, so y is measured from the shown screen's
    // lower edge, windowHeight - bottom.
    const float y = (static_cast<float>(windowHeight - bottom) - windowPoint.y) *
                    static_cast<float>(screenHeight) / static_cast<float>(height);
    return {std::clamp(x, 0.0f, static_cast<float>(screenWidth - 1)),
            std::clamp(y, 0.0f, static_cast<float>(screenHeight - 1))};
}
