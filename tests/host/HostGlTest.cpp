// Drawing into the host's own GL context: a phone's host app draws the screen into its surface
// (here Mesa's surfaceless EGL with a framebuffer of the host's, as an Android host has one),
// with the same picture as klo_read_frame gives and the host's GL state left as it was.
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <glad/gles2.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "host/HostTestSupport.h"

namespace {

void* GlFunction(void*, const char* name) {
    return reinterpret_cast<void*>(eglGetProcAddress(name));
}

klo_gl_target Target(unsigned framebuffer, int x, int y, int width, int height) {
    klo_gl_target target{};
    target.struct_size = sizeof target;
    target.get_proc_address = GlFunction;
    target.framebuffer = framebuffer;
    target.x = x;
    target.y = y;
    target.width = width;
    target.height = height;
    return target;
}

// The host's context: GLES 3 on EGL without a window, and a framebuffer of its own.
class HostContext {
public:
    HostContext(int width, int height) {
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        auto getDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
            eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (!getDisplay) {
            return;
        }
        display = getDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr) ||
            !eglBindAPI(EGL_OPENGL_ES_API)) {
            return;
        }
        const EGLint wanted[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_SURFACE_TYPE, 0,
                                 EGL_NONE};
        EGLConfig config = nullptr;
        EGLint count = 0;
        if (!eglChooseConfig(display, wanted, &config, 1, &count) || count < 1) {
            return;
        }
        const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_NONE};
        context = eglCreateContext(display, config, EGL_NO_CONTEXT, attributes);
        if (context == EGL_NO_CONTEXT || !MakeCurrent() ||
            !gladLoadGLES2UserPtr([](void*, const char* name) { return eglGetProcAddress(name); },
                                  nullptr)) {
            return;
        }
        glGenTextures(1, &colour);
        glBindTexture(GL_TEXTURE_2D, colour);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     nullptr);
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
        ready = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindTexture(GL_TEXTURE_2D, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    ~HostContext() {
        if (context != EGL_NO_CONTEXT) {
            MakeCurrent();
            glDeleteFramebuffers(1, &framebuffer);
            glDeleteTextures(1, &colour);
            eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
            eglDestroyContext(display, context);
        }
        if (display != EGL_NO_DISPLAY) {
            eglTerminate(display);
        }
    }
    HostContext(const HostContext&) = delete;
    HostContext& operator=(const HostContext&) = delete;

    bool MakeCurrent() { return eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context); }
    void LetGo() { eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT); }

    // The host's framebuffer as the display would show it, turned into rows from the top.
    Texture Read(int width, int height) const {
        Texture picture(width, height);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        std::vector<std::uint8_t> rows(picture.Pixels().size());
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
        const std::size_t row = static_cast<std::size_t>(width) * 4;
        for (int y = 0; y < height; ++y) {
            std::copy_n(rows.data() + row * static_cast<std::size_t>(height - 1 - y), row,
                        picture.Pixels().data() + row * static_cast<std::size_t>(y));
        }
        return picture;
    }

    bool ready = false;
    GLuint framebuffer = 0;

private:
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
    GLuint colour = 0;
};

// The mean difference per channel, and the share of pixels off by more than 32 in a channel.
struct Difference {
    double mean = 0;
    double off = 0;
};

Difference Compare(const Texture& a, const Texture& b) {
    Difference d;
    if (a.Width() != b.Width() || a.Height() != b.Height() || a.Empty()) {
        return {255, 1};
    }
    const auto& p = a.Pixels();
    const auto& q = b.Pixels();
    double total = 0;
    std::size_t off = 0;
    for (std::size_t i = 0; i < p.size(); i += 4) {
        int worst = 0;
        for (int c = 0; c < 3; ++c) {
            const int step = std::abs(int(p[i + c]) - int(q[i + c]));
            total += step;
            worst = std::max(worst, step);
        }
        off += worst > 32;
    }
    d.mean = total / (double(p.size()) / 4 * 3);
    d.off = double(off) / (double(p.size()) / 4);
    return d;
}

// The mini-game on the simulated AR world: a 3D scene and the canvas over it.
constexpr int kFrames = 40;

klo_result LaunchGame(HostedSystem& system, const klo_config& config) {
    klo_result result = klo_create(&config, nullptr, &system.handle);
    if (result == KLO_OK) {
        result = klo_launch_scene(system.handle, "MiniGame", nullptr, 0);
    }
    return result == KLO_OK ? system.Steps(kFrames) : result;
}

}  // namespace

