// Drawing into a window's own buffer: needs a display (Xvfb will do), skipped without one.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "GlFixture.h"
#include "platform/render/desktop/gl/GlQuadPass.h"

TEST(GlWindow, DrawsIntoTheWindowsBufferAndPresents) {
    if (std::getenv("DISPLAY") == nullptr || SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        GTEST_SKIP() << "no display (run under xvfb-run to draw into a window)";
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    GlDevice::SetWindowAttributes();
    SDL_Window* window = SDL_CreateWindow("gl test", 0, 0, 64, 48, SDL_WINDOW_OPENGL);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    {
        // llvmpipe, as every test draws, even where the display has a GPU.
        GlDevice device(GlDeviceOptions{.window = window, .software = true});
        GlTarget screen = GlTarget::Window(device);
        ASSERT_TRUE(screen.Valid()) << device.Error();
        EXPECT_EQ(screen.Width(), 64);
        EXPECT_EQ(screen.Height(), 48);
        GlQuadPass quads(device);
        screen.Clear({0, 0, 1, 1});
        quads.Draw(screen, {.transform = GlQuad::Rect({0, 0}, {32, 48}), .colour = {1, 0, 0, 1}});
        const Texture picture = screen.Read();
        EXPECT_TRUE(Near(Colour(picture, 10, 5), {1, 0, 0, 1}));
        EXPECT_TRUE(Near(Colour(picture, 50, 40), {0, 0, 1, 1}));

        // A part of the window (its bottom right quarter, in GL's window coordinates): clears,
        // draws and reads stay inside it, with its own top left at (0, 0).
        GlTarget part = screen.Part(32, 0, 32, 24);
        ASSERT_TRUE(part.Valid());
        EXPECT_FALSE(screen.Part(40, 0, 32, 24).Valid()) << "beyond the window";
        part.Clear({0, 1, 0, 1});
        quads.Draw(part, {.transform = GlQuad::Rect({0, 0}, {8, 8}), .colour = {1, 1, 1, 1}});
        const Texture inside = part.Read();
        ASSERT_EQ(inside.Width(), 32);
        EXPECT_TRUE(Near(Colour(inside, 2, 2), {1, 1, 1, 1}));
        EXPECT_TRUE(Near(Colour(inside, 20, 20), {0, 1, 0, 1}));
        const Texture whole = screen.Read();
        EXPECT_TRUE(Near(Colour(whole, 34, 26), {1, 1, 1, 1}));  // rows from the top
        EXPECT_TRUE(Near(Colour(whole, 50, 40), {0, 1, 0, 1}));
        EXPECT_TRUE(Near(Colour(whole, 50, 10), {0, 0, 1, 1})) << "outside the part: untouched";
        EXPECT_TRUE(Near(Colour(whole, 10, 40), {1, 0, 0, 1}));
        device.Present();
    }
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
