// The phone's screen in a desktop window: as large as the window allows with its aspect kept,
// centred, in whole pixels, the rest of the window black bars. The renderer draws the screen
// into this part of the window and the window turns mouse positions back into the screen's
// through it, so a click lands where the picture shows it.
//
//   const ScreenInWindow fit(windowWidth, windowHeight, engine.ScreenWidth(),
//   engine.ScreenHeight()); GlTarget phone = shown.Part(fit.Left(), fit.Bottom(), fit.Width(),
//   fit.Height()); const glm::vec2 touch = fit.ToScreen({mouseX, mouseY});
#pragma once

#include <glm/glm.hpp>

class ScreenInWindow {
public:
    // Sizes in pixels (or in the window's points, for its mouse positions).
    ScreenInWindow(int windowWidth, int windowHeight, int screenWidth, int screenHeight);

    // Whether the window or the screen has no room (a minimised window): nothing shows.
    bool Empty() const { return width == 0; }
    // Whether bars show beside or above the screen.
    bool Letterboxed() const { return !Empty() && (width < windowWidth || height < windowHeight); }
    // The shown screen: at least 1 x 1 unless empty, never past the window; its gaps to the
    // window's left, bottom and top edges (an odd leftover pixel goes to the top and the right).
    int Left() const { return left; }
    int Bottom() const { return bottom; }
    int Top() const { return windowHeight - bottom - height; }
    int Width() const { return width; }
    int Height() const { return height; }
    // A window point (origin top left) as a point of the screen (origin bottom left), kept on
    // the screen: a click on a bar reaches the screen's nearest edge.
    glm::vec2 ToScreen(glm::vec2 windowPoint) const;

private:
    int windowWidth, windowHeight, screenWidth, screenHeight;
    int left = 0, bottom = 0, width = 0, height = 0;
};
