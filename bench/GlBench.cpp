// Drawing through the GL backend on Mesa's llvmpipe at the phone's 1080 x 1920: one full-screen
// textured quad into a render target and glFinish (a frame's floor), with llvmpipe's default
// thread count and with two threads (LP_NUM_THREADS, read when a context starts, so each
// setting gets its own device), a camera frame's upload, and reading the target back: our
// Read (one glReadPixels: a target keeps its rows from the top) against glReadPixels alone.
// Every result is checked against the picture it must show.
#include <benchmark/benchmark.h>
#include <glad/gles2.h>

#include <cstdlib>
#include <memory>

#include "BenchSupport.h"
#include "platform/render/desktop/gl/GlDevice.h"
#include "platform/render/desktop/gl/GlQuadPass.h"
#include "platform/render/desktop/gl/GlTarget.h"
#include "platform/render/desktop/gl/GlTexture.h"

namespace {

constexpr int kWidth = 1080, kHeight = 1920;

// A camera-like picture: a gradient with a marker at the top-left.
Texture Frame(std::uint8_t shade) {
    Texture picture(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            picture.SetPixel(x, y,
                             Rgba{static_cast<std::uint8_t>(x * 255 / kWidth),
                                  static_cast<std::uint8_t>(y * 255 / kHeight), shade, 255});
        }
    }
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            picture.SetPixel(x, y, Rgba{255, 255, 255, 255});
        }
    }
    return picture;
}

// One device at a time: a new thread setting closes the old device first.
struct Setup {
    std::unique_ptr<GlDevice> device;
    std::unique_ptr<GlTarget> target;
    std::unique_ptr<GlTexture> texture;
    std::unique_ptr<GlQuadPass> quads;
    std::string threads = "none";
};

Setup& Use(const std::string& threads) {
    static Setup setup;
    if (setup.threads != threads) {
        setup.quads.reset();
        setup.texture.reset();
        setup.target.reset();
        setup.device.reset();
        if (threads == "default") {
            unsetenv("LP_NUM_THREADS");
        } else {
            setenv("LP_NUM_THREADS", threads.c_str(), 1);
        }
        setup.device = std::make_unique<GlDevice>();
        if (!setup.device->Start()) {
            BenchFail(setup.device->Error());
        }
        setup.target = std::make_unique<GlTarget>(*setup.device, kWidth, kHeight);
        setup.texture =
            std::make_unique<GlTexture>(*setup.device, Frame(0), GlTexture::Mipmaps::No);
        setup.quads = std::make_unique<GlQuadPass>(*setup.device);
        setup.threads = threads;
    }
    return setup;
}

void DrawQuad(Setup& s, bool blend = false) {
    s.quads->Draw(*s.target, {.transform = GlQuad::Rect({0, 0}, {kWidth, kHeight}),
                              .texture = s.texture.get(),
                              .blend = blend});
}

void Check(const Texture& picture, std::uint8_t shade, const char* what) {
    const Rgba marker = picture.GetPixel(2, 2), corner = picture.GetPixel(kWidth - 1, kHeight - 1);
    if (picture.Width() != kWidth || marker.r < 250 || marker.b < 250 || corner.r < 250 ||
        corner.g < 250 || std::abs(corner.b - shade) > 2) {
        BenchFail(std::string(what) + ": the picture read back is not the frame drawn");
    }
}

// An opaque camera picture is copied; an interface picture is blended.
void Quad(benchmark::State& state, const std::string& threads, bool blend) {
    Setup& s = Use(threads);
    s.target->Clear({0, 0, 0, 1});
    for (auto _ : state) {
        DrawQuad(s, blend);
        glFinish();
    }
    Check(s.target->Read(), 0, "quad");
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.SetLabel(s.device->RendererName());
}

void Upload(benchmark::State& state) {
    Setup& s = Use("default");
    const Texture frames[2] = {Frame(0), Frame(200)};
    std::uint64_t frame = 0;
    for (auto _ : state) {
        ++frame;
        s.texture->Update(frames[frame % 2], frame);
        glFinish();
    }
    DrawQuad(s);
    Check(s.target->Read(), frame % 2 == 0 ? 0 : 200, "upload");
    s.texture->Update(frames[0], ++frame);
}

void ReadOurs(benchmark::State& state) {
    Setup& s = Use("default");
    DrawQuad(s);
    Texture picture;
    for (auto _ : state) {
        s.target->Read(picture);
        benchmark::DoNotOptimize(picture.Pixels().data());
    }
    Check(picture, 0, "read");
}

void ReadPixelsAlone(benchmark::State& state) {
    Setup& s = Use("default");
    DrawQuad(s);
    Texture picture(kWidth, kHeight);
    s.target->Bind();
    for (auto _ : state) {
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, picture.Pixels().data());
        benchmark::DoNotOptimize(picture.Pixels().data());
    }
    // A target keeps its rows from the top: the plain read is the picture too.
    Check(picture, 0, "glReadPixels");
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::RegisterBenchmark("gl/quad_1080x1920/threads:default", Quad, "default", false)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("gl/quad_1080x1920/threads:default/blended", Quad, "default", true)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("gl/quad_1080x1920/threads:2", Quad, "2", false)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("gl/upload_1080x1920", Upload)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("gl/read_1080x1920/ours", ReadOurs)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("gl/read_1080x1920/glReadPixels", ReadPixelsAlone)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    return RunBenchmarks(argc, argv,
                         {{"quad: 2 threads / default threads", "gl/quad_1080x1920/threads:2",
                           "gl/quad_1080x1920/threads:default", Target::None, 0},
                          {"quad: blended / copied", "gl/quad_1080x1920/threads:default/blended",
                           "gl/quad_1080x1920/threads:default", Target::None, 0},
                          {"read: ours / glReadPixels alone", "gl/read_1080x1920/ours",
                           "gl/read_1080x1920/glReadPixels", Target::AtMost, 2.0}});
}
