/*
 * Paints shapes, given as inside tests, into a float RGBA buffer and writes canvases, text and
 * JSON to disk. Fill and Mask both ask Coverage how much of a pixel a shape covers; Fill passes
 * that share to Blend, Mask scales the alpha by it. Later fills cover earlier ones, so the order
 * of calls is the order of layers. Bytes packs the buffer for the PNG and JPEG writers, and a file
 * that cannot be written ends the program through Fail.
 */
#include "demo/DemoCanvas.h"

#include <png.h>
#include <turbojpeg.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iostream>

namespace demo {

namespace {

[[noreturn]] void Fail(const fs::path& path) {
    std::cerr << "klo-make-demo-pictures: cannot write " << path << '\n';
    std::exit(1);
}

}  // namespace

std::string Text(Rgb c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) +
           ")";
}

Canvas::Canvas(int width, int height, Rgb background, float alpha)
    : w(width), h(height), px(static_cast<std::size_t>(width) * height * 4) {
    for (std::size_t i = 0; i < px.size(); i += 4) {
        px[i] = background.r;
        px[i + 1] = background.g;
        px[i + 2] = background.b;
        px[i + 3] = alpha;
    }
}

int Canvas::Coverage(const std::function<bool(double, double)>& inside, int x, int y) {
    int hits = 0;
    for (int sy = 0; sy < 4; ++sy) {
        for (int sx = 0; sx < 4; ++sx) {
            // Samples sit at the centres of a 4 x 4 grid, so pixel 10 is tested at 10.125, 10.375,
            // 10.625 and 10.875.
            hits += inside(x + (sx + 0.5) / 4.0, y + (sy + 0.5) / 4.0) ? 1 : 0;
        }
    }
    return hits;
}

void Canvas::Fill(const std::function<bool(double, double)>& inside, Rgb colour, int x0, int y0,
                  int x1, int y1) {
    // The bounds are clipped to the canvas because Index checks nothing; the default upper bound
    // of 1 << 30 thus means the whole canvas.
    for (int y = std::max(y0, 0); y < std::min(y1, h); ++y) {
        for (int x = std::max(x0, 0); x < std::min(x1, w); ++x) {
            if (const int hits = Coverage(inside, x, y); hits > 0) {
                Blend(x, y, colour, hits / 16.0f);
            }
        }
    }
}

void Canvas::Mask(const std::function<bool(double, double)>& inside) {
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            px[Index(x, y) + 3] *= Coverage(inside, x, y) / 16.0f;
        }
    }
}

Rgb Canvas::At(int x, int y) const {
    const std::size_t i = Index(x, y);
    return Rgb{Byte(px[i]), Byte(px[i + 1]), Byte(px[i + 2])};
}

std::vector<std::uint8_t> Canvas::Bytes(bool withAlpha) const {
    std::vector<std::uint8_t> out;
    out.reserve(static_cast<std::size_t>(w) * h * (withAlpha ? 4 : 3));
    for (std::size_t i = 0; i < px.size(); i += 4) {
        // Fully transparent pixels carry no colour; keep them uniform so they compress.
        const bool clear = withAlpha && px[i + 3] <= 0.0f;
        for (int c = 0; c < 3; ++c) {
            out.push_back(clear ? 0 : Byte(px[i + c]));
        }
        if (withAlpha) {
            out.push_back(Byte(px[i + 3] * 255.0f));
        }
    }
    return out;
}

std::uint8_t Canvas::Byte(float v) {
    return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

void Canvas::Blend(int x, int y, Rgb c, float a) {
    const std::size_t i = Index(x, y);
    // Source-over with straight alpha, so the sum is divided by the new alpha. On a transparent
    // pixel a = 0.5 gives below = 0 and out = 0.5: the colour becomes c itself, and the hidden old
    // colour does not tint the edge.
    const float below = px[i + 3] * (1.0f - a);
    const float out = a + below;
    const float src[3] = {float(c.r), float(c.g), float(c.b)};
    for (int k = 0; k < 3; ++k) {
        px[i + k] = out > 0 ? (src[k] * a + px[i + k] * below) / out : 0.0f;
    }
    px[i + 3] = out;
}

bool InPolygon(const std::vector<std::pair<double, double>>& poly, double x, double y) {
    bool inside = false;
    for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const auto [xi, yi] = poly[i];
        const auto [xj, yj] = poly[j];
        // The edge's ends must lie on different sides of y, so yj - yi is not 0 in the division.
        // Each edge crossed to the right of x flips the answer.
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) {
            inside = !inside;
        }
    }
    return inside;
}

void WriteText(const fs::path& path, const std::string& text) {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary);
    out << text;
    // A failed open or write leaves the stream failed, so this one test also catches a directory
    // that could not be made.
    if (!out.flush()) {
        Fail(path);
    }
}

void WritePng(const fs::path& path, const Canvas& canvas, bool withAlpha) {
    const std::vector<std::uint8_t> bytes = canvas.Bytes(withAlpha);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(canvas.Width());
    image.height = static_cast<png_uint_32>(canvas.Height());
    image.format = withAlpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    const bool ok = png_image_write_to_file(&image, path.c_str(), 0, bytes.data(), 0, nullptr) != 0;
    png_image_free(&image);
    if (!ok) {
        Fail(path);
    }
}

void WriteJpeg(const fs::path& path, const Canvas& canvas) {
    const std::vector<std::uint8_t> bytes = canvas.Bytes(false);
    tjhandle handle = tjInitCompress();
    if (!handle) {
        Fail(path);
    }
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // A pitch of 0 means tightly packed rows, as Bytes makes them. The library allocates the
    // buffer because out is null, so tjFree must release it, after the copy.
    const bool ok = tjCompress2(handle, bytes.data(), canvas.Width(), 0, canvas.Height(), TJPF_RGB,
                                &out, &size, TJSAMP_444, 90, TJFLAG_ACCURATEDCT) == 0;
    std::string data;
    if (ok) {
        data.assign(reinterpret_cast<const char*>(out), size);
    }
    tjFree(out);
    tjDestroy(handle);
    if (!ok) {
        Fail(path);
    }
    WriteText(path, data);
}

std::string ToText(const Json& j) {
    return j.dump(2) + "\n";
}

Json SuccessDocument(Json result) {
    return {{"status", 200}, {"message", "success"}, {"result", std::move(result)}};
}

}  // namespace demo
