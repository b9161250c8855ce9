/*
 * Checks how a GL device comes up, fails and goes away, and how shader errors are reported. Where
 * a test needs its own device, the context opens with the first thing that needs GL: a GlTarget or
 * an explicit Start(). The package tests hand GlMissingPackages a made-up probe, then the real
 * one, and pass the made-up results on to GlStartFailureMessage. The shader test shares the
 * suite's device from GlFixture. The context count and SDL's video state belong to the whole
 * process, so tests compare with values taken beforehand or skip.
 */
#include "platform/render/desktop/gl/GlDevice.h"

#include <SDL.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

#include "GlFixture.h"
#include "platform/engine/Log.h"
#include "platform/render/desktop/gl/GlMeshPass.h"
#include "platform/render/desktop/gl/GlProgram.h"
#include "platform/render/desktop/gl/GlQuadPass.h"
#include "platform/render/desktop/gl/GlTarget.h"
#include "support/FreshRunContext.h"

using ::testing::HasSubstr;

TEST(GlDeviceStart, NoContextUntilSomethingDraws) {
    const int before = GlDevice::LiveContexts();
    const bool videoBefore = SDL_WasInit(SDL_INIT_VIDEO) != 0;
    {
        // Building a device and passes on it must not open a context: the checks below run with
        // both passes alive, so neither constructor may ask for GL.
        GlDevice device;
        GlQuadPass quads(device);
        GlMeshPass meshes(device);
        EXPECT_FALSE(device.Started());
        EXPECT_EQ(GlDevice::LiveContexts(), before);
        EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO) != 0, videoBefore) << "no display was opened";

        // The target is the first object here to force the start. The count rises by exactly one,
        // although two passes and a target share the device.
        GlTarget target(device, 8, 8);
        ASSERT_TRUE(device.Started()) << device.Error();
        EXPECT_EQ(GlDevice::LiveContexts(), before + 1);
        EXPECT_THAT(device.RendererName(), HasSubstr("llvmpipe"));
        EXPECT_THAT(device.VersionName(), HasSubstr("OpenGL ES 3"));
    }
    // The target and the passes were declared after the device, so they are destroyed before it,
    // and the context is gone by here.
    EXPECT_EQ(GlDevice::LiveContexts(), before);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO) != 0, videoBefore) << "the device closed what it opened";
}

TEST(GlDeviceStart, WithoutGlEverythingFailsWithTheMessage) {
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        GTEST_SKIP() << "SDL video runs already in this process; its driver cannot be chosen";
    }
    FreshRunContext run;
    GlDevice device(GlDeviceOptions{.videoDriver = "no-such-driver"});
    // Making the target triggers the start, which fails on the unknown driver. The calls after it
    // must then return false or empty.
    GlTarget target(device, 16, 16);
    GlQuadPass quads(device);
    EXPECT_FALSE(device.Started());
    EXPECT_FALSE(target.Valid());
    EXPECT_TRUE(target.Read().Empty());
    EXPECT_FALSE(quads.Draw(target, GlQuad{}));
    EXPECT_EQ(GlDevice::LiveContexts(), 0);
    EXPECT_THAT(device.Error(), HasSubstr("OpenGL ES 3.0 could not be started"));
    EXPECT_THAT(device.Error(), HasSubstr("no-such-driver"));
    EXPECT_THAT(device.Error(), HasSubstr("libgl1-mesa-dri"));
    EXPECT_TRUE(Log::Contains(device.Error()));
    EXPECT_FALSE(device.Start()) << "a failed start is not retried";
    // The target, the draw and the explicit Start() all met the failed device, yet the log holds
    // one entry.
    EXPECT_EQ(Log::Count("OpenGL ES 3.0 could not be started"), 1u);
}

