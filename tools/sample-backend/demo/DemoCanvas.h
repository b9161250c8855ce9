// The demo generator's drawing surface and the files it writes: an RGBA canvas painted with
// smooth-edged shapes, saved as PNG or JPEG, and the text and JSON documents beside the pictures.
//
//   Canvas flag(512, 256, kWhite, 1.0f);
//   flag.Fill([](double x, double y) { return y < 128; }, Rgb{221, 0, 0});
//   WriteJpeg(out / "flags" / "ger_bg.jpg", flag);
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace demo {

namespace fs = std::filesystem;

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
};

// "(r, g, b)", as the README lists colours.
std::string Text(Rgb c);

constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kBlack{0, 0, 0};

// Straight-alpha RGBA in floats; shapes are painted over it with 4x4 supersampled coverage so
// that edges are smooth but solid areas stay exactly the listed colour.
class Canvas {
public:
    Canvas(int width, int height, Rgb background, float alpha);

    int Width() const { return w; }
    int Height() const { return h; }

    // `inside(x, y)` in pixel coordinates; only pixels in [x0, x1) x [y0, y1) are looked at.
    void Fill(const std::function<bool(double, double)>& inside, Rgb colour, int x0 = 0, int y0 = 0,
              int x1 = 1 << 30, int y1 = 1 << 30);
    // Multiplies alpha by the coverage of `inside` (cuts the canvas to a shape).
    void Mask(const std::function<bool(double, double)>& inside);

    Rgb At(int x, int y) const;
    // RGB or RGBA bytes, rows from the top.
    std::vector<std::uint8_t> Bytes(bool withAlpha) const;

private:
    std::size_t Index(int x, int y) const { return (static_cast<std::size_t>(y) * w + x) * 4; }
    // How many of the pixel's 4 x 4 samples lie inside (0 to 16).
    static int Coverage(const std::function<bool(double, double)>& inside, int x, int y);
    static std::uint8_t Byte(float v);
    void Blend(int x, int y, Rgb c, float a);

    int w, h;
    std::vector<float> px;
};

// Whether (x, y) lies inside the polygon (even-odd rule).
bool InPolygon(const std::vector<std::pair<double, double>>& poly, double x, double y);

// Writing stops the program with a message naming the file that could not be written.
void WriteText(const fs::path& path, const std::string& text);
void WritePng(const fs::path& path, const Canvas& canvas, bool withAlpha);
void WriteJpeg(const fs::path& path, const Canvas& canvas);

// Key order as written, so that the generated files read like the backend's.
using Json = nlohmann::ordered_json;

// Indented by two, with a final newline.
std::string ToText(const Json& j);
// The backend's answer around a result.
Json SuccessDocument(Json result);

}  // namespace demo