// The host's framebuffer gets the frame klo_read_frame gives, both in the host's context and
// in klo's own; the rest of the host's framebuffer and its GL state stay as they were.
TEST(HostGl, TheHostsContextShowsTheFrameAndKeepsItsState) {
    const TempFolder folder;
    const klo_config config = HostConfig(folder);
    Texture own;
    {
        HostedSystem system;
        ASSERT_EQ(LaunchGame(system, config), KLO_OK);
        own = ReadFrame(system.handle);
    }
    ASSERT_FALSE(own.Empty());

    HostContext host(config.screen_width, config.screen_height);
    ASSERT_TRUE(host.ready) << "no surfaceless EGL context with GLES 3";
    HostedSystem system;
    ASSERT_EQ(LaunchGame(system, config), KLO_OK);

    // What a host might have set for its own drawing.
    GLuint hostTexture = 0;
    glGenTextures(1, &hostTexture);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, hostTexture);
    GLuint hostSampler = 0;  // nearest, and mipmaps never made: ours would sample black with it
    glGenSamplers(1, &hostSampler);
    glSamplerParameteri(hostSampler, GL_TEXTURE_MIN_FILTER, GL_NEAREST_MIPMAP_NEAREST);
    glBindSampler(0, hostSampler);
    glActiveTexture(GL_TEXTURE3);
    glBindFramebuffer(GL_FRAMEBUFFER, host.framebuffer);
    glViewport(1, 2, 3, 4);
    glScissor(5, 6, 7, 8);
    glEnable(GL_SCISSOR_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ZERO);
    glEnable(GL_CULL_FACE);
    glColorMask(GL_TRUE, GL_FALSE, GL_TRUE, GL_TRUE);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 7);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glClearColor(0.25f, 0.5f, 0.75f, 1.0f);

    const klo_gl_target whole = Target(host.framebuffer, 0, 0, 270, 480);
    ASSERT_EQ(klo_draw_frame(system.handle, &whole), KLO_OK);

    auto integer = [](GLenum name) {
        GLint value[4] = {};
        glGetIntegerv(name, value);
        return std::vector<GLint>(value,
                                  value + (name == GL_VIEWPORT || name == GL_SCISSOR_BOX ? 4 : 1));
    };
    EXPECT_EQ(integer(GL_VIEWPORT), (std::vector<GLint>{1, 2, 3, 4}));
    EXPECT_EQ(integer(GL_SCISSOR_BOX), (std::vector<GLint>{5, 6, 7, 8}));
    EXPECT_EQ(integer(GL_ACTIVE_TEXTURE)[0], GL_TEXTURE3);
    EXPECT_EQ(integer(GL_FRAMEBUFFER_BINDING)[0], GLint(host.framebuffer));
    EXPECT_EQ(integer(GL_BLEND_SRC_RGB)[0], GL_ONE);
    EXPECT_EQ(integer(GL_BLEND_DST_RGB)[0], GL_ZERO);
    EXPECT_EQ(integer(GL_UNPACK_ROW_LENGTH)[0], 7);
    EXPECT_EQ(integer(GL_PACK_ALIGNMENT)[0], 1);
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    GLboolean mask[4] = {};
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    EXPECT_EQ(mask[1], GL_FALSE);
    glActiveTexture(GL_TEXTURE0);
    EXPECT_EQ(integer(GL_TEXTURE_BINDING_2D)[0], GLint(hostTexture));
    EXPECT_EQ(integer(GL_SAMPLER_BINDING)[0], GLint(hostSampler));
    glBindSampler(0, 0);
    glDeleteSamplers(1, &hostSampler);
    glDeleteTextures(1, &hostTexture);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);

    const Texture drawn = host.Read(270, 480);
    const Texture read = ReadFrame(system.handle);  // in the host's context too
    KeepPicture(drawn, "host-gl-frame.png");
    KeepPicture(own, "host-gl-own-frame.png");
    const Difference sameContext = Compare(drawn, read);
    EXPECT_LT(sameContext.mean, 0.05) << "the drawn frame is not klo_read_frame's";
    const Difference ownContext = Compare(drawn, own);
    EXPECT_TRUE(ownContext.mean < 1.0 && ownContext.off < 0.005)
        << "against klo's own context: mean " << ownContext.mean << ", off " << ownContext.off;
    std::size_t lit = 0;
    for (std::size_t i = 0; i < drawn.Pixels().size(); i += 4) {
        lit += drawn.Pixels()[i] + drawn.Pixels()[i + 1] + drawn.Pixels()[i + 2] > 60;
    }
    EXPECT_GT(lit, drawn.Pixels().size() / 4 / 10) << "the frame is nearly black";

    // Into a part of the framebuffer: only that part changes.
    glBindFramebuffer(GL_FRAMEBUFFER, host.framebuffer);
    glViewport(0, 0, 270, 480);
    glClearColor(1, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    const klo_gl_target part = Target(host.framebuffer, 20, 40, 135, 240);
    ASSERT_EQ(klo_draw_frame(system.handle, &part), KLO_OK);
    const Texture parted = host.Read(270, 480);
    KeepPicture(parted, "host-gl-part.png");
    auto magenta = [&](int x, int y) {
        const Rgba p = parted.GetPixel(x, y);
        return p.r == 255 && p.g == 0 && p.b == 255;
    };
    EXPECT_TRUE(magenta(10, 10) && magenta(19, 479 - 40) && magenta(155, 300) &&
                magenta(100, 479 - 39 + 1) && magenta(269, 0))
        << "drawn outside its part";
    int inside = 0;
    for (int y = 480 - 40 - 240; y < 480 - 40; y += 7) {
        for (int x = 20; x < 155; x += 7) {
            inside += !magenta(x, y);
        }
    }
    EXPECT_GT(inside, 0.99 * (240 / 7 + 1) * (135 / 7 + 1)) << "the part was not drawn over";
}

