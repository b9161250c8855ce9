// Eyes for tests: a headless picture of what the screen shows, and what is drawn in a region of
// it (its colour and the box of the pixels near a colour), compared with a tolerance, since the
// software renderer may differ by a little from machine to machine.
//
//   ScreenProbe screen(engine);                          // draws the screen once
//   EXPECT_TRUE(ColourNear(screen.Mean({10, 10, 20, 20}), Rgba{255, 0, 0, 255}));
//   EXPECT_TRUE(RectNear(screen.BoxOf(Rgba{255, 0, 0, 255}), {0, 0, 100, 50}));
#pragma once

#include <gtest/gtest.h>

#include <ostream>

#include "platform/engine/Engine.h"
#include "platform/render/Texture.h"
#include "platform/ui/Ui.h"

std::ostream& operator<<(std::ostream& out, const Rgba& c);
std::ostream& operator<<(std::ostream& out, const ScreenRect& r);

// Each channel (alpha left out) within `tolerance`.
testing::AssertionResult ColourNear(Rgba actual, Rgba expected, int tolerance = 24);
// Each side within `tolerance` pixels.
testing::AssertionResult RectNear(const ScreenRect& actual, const ScreenRect& expected,
                                  float tolerance = 2);

class ScreenProbe {
public:
    // The screen as the main camera and the canvas draw it, at the engine's screen size.
    explicit ScreenProbe(const Engine& engine);
    // A picture taken elsewhere (a photo, a screenshot file), its top row first.
    explicit ScreenProbe(TexturePtr picture);

    bool Ready() const { return picture && !picture->Empty(); }
    const Texture& Picture() const { return *picture; }
    // The pixel at a screen point (origin bottom left).
    Rgba At(int x, int y) const;
    // The mean colour of a region (screen pixels, origin bottom left).
    Rgba Mean(const ScreenRect& region) const;
    // The box, in screen pixels (origin bottom left), of the pixels near `colour` inside
    // `region` (the whole picture by default); width and height 0 when there are none.
    ScreenRect BoxOf(Rgba colour, int tolerance = 24) const;
    ScreenRect BoxOf(Rgba colour, const ScreenRect& region, int tolerance = 24) const;
    // How many pixels of a region are near `colour`.
    int Count(Rgba colour, const ScreenRect& region, int tolerance = 24) const;

private:
    TexturePtr picture;
};