TEST(GlDeviceStart, TheMessageNamesTheMissingPackages) {
    struct Case {
        std::set<std::string> absentLibraries;  // by a part of their file name
        bool window;
        std::vector<std::string> packages;
    };
    // An empty set means nothing is absent. libGLX_mesa matters only when a window is wanted,
    // hence the two rows that differ in the flag. Vectors are compared, so the last row also fixes
    // the order of the names.
    const Case cases[] = {
        {{}, false, {}},
        {{}, true, {}},
        {{"swrast_dri.so"}, false, {"libgl1-mesa-dri"}},
        {{"libEGL_mesa"}, false, {"libegl-mesa0"}},
        {{"libGLESv2"}, false, {"libgles2"}},
        {{"libEGL.so"}, false, {"libegl1"}},
        {{"libGLX_mesa"}, false, {}},
        {{"libGLX_mesa"}, true, {"libglx-mesa0"}},
        {{"libGLESv2", "swrast_dri.so"}, true, {"libgles2", "libgl1-mesa-dri"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.absentLibraries) + (c.window ? " window" : ""));
        // Plays a machine without the listed libraries: a name containing a listed part does not
        // load. With "libEGL.so" absent, a name like libEGL_mesa.so.0 would still load, as it
        // lacks that part.
        const auto loadable = [&](std::string_view library) {
            for (const std::string& absent : c.absentLibraries) {
                if (library.find(absent) != std::string_view::npos) {
                    return false;
                }
            }
            return true;
        };
        const std::vector<std::string> missing = GlMissingPackages(loadable, c.window);
        EXPECT_EQ(missing, c.packages);
        const std::string message = GlStartFailureMessage("no EGL display", missing);
        EXPECT_THAT(message, HasSubstr("no EGL display"));
        for (const std::string& package : c.packages) {
            EXPECT_THAT(message, HasSubstr(package));
        }
        if (c.packages.empty()) {
            EXPECT_THAT(message, HasSubstr("libgl1-mesa-dri holds llvmpipe"));
        }
    }
}

TEST(GlDeviceStart, ThisMachineHasTheGlRuntime) {
    // What scripts/install-deps.sh installs is found by the probe that names missing packages.
    EXPECT_EQ(GlMissingPackages(GlLibraryLoadable, true), std::vector<std::string>{});
    // A probe that answered yes to everything would pass the line above; this name makes sure it
    // can say no.
    EXPECT_FALSE(GlLibraryLoadable("libNoSuchGl.so.7"));
    GlDevice device;
    ASSERT_TRUE(device.Start()) << device.Error();
}

class GlProgramTest : public GlFixture {};

TEST_F(GlProgramTest, CompileAndLinkErrorsAreLoggedFailures) {
    const char* vertex =
        "#version 300 es\nin vec4 p; out vec2 uv;\n"
        "void main() { uv = p.xy; gl_Position = p; }\n";
    const char* fragment =
        "#version 300 es\nprecision mediump float; in vec2 uv;\n"
        "out vec4 c; void main() { c = vec4(uv, 0.0, 1.0); }\n";
    struct Case {
        const char* vertex;
        const char* fragment;
        const char* error;
    };
    // In turn: an undeclared name, an int assigned to a vec4, which GLSL ES does not convert, and
    // two stages that compile alone but do not fit together.
    const Case cases[] = {
        {"#version 300 es\nvoid main() { gl_Position = nothing; }\n", fragment,
         "vertex shader did not compile"},
        {vertex, "#version 300 es\nprecision mediump float; out vec4 c;\nvoid main() { c = 1; }\n",
         "fragment shader did not compile"},
        // The fragment stage reads a value the vertex stage never writes.
        {vertex,
         "#version 300 es\nprecision mediump float; in vec3 normal;\n"
         "out vec4 c; void main() { c = vec4(normal, 1.0); }\n",
         "did not link"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        // Without this, an entry left by an earlier case could satisfy the log check.
        Log::Clear();
        GlProgram program(*device, c.vertex, c.fragment);
        EXPECT_FALSE(program.Valid());
        EXPECT_THAT(program.Error(), HasSubstr(c.error));
        EXPECT_TRUE(Log::Contains(c.error));
        // -1 is GL's own answer for a uniform that does not exist, and setting location -1 is
        // silently ignored.
        EXPECT_EQ(program.Uniform("colour"), -1);
    }
    // The same two sources work as a pair, so the failures above come from the part each case
    // replaced.
    GlProgram good(*device, vertex, fragment);
    EXPECT_TRUE(good.Valid()) << good.Error();
}