// Every call about the host's context is checked, and a lost context is let go and drawn
// into again after.
TEST(HostGl, CallsAreCheckedAndALostContextComesBack) {
    const TempFolder folder;
    const klo_config config = HostConfig(folder);
    HostContext host(config.screen_width, config.screen_height);
    ASSERT_TRUE(host.ready) << "no surfaceless EGL context with GLES 3";
    HostedSystem system;
    ASSERT_EQ(klo_create(&config, nullptr, &system.handle), KLO_OK);
    const klo_gl_target whole = Target(host.framebuffer, 0, 0, 270, 480);
    EXPECT_EQ(klo_draw_frame(system.handle, &whole), KLO_ERROR_OUT_OF_ORDER);  // not launched
    klo_gl_target bad = whole;
    bad.struct_size = 8;
    EXPECT_EQ(klo_draw_frame(system.handle, &bad), KLO_ERROR_INVALID_ARGUMENT);
    bad = whole;
    bad.get_proc_address = nullptr;
    EXPECT_EQ(klo_draw_frame(system.handle, &bad), KLO_ERROR_INVALID_ARGUMENT);
    bad = whole;
    bad.width = 0;
    EXPECT_EQ(klo_draw_frame(system.handle, &bad), KLO_ERROR_INVALID_ARGUMENT);
    bad = whole;
    bad.x = -1;
    EXPECT_EQ(klo_draw_frame(system.handle, &bad), KLO_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(klo_draw_frame(system.handle, nullptr), KLO_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(klo_release_gl(system.handle, 0), KLO_OK);  // nothing to give back yet
    ASSERT_EQ(klo_launch_scene(system.handle, "MiniGame", nullptr, 0), KLO_OK);
    ASSERT_EQ(system.Steps(kFrames), KLO_OK);

    // No context current: nothing to draw with, until the host has one again.
    host.LetGo();
    EXPECT_EQ(klo_draw_frame(system.handle, &whole), KLO_ERROR_UNAVAILABLE);
    ASSERT_TRUE(host.MakeCurrent());
    EXPECT_EQ(klo_release_gl(system.handle, 1), KLO_OK);
    ASSERT_EQ(klo_draw_frame(system.handle, &whole), KLO_OK);
    const Texture first = host.Read(270, 480);

    // A context lost while paused: the objects go without a GL call, and the next draw in the
    // new context uploads everything again.
    EXPECT_EQ(klo_release_gl(system.handle, 1), KLO_OK);
    ASSERT_EQ(klo_draw_frame(system.handle, &whole), KLO_OK);
    EXPECT_LT(Compare(host.Read(270, 480), first).mean, 0.05);
    EXPECT_EQ(klo_release_gl(system.handle, 0), KLO_OK);
    ASSERT_EQ(klo_draw_frame(system.handle, &whole), KLO_OK);
    EXPECT_LT(Compare(host.Read(270, 480), first).mean, 0.05);

    // Once klo draws in a context of its own, the host's is not taken until a release.
    ASSERT_EQ(klo_release_gl(system.handle, 0), KLO_OK);
    host.LetGo();
    EXPECT_FALSE(ReadFrame(system.handle).Empty());
    EXPECT_EQ(klo_draw_frame(system.handle, &whole), KLO_ERROR_OUT_OF_ORDER);
    EXPECT_EQ(klo_release_gl(system.handle, 0), KLO_OK);
    ASSERT_TRUE(host.MakeCurrent());
    EXPECT_EQ(klo_draw_frame(system.handle, &whole), KLO_OK);

    klo_system* old = system.handle;
    ASSERT_EQ(klo_destroy(&system.handle), KLO_OK);
    EXPECT_EQ(klo_draw_frame(old, &whole), KLO_ERROR_BAD_HANDLE);
    EXPECT_EQ(klo_release_gl(old, 0), KLO_ERROR_BAD_HANDLE);
    EXPECT_EQ(klo_release_gl(nullptr, 0), KLO_ERROR_BAD_HANDLE);
}
