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
        device.Present();
    }
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
