// klo-make-demo-pictures: writes the sample backend's demo data set (pictures, match and
// filter documents, and the README that says which colour is where) into a folder.
//
//   klo-make-demo-pictures tools/sample-backend/data
//
// Everything is drawn from the tables below with a fixed pseudo-random sequence, so running it
// again reproduces the committed files.
#include <png.h>
#include <turbojpeg.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// ---------------------------------------------------------------------------------------------
// Drawing

struct Rgb {
    // Channels default to 0, so a value-initialised Rgb is black. Alpha is not part of it; Canvas
    // keeps that separately for each pixel.
    std::uint8_t r = 0, g = 0, b = 0;
};

// Formats a colour as "(r, g, b)" for the README. std::to_string takes the channels as integers,
// so they come out as decimal numbers and not as characters.
std::string Text(Rgb c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) +
           ")";
}

constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kBlack{0, 0, 0};

// Straight-alpha RGBA in floats; shapes are painted over it with 4x4 supersampled coverage so
// that edges are smooth but solid areas stay exactly the listed colour.
class Canvas {
public:
    // Colours are stored as 0..255 and alpha as 0..1, four floats per pixel, row after row. An
    // alpha of 1 gives an opaque picture; 0 gives an empty layer whose background colour never
    // shows through, because Blend weights it by that alpha.
    Canvas(int width, int height, Rgb background, float alpha)
        : w(width), h(height), px(static_cast<std::size_t>(width) * height * 4) {
        for (std::size_t i = 0; i < px.size(); i += 4) {
            px[i] = background.r;
            px[i + 1] = background.g;
            px[i + 2] = background.b;
            px[i + 3] = alpha;
        }
    }

    int Width() const { return w; }
    int Height() const { return h; }

    // `inside(x, y)` in pixel coordinates; only pixels in [x0, x1) x [y0, y1) are looked at.
    void Fill(const std::function<bool(double, double)>& inside, Rgb colour, int x0 = 0, int y0 = 0,
              int x1 = 1 << 30, int y1 = 1 << 30) {
        // The requested box is clipped to the canvas here, so callers may pass one that reaches
        // outside. The default upper limit of 1 << 30 simply becomes the canvas size.
        for (int y = std::max(y0, 0); y < std::min(y1, h); ++y) {
            for (int x = std::max(x0, 0); x < std::min(x1, w); ++x) {
                int hits = 0;
                for (int sy = 0; sy < 4; ++sy) {
                    for (int sx = 0; sx < 4; ++sx) {
                        // Samples sit at the centres of a 4x4 grid within the pixel, at offsets
                        // 0.125, 0.375, 0.625 and 0.875. A shape therefore never gets tested
                        // exactly on a whole pixel coordinate, and an edge at a whole pixel splits
                        // no pixel.
                        hits += inside(x + (sx + 0.5) / 4.0, y + (sy + 0.5) / 4.0) ? 1 : 0;
                    }
                }
                // With all 16 samples inside, the coverage is exactly 1 and Blend replaces the
                // pixel by the listed colour. With 8 inside it mixes half and half. Pixels without
                // a hit stay untouched.
                if (hits > 0) {
                    Blend(x, y, colour, hits / 16.0f);
                }
            }
        }
    }

    // Multiplies alpha by the coverage of `inside` (cuts the canvas to a shape).
    void Mask(const std::function<bool(double, double)>& inside) {
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                int hits = 0;
                for (int sy = 0; sy < 4; ++sy) {
                    for (int sx = 0; sx < 4; ++sx) {
                        hits += inside(x + (sx + 0.5) / 4.0, y + (sy + 0.5) / 4.0) ? 1 : 0;
                    }
                }
                // Only alpha changes; the colour underneath stays as painted. Masking twice
                // multiplies the coverages, so edge pixels would get fainter each time.
                px[Index(x, y) + 3] *= hits / 16.0f;
            }
        }
    }

    // Reads the colour alone and ignores alpha. The coordinates are not checked, so x must lie in
    // 0..w-1 and y in 0..h-1.
    Rgb At(int x, int y) const {
        const std::size_t i = Index(x, y);
        return Rgb{Byte(px[i]), Byte(px[i + 1]), Byte(px[i + 2])};
    }

    // Packs the canvas for the image writers: rows from top to bottom without padding, 4 bytes per
    // pixel with alpha and 3 without. Both writers rely on this tight layout when they pass 0 as
    // the row stride.
    std::vector<std::uint8_t> Bytes(bool withAlpha) const {
        std::vector<std::uint8_t> out;
        out.reserve(static_cast<std::size_t>(w) * h * (withAlpha ? 4 : 3));
        for (std::size_t i = 0; i < px.size(); i += 4) {
            // Fully transparent pixels carry no colour; keep them uniform so they compress.
            const bool clear = withAlpha && px[i + 3] <= 0.0f;
            for (int c = 0; c < 3; ++c) {
                out.push_back(clear ? 0 : Byte(px[i + c]));
            }
            if (withAlpha) {
                // Alpha goes from 0..1 to 0..255 here, unlike the colour channels, which already
                // have that range. Half coverage gives 127.5, which rounds to 128.
                out.push_back(Byte(px[i + 3] * 255.0f));
            }
        }
        return out;
    }

private:
    // The cast comes before the multiplication so that the offset is computed in size_t and not in
    // int.
    std::size_t Index(int x, int y) const { return (static_cast<std::size_t>(y) * w + x) * 4; }
    // Rounds to the nearest integer and clamps before narrowing. Without the clamp, a value that
    // rounding pushed to 256 would wrap to 0. The limits are long because std::clamp needs the
    // same type that lround returns.
    static std::uint8_t Byte(float v) {
        return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
    }
    // Paints colour c with coverage a over the pixel. As alpha is straight, the mixed colour has
    // to be divided by the resulting alpha. On an empty pixel, a = 0.5 gives below = 0 and out =
    // 0.5, so the colour is (c * 0.5) / 0.5 = c: edges over transparency keep the pure colour
    // instead of darkening. On an opaque pixel the same a gives the plain average and alpha stays
    // 1.
    void Blend(int x, int y, Rgb c, float a) {
        const std::size_t i = Index(x, y);
        const float below = px[i + 3] * (1.0f - a);
        const float out = a + below;
        const float src[3] = {float(c.r), float(c.g), float(c.b)};
        for (int k = 0; k < 3; ++k) {
            // The test on out avoids dividing by zero where both the paint and the pixel below are
            // fully transparent.
            px[i + k] = out > 0 ? (src[k] * a + px[i + k] * below) / out : 0.0f;
        }
        px[i + 3] = out;
    }

    int w, h;
    std::vector<float> px;
};

// Even-odd test: counts how often a ray from (x, y) towards larger x crosses an edge; an odd count
// means inside. The points may run in either direction, and the polygon closes itself because j
// starts at the last point. An empty list gives false, since the loop never runs.
bool InPolygon(const std::vector<std::pair<double, double>>& poly, double x, double y) {
    bool inside = false;
    for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const auto [xi, yi] = poly[i];
        const auto [xj, yj] = poly[j];
        // The first half holds only when the edge's ends lie on different sides of y. That skips
        // horizontal edges, so yj - yi is never 0 in the division, and it counts a point shared by
        // two edges consistently.
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) {
            inside = !inside;
        }
    }
    return inside;
}

// A shape in flag units: u across, v down, both 0..1; `aspect` = width / height, for shapes
// that must stay round or evenly thick on any canvas.
using FlagShape = std::function<bool(double u, double v, double aspect)>;

// A painted part of a flag. Position in the list is depth: Paint goes from front to back of the
// vector, so later layers cover earlier ones.
struct Layer {
    FlagShape shape;
    Rgb colour;
};

// Covers the whole flag; used as the bottom layer for a plain field.
FlagShape All() {
    return [](double, double, double) { return true; };
}
// The upper limits are excluded, so two boxes that share an edge never claim the same sample.
FlagShape Box(double u0, double v0, double u1, double v1) {
    return [=](double u, double v, double) { return u >= u0 && u < u1 && v >= v0 && v < v1; };
}
FlagShape Disc(double radius) {  // centred, radius in flag heights
    return [=](double u, double v, double a) {
        // Scaling u by the aspect expresses both distances in flag heights, which keeps the disc
        // round. On the 512x256 flag a is 2, and a radius of 0.25 is 64 pixels in both directions.
        const double du = (u - 0.5) * a, dv = v - 0.5;
        return du * du + dv * dv <= radius * radius;
    };
}
FlagShape Poly(std::vector<std::pair<double, double>> points) {
    // The points are moved into the returned function, which owns them and can outlive the
    // caller's list. The aspect is ignored, so polygons stretch with the canvas.
    return [points = std::move(points)](double u, double v, double) {
        return InPolygon(points, u, v);
    };
}
// The Nordic cross, its upright at `at` across; half thickness in flag heights.
FlagShape NordicCross(double halfThickness, double at = 0.375) {
    // The bar's distance is already in flag heights; the upright's needs the aspect to get the
    // same thickness. With 0.07 on the 512x256 flag, both reach 17.92 pixels to either side, the
    // upright around x = 0.375 * 512 = 192.
    return [=](double u, double v, double a) {
        return std::abs(v - 0.5) <= halfThickness || std::abs(u - at) * a <= halfThickness;
    };
}
// Two crossed bars of equal size around the middle, measured in flag heights so that they stay
// equal on any canvas. With (0.1, 0.3125) on a 256-pixel-high flag, each arm is 51.2 pixels thick
// and ends 80 pixels from the centre.
FlagShape CentredCross(double halfThickness, double halfLength) {
    return [=](double u, double v, double a) {
        const double du = std::abs(u - 0.5) * a, dv = std::abs(v - 0.5);
        return (du <= halfThickness && dv <= halfLength) ||
               (dv <= halfThickness && du <= halfLength);
    };
}

// Turns weighted bands into boxes, from the top down when horizontal, otherwise from left to
// right. Weights are relative: 1, 2, 1 gives the ranges 0 to 0.25, 0.25 to 0.75 and 0.75 to 1. No
// bands give no layers.
std::vector<Layer> Stripes(bool horizontal, std::vector<std::pair<Rgb, double>> bands) {
    double total = 0;
    for (const auto& b : bands) {
        total += b.second;
    }
    std::vector<Layer> layers;
    double at = 0;
    for (const auto& [colour, weight] : bands) {
        // One band's end and the next band's start come from the same sum divided by the same
        // total, so they are the identical number and no sample falls between two bands or into
        // both.
        const double from = at / total, to = (at + weight) / total;
        at += weight;
        layers.push_back({horizontal ? Box(0, from, 1, to) : Box(from, 0, to, 1), colour});
    }
    return layers;
}
// Equal horizontal bands, listed from top to bottom.
std::vector<Layer> H(std::vector<Rgb> colours) {
    std::vector<std::pair<Rgb, double>> bands;
    for (Rgb c : colours) {
        bands.push_back({c, 1.0});
    }
    return Stripes(true, bands);
}
// Equal vertical bands, listed from left to right.
std::vector<Layer> V(std::vector<Rgb> colours) {
    std::vector<std::pair<Rgb, double>> bands;
    for (Rgb c : colours) {
        bands.push_back({c, 1.0});
    }
    return Stripes(false, bands);
}
// Puts more on top of base by appending it. Both lists are taken by value, so the caller's copies
// stay as they were.
std::vector<Layer> With(std::vector<Layer> base, std::vector<Layer> more) {
    base.insert(base.end(), more.begin(), more.end());
    return base;
}

// Paints the layers in list order, converting each sample's pixel position to flag units. Since u
// and v both run 0..1 on any canvas, a square one gets the whole flag squeezed rather than
// cropped; shapes that use the aspect correct for that.
void Paint(Canvas& canvas, const std::vector<Layer>& layers) {
    const double w = canvas.Width(), h = canvas.Height();
    for (const Layer& layer : layers) {
        canvas.Fill([&](double x, double y) { return layer.shape(x / w, y / h, w / h); },
                    layer.colour);
    }
}

// ---------------------------------------------------------------------------------------------
// Files

[[noreturn]] void Fail(const fs::path& path) {
    // Ends the program at the first file that cannot be written. Because this never returns,
    // callers may go on afterwards as if the step had succeeded. Files written before it stay in
    // the folder.
    std::cerr << "klo-make-demo-pictures: cannot write " << path << '\n';
    std::exit(1);
}

// Creates missing folders first. An error there is not reported on its own, because opening the
// file then fails and is caught below. Binary mode keeps line ends as they are and lets WriteJpeg
// send its bytes through here as well.
void WriteText(const fs::path& path, const std::string& text) {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary);
    out << text;
    // Flushing before the test matters: the text may still sit in the stream's buffer, and a full
    // disk would show up only once it is written out. A file that could not be opened fails here
    // too.
    if (!out.flush()) {
        Fail(path);
    }
}

// Uses libpng's simplified interface, which needs a zeroed png_image with its version set before
// the call. The format must agree with what Bytes returned: 4 bytes per pixel with alpha, 3
// without.
void WritePng(const fs::path& path, const Canvas& canvas, bool withAlpha) {
    const std::vector<std::uint8_t> bytes = canvas.Bytes(withAlpha);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(canvas.Width());
    image.height = static_cast<png_uint_32>(canvas.Height());
    image.format = withAlpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    // The zeros stand for no conversion to 8 bits, as the data already has them, and for the
    // default row stride, meaning rows without padding.
    const bool ok = png_image_write_to_file(&image, path.c_str(), 0, bytes.data(), 0, nullptr) != 0;
    png_image_free(&image);
    if (!ok) {
        Fail(path);
    }
}

// JPEG holds no alpha, so the canvas should be opaque; colours of transparent pixels would be
// written as they are. The file is compressed in memory and then saved by WriteText, which also
// creates the folder.
void WriteJpeg(const fs::path& path, const Canvas& canvas) {
    const std::vector<std::uint8_t> bytes = canvas.Bytes(false);
    tjhandle handle = tjInitCompress();
    if (!handle) {
        Fail(path);
    }
    // A null pointer with size 0 asks TurboJPEG to allocate the output itself. That memory belongs
    // to this function and has to go back through tjFree.
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // 4:4:4 sampling keeps the colour channels at full resolution, so colours do not bleed across
    // the hard edges of stripes and shapes. A pitch of 0 means rows without padding.
    const bool ok = tjCompress2(handle, bytes.data(), canvas.Width(), 0, canvas.Height(), TJPF_RGB,
                                &out, &size, TJSAMP_444, 90, TJFLAG_ACCURATEDCT) == 0;
    std::string data;
    if (ok) {
        // The bytes are copied before tjFree releases the buffer. The failure check waits until
        // both the buffer and the handle have been released.
        data.assign(reinterpret_cast<const char*>(out), size);
    }
    tjFree(out);
    tjDestroy(handle);
    if (!ok) {
        Fail(path);
    }
    WriteText(path, data);
}

// Key order as written, so that the generated files read like the backend's.
using Json = nlohmann::ordered_json;

// Indents by two spaces and ends with a line break. dump throws on strings that are not valid
// UTF-8, so the names in the tables must stay UTF-8.
std::string ToText(const Json& j) {
    return j.dump(2) + "\n";
}

// A fixed pseudo-random sequence (SplitMix64), so every run writes the same files.
class Random {
public:
    explicit Random(std::uint64_t seed) : state(seed) {}
    // Adds a fixed odd step to the state and scrambles the result. The arithmetic is unsigned and
    // meant to wrap at 64 bits. The output depends only on the seed and on how many values were
    // drawn before, so adding, removing or moving a draw changes every later value from the same
    // generator.
    std::uint64_t Next() {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Gives a number in 0..n-1. For n <= 0 it returns 0 without drawing, so such a call does not
    // advance the sequence.
    int Below(int n) {
        return n <= 0 ? 0 : static_cast<int>(Next() % static_cast<std::uint64_t>(n));
    }

private:
    std::uint64_t state;
};

// ---------------------------------------------------------------------------------------------
// Teams

struct Team {
    std::string code;  // file names: flags/<code>_round.png, photos/<code>_1.png, ...
    std::string name;
    std::string flagText;  // how the flag looks, for the README
    std::vector<Layer> flag;
    Rgb jersey, trim;
    // MakeTeam pairs these into player names and indexes both with values modulo 6. Each list
    // should hold six different names, or players of one team could share a full name.
    std::array<std::string, 6> first, last;
};

// A team's position in this list matters beyond the README: it picks the skin and hair colours of
// its photos and its shirt numbers. Inserting a team anywhere but at the end therefore changes the
// files of those after it. The descriptions are built with Text from the same constants as the
// flags, so the two agree.
std::vector<Team> Teams() {
    const Rgb fraBlue{0, 85, 164}, fraRed{239, 65, 53};
    const Rgb gerRed{221, 0, 0}, gerGold{255, 206, 0};
    const Rgb denRed{200, 16, 46};
    const Rgb sweBlue{0, 106, 167}, sweYellow{254, 204, 0};
    const Rgb norRed{186, 12, 47}, norBlue{0, 32, 91};
    const Rgb espRed{170, 21, 27}, espYellow{241, 191, 0};
    const Rgb croRed{255, 0, 0}, croBlue{23, 23, 150};
    const Rgb islBlue{2, 82, 156}, islRed{220, 30, 53};
    const Rgb hunRed{206, 41, 57}, hunGreen{71, 112, 80};
    const Rgb porGreen{0, 102, 0}, porRed{255, 0, 0};
    const Rgb braGreen{0, 156, 59}, braYellow{255, 223, 0}, braBlue{0, 39, 118};
    const Rgb argBlue{116, 172, 223}, argSun{246, 180, 14};
    const Rgb egyRed{206, 17, 38};
    const Rgb farBlue{0, 101, 189}, farRed{237, 41, 57};
    const Rgb nedRed{174, 28, 40}, nedBlue{33, 70, 139}, nedOrange{255, 102, 0};
    const Rgb srbRed{198, 54, 60}, srbBlue{12, 64, 118};
    const Rgb sloBlue{0, 93, 164}, sloRed{237, 28, 36};
    const Rgb autRed{200, 16, 46};
    const Rgb qatMaroon{138, 21, 56};
    const Rgb ksaGreen{0, 108, 53};
    const Rgb tunRed{231, 0, 19};
    const Rgb jpnRed{188, 0, 45};
    const Rgb suiRed{255, 0, 0};
    const Rgb mkdRed{206, 32, 39}, mkdYellow{248, 233, 49};
    const Rgb itaGreen{0, 146, 70}, itaRed{206, 43, 55}, itaBlue{0, 102, 204};
    const Rgb belYellow{253, 218, 36}, belRed{239, 51, 64};

    // The serrated edge of Qatar's white band: nine points.
    const FlagShape qatWhite = [](double u, double v, double) {
        // v * 9 splits the height into nine teeth, and phase runs from 0 to 1 within each. tooth
        // climbs from 0 to 1 and falls back, so the white edge moves between u = 0.25 and 0.32. At
        // v = 1/18 the phase is 0.5, tooth is 1 and the edge is at 0.32.
        const double phase = std::fmod(v * 9.0, 1.0);
        const double tooth = phase < 0.5 ? phase * 2.0 : (1.0 - phase) * 2.0;
        return u < 0.25 + 0.07 * tooth;
    };
    // North Macedonia's sun: eight rays widening towards the edges.
    std::vector<Layer> mkdRays;
    // Each ray is a triangle with its tip at the centre and its base on the flag's border: first
    // the upright and level ones, then the four towards the corners.
    for (const auto& ray : std::vector<std::vector<std::pair<double, double>>>{
             {{0.5, 0.5}, {0.44, 0.0}, {0.56, 0.0}},
             {{0.5, 0.5}, {0.44, 1.0}, {0.56, 1.0}},
             {{0.5, 0.5}, {0.0, 0.4}, {0.0, 0.6}},
             {{0.5, 0.5}, {1.0, 0.4}, {1.0, 0.6}},
             {{0.5, 0.5}, {0.0, 0.0}, {0.1, 0.0}},
             {{0.5, 0.5}, {1.0, 0.0}, {0.9, 0.0}},
             {{0.5, 0.5}, {0.0, 1.0}, {0.1, 1.0}},
             {{0.5, 0.5}, {1.0, 1.0}, {0.9, 1.0}},
         }) {
        mkdRays.push_back({Poly(ray), mkdYellow});
    }
    // The rays taper to nothing at the centre, so this disc is what makes the middle solid yellow,
    // the colour WriteFlags reads there.
    mkdRays.push_back({Disc(0.14), mkdYellow});

    // Layer order carries meaning in these entries. Norway paints a white cross with half
    // thickness 0.125 and then a blue one with 0.0625 over it, which leaves a white edge of 0.0625
    // flag heights on each side. Swapped, the white cross would hide the blue one.
    return {
        {"fra",
         "France",
         "vertical blue " + Text(fraBlue) + " / white / red " + Text(fraRed),
         V({fraBlue, kWhite, fraRed}),
         fraBlue,
         fraRed,
         {"Lucas", "Hugo", "Théo", "Nathan", "Baptiste", "Julien"},
         {"Martin", "Bernard", "Dubois", "Lefèvre", "Moreau", "Girard"}},
        {"ger",
         "Germany",
         "horizontal black / red " + Text(gerRed) + " / gold " + Text(gerGold),
         H({kBlack, gerRed, gerGold}),
         kBlack,
         gerGold,
         {"Jonas", "Lukas", "Felix", "Tobias", "Niklas", "Florian"},
         {"Müller", "Schmidt", "Schneider", "Fischer", "Weber", "Becker"}},
        {"den",
         "Denmark",
         "red " + Text(denRed) + " with a white Nordic cross",
         With({{All(), denRed}}, {{NordicCross(0.07), kWhite}}),
         denRed,
         kWhite,
         {"Mads", "Mikkel", "Rasmus", "Magnus", "Emil", "Jesper"},
         {"Jensen", "Nielsen", "Hansen", "Pedersen", "Sørensen", "Larsen"}},
        {"swe",
         "Sweden",
         "blue " + Text(sweBlue) + " with a yellow " + Text(sweYellow) + " Nordic cross",
         With({{All(), sweBlue}}, {{NordicCross(0.1), sweYellow}}),
         sweYellow,
         sweBlue,
         {"Oscar", "Viktor", "Albin", "Erik", "Jonathan", "Hampus"},
         {"Andersson", "Johansson", "Karlsson", "Nilsson", "Lindberg", "Ekström"}},
        {"nor",
         "Norway",
         "red " + Text(norRed) + " with a white-edged blue " + Text(norBlue) + " Nordic cross",
         With({{All(), norRed}}, {{NordicCross(0.125), kWhite}, {NordicCross(0.0625), norBlue}}),
         norRed,
         norBlue,
         {"Sander", "Eirik", "Sondre", "Håkon", "Kristian", "Harald"},
         {"Olsen", "Berg", "Haugen", "Johansen", "Dahl", "Solberg"}},
        {"esp",
         "Spain",
         "horizontal red " + Text(espRed) + " / yellow " + Text(espYellow) + " (double) / red",
         Stripes(true, {{espRed, 1}, {espYellow, 2}, {espRed, 1}}),
         espRed,
         espYellow,
         {"Álvaro", "Daniel", "Jorge", "Adrián", "Sergio", "Pablo"},
         {"García", "Fernández", "López", "Martínez", "Sánchez", "Romero"}},
        {"cro",
         "Croatia",
         "horizontal red " + Text(croRed) + " / white / blue " + Text(croBlue),
         H({croRed, kWhite, croBlue}),
         croRed,
         kWhite,
         {"Luka", "Ivan", "Marko", "Domagoj", "Igor", "Filip"},
         {"Horvat", "Kovačević", "Babić", "Marić", "Jurić", "Novak"}},
        {"isl",
         "Iceland",
         "blue " + Text(islBlue) + " with a white-edged red " + Text(islRed) + " Nordic cross",
         With({{All(), islBlue}}, {{NordicCross(0.11), kWhite}, {NordicCross(0.055), islRed}}),
         islBlue,
         islRed,
         {"Ólafur", "Gísli", "Aron", "Bjarki", "Elvar", "Sigurður"},
         {"Jónsson", "Gunnarsson", "Guðmundsson", "Sigurðsson", "Pálsson", "Stefánsson"}},
        {"hun",
         "Hungary",
         "horizontal red " + Text(hunRed) + " / white / green " + Text(hunGreen),
         H({hunRed, kWhite, hunGreen}),
         hunRed,
         hunGreen,
         {"Bence", "Máté", "Dániel", "Zoltán", "Gergő", "Péter"},
         {"Nagy", "Kovács", "Tóth", "Szabó", "Horváth", "Varga"}},
        {"por",
         "Portugal",
         "vertical green " + Text(porGreen) + " (2/5) / red " + Text(porRed),
         Stripes(false, {{porGreen, 2}, {porRed, 3}}),
         porRed,
         porGreen,
         {"João", "Diogo", "Rui", "Tiago", "Miguel", "André"},
         {"Silva", "Santos", "Ferreira", "Costa", "Pereira", "Rodrigues"}},
        {"bra",
         "Brazil",
         "green " + Text(braGreen) + ", yellow " + Text(braYellow) + " rhombus, blue " +
             Text(braBlue) + " disc",
         {{All(), braGreen},
          {Poly({{0.085, 0.5}, {0.5, 0.09}, {0.915, 0.5}, {0.5, 0.91}}), braYellow},
          {Disc(0.25), braBlue}},
         braYellow,
         braGreen,
         {"Thiago", "Rafael", "Gustavo", "Felipe", "Leonardo", "Bruno"},
         {"Souza", "Oliveira", "Lima", "Carvalho", "Almeida", "Ribeiro"}},
        {"arg",
         "Argentina",
         "horizontal light blue " + Text(argBlue) + " / white / light blue, gold " + Text(argSun) +
             " sun disc",
         With(H({argBlue, kWhite, argBlue}), {{Disc(0.1), argSun}}),
         argBlue,
         kWhite,
         {"Matías", "Federico", "Santiago", "Nicolás", "Ignacio", "Tomás"},
         {"González", "Rodríguez", "Fernández", "Pérez", "Gómez", "Díaz"}},
        {"egy",
         "Egypt",
         "horizontal red " + Text(egyRed) + " / white / black",
         H({egyRed, kWhite, kBlack}),
         egyRed,
         kBlack,
         {"Ahmed", "Mohamed", "Omar", "Youssef", "Karim", "Mostafa"},
         {"Hassan", "Ibrahim", "Mahmoud", "Sayed", "Abdelrahman", "Fathy"}},
        {"far",
         "Faroe Islands",
         "white with a blue-edged " + Text(farBlue) + " red " + Text(farRed) + " Nordic cross",
         With({{All(), kWhite}}, {{NordicCross(0.11), farBlue}, {NordicCross(0.055), farRed}}),
         farBlue,
         farRed,
         {"Elias", "Hákun", "Rói", "Pauli", "Óli", "Jóannes"},
         {"Joensen", "Hansen", "Poulsen", "Olsen", "Jacobsen", "Mortensen"}},
        {"ned",
         "Netherlands",
         "horizontal red " + Text(nedRed) + " / white / blue " + Text(nedBlue),
         H({nedRed, kWhite, nedBlue}),
         nedOrange,
         nedBlue,
         {"Daan", "Bram", "Luuk", "Jesse", "Sven", "Ruben"},
         {"de Jong", "Jansen", "de Vries", "van Dijk", "Bakker", "Visser"}},
        {"srb",
         "Serbia",
         "horizontal red " + Text(srbRed) + " / blue " + Text(srbBlue) + " / white",
         H({srbRed, srbBlue, kWhite}),
         srbRed,
         srbBlue,
         {"Nikola", "Stefan", "Miloš", "Uroš", "Nemanja", "Petar"},
         {"Jovanović", "Petrović", "Nikolić", "Marković", "Đorđević", "Stojanović"}},
        {"slo",
         "Slovenia",
         "horizontal white / blue " + Text(sloBlue) + " / red " + Text(sloRed),
         H({kWhite, sloBlue, sloRed}),
         sloBlue,
         sloRed,
         {"Žiga", "Jure", "Blaž", "Matej", "Rok", "Aleš"},
         {"Novak", "Horvat", "Krajnc", "Zupančič", "Potočnik", "Kovač"}},
        {"aut",
         "Austria",
         "horizontal red " + Text(autRed) + " / white / red",
         H({autRed, kWhite, autRed}),
         autRed,
         kWhite,
         {"Lukas", "Maximilian", "Sebastian", "Fabian", "Dominik", "Raphael"},
         {"Gruber", "Huber", "Bauer", "Wagner", "Pichler", "Steiner"}},
        {"qat",
         "Qatar",
         "maroon " + Text(qatMaroon) + " with a serrated white band at the hoist",
         {{All(), qatMaroon}, {qatWhite, kWhite}},
         qatMaroon,
         kWhite,
         {"Abdulla", "Hamad", "Khalid", "Yousef", "Ali", "Rashid"},
         {"Al-Kuwari", "Al-Marri", "Al-Sulaiti", "Al-Naimi", "Al-Hajri", "Al-Mohannadi"}},
        {"ksa",
         "Saudi Arabia",
         "green " + Text(ksaGreen) + " with a white bar below the centre",
         {{All(), ksaGreen}, {Box(0.25, 0.7, 0.75, 0.76), kWhite}},
         ksaGreen,
         kWhite,
         {"Faisal", "Sultan", "Turki", "Nawaf", "Saad", "Majed"},
         {"Al-Otaibi", "Al-Harbi", "Al-Qahtani", "Al-Ghamdi", "Al-Zahrani", "Al-Shehri"}},
        {"tun",
         "Tunisia",
         "red " + Text(tunRed) + " with a white disc",
         {{All(), tunRed}, {Disc(0.25), kWhite}},
         tunRed,
         kWhite,
         {"Amine", "Yassine", "Oussama", "Mehdi", "Skander", "Wael"},
         {"Ben Ali", "Trabelsi", "Jaziri", "Gharbi", "Mejri", "Chaabane"}},
        {"jpn",
         "Japan",
         "white with a red " + Text(jpnRed) + " disc",
         {{All(), kWhite}, {Disc(0.3), jpnRed}},
         jpnRed,
         kWhite,
         {"Haruto", "Ren", "Yuto", "Sota", "Kaito", "Riku"},
         {"Sato", "Suzuki", "Takahashi", "Tanaka", "Watanabe", "Ito"}},
        {"sui",
         "Switzerland",
         "red " + Text(suiRed) + " with a white cross in the middle",
         {{All(), suiRed}, {CentredCross(0.1, 0.3125), kWhite}},
         suiRed,
         kWhite,
         {"Noah", "Luca", "Nico", "Jan", "Lars", "Andrin"},
         {"Meier", "Keller", "Frei", "Baumann", "Brunner", "Zürcher"}},
        {"mkd",
         "North Macedonia",
         "red " + Text(mkdRed) + " with a yellow " + Text(mkdYellow) + " eight-rayed sun",
         With({{All(), mkdRed}}, mkdRays),
         mkdRed,
         mkdYellow,
         {"Aleksandar", "Darko", "Goran", "Kiril", "Vlatko", "Dejan"},
         {"Stojanovski", "Petrovski", "Nikolovski", "Kostov", "Ristovski", "Trajkovski"}},
        {"ita",
         "Italy",
         "vertical green " + Text(itaGreen) + " / white / red " + Text(itaRed),
         V({itaGreen, kWhite, itaRed}),
         itaBlue,
         kWhite,
         {"Marco", "Andrea", "Luca", "Davide", "Matteo", "Simone"},
         {"Rossi", "Russo", "Ferrari", "Esposito", "Bianchi", "Romano"}},
        {"bel",
         "Belgium",
         "vertical black / yellow " + Text(belYellow) + " / red " + Text(belRed),
         V({kBlack, belYellow, belRed}),
         belRed,
         kBlack,
         {"Arthur", "Louis", "Jules", "Wout", "Thomas", "Milan"},
         {"Peeters", "Janssens", "Maes", "Jacobs", "Claes", "Wouters"}},
    };
}

// Returns a reference into the vector, not a copy: MatchJson subtracts addresses to get the team's
// index. The vector must outlive the reference and must not grow meanwhile. If a code appeared
// twice, the first entry would win.
const Team& Find(const std::vector<Team>& teams, const std::string& code) {
    for (const Team& t : teams) {
        if (t.code == code) {
            return t;
        }
    }
    std::cerr << "no team " << code << '\n';
    std::exit(1);
}

// ---------------------------------------------------------------------------------------------
// Pictures

constexpr int kRoundSize = 128;
// Twice as wide as high, while the round flag is square. The shapes get the aspect for this
// reason, as one layer list is painted on both.
constexpr int kBackgroundWidth = 512, kBackgroundHeight = 256;
// WritePhotos has its coordinates written out for this size, so changing it here alone would shift
// or cut the figure.
constexpr int kPhotoWidth = 128, kPhotoHeight = 160;
// One background for each of a team's two photos, indexed by n. The README text repeats both
// values.
constexpr Rgb kPhotoBackground[2] = {{232, 232, 232}, {190, 205, 225}};
// The number of entries here and in kHair is also written out in the modulo expressions in
// WritePhotos; keep them in step.
constexpr Rgb kSkin[5] = {
    {241, 194, 160}, {224, 172, 105}, {198, 134, 66}, {141, 85, 36}, {255, 219, 172}};
constexpr Rgb kHair[4] = {{40, 30, 20}, {90, 60, 30}, {200, 160, 90}, {20, 20, 20}};

// A flag cut to a circle with a transparent outside, and a full flag for card backgrounds.
Rgb WriteFlags(const fs::path& out, const Team& team) {
    // Starts opaque white and is painted as a full square first; the circle is cut afterwards.
    Canvas round(kRoundSize, kRoundSize, kWhite, 1.0f);
    Paint(round, team.flag);
    // Pixel (64, 64) is the one just right of and below the exact middle, covering u and v from
    // 0.5 to about 0.508. Cutting the circle leaves colours alone, so this value also holds for
    // the finished picture.
    const Rgb centre = round.At(kRoundSize / 2, kRoundSize / 2);
    // The literals belong to a size of 128: centre 64 and radius 62, which leaves a transparent
    // margin of 2 pixels at the middle of each side. A different kRoundSize needs new values here.
    round.Mask([](double x, double y) {
        const double dx = x - 64.0, dy = y - 64.0;
        return dx * dx + dy * dy <= 62.0 * 62.0;
    });
    WritePng(out / "flags" / (team.code + "_round.png"), round, true);
    // The wide flag is painted afresh from the layers instead of being scaled up, so its edges are
    // sharp and its discs and crosses keep their proportions.
    Canvas background(kBackgroundWidth, kBackgroundHeight, kWhite, 1.0f);
    Paint(background, team.flag);
    WriteJpeg(out / "flags" / (team.code + "_bg.jpg"), background);
    return centre;
}

// Two head-and-shoulders pictures per team in the team's jersey: _1 as PNG, _2 as JPEG.
void WritePhotos(const fs::path& out, const Team& team, int teamIndex) {
    for (int n = 0; n < 2; ++n) {
        Canvas photo(kPhotoWidth, kPhotoHeight, kPhotoBackground[n], 1.0f);
        // The two photos of a team use neighbouring entries, so they differ in skin and hair. Team
        // 3 gets skin 6 % 5 = 1 and hair 3 for the first photo, and skin 7 % 5 = 2 and hair 4 % 4
        // = 0 for the second.
        const Rgb skin = kSkin[(teamIndex * 2 + n) % 5];
        const Rgb hair = kHair[(teamIndex + n) % 4];
        // The neck comes first because both of its ends get covered: the jersey starts at y = 106
        // and the head reaches down to y = 96, while the neck spans 86 to 112.
        photo.Fill([](double x, double y) { return x >= 54 && x < 74 && y >= 86 && y < 112; },
                   skin);
        // The shoulders are the top of an ellipse whose centre, y = 178, lies below the picture's
        // lower edge at 160. Its highest point is 178 - 72 = 106.
        photo.Fill(
            [](double x, double y) {
                const double dx = (x - 64) / 60, dy = (y - 178) / 72;
                return dx * dx + dy * dy <= 1;
            },
            team.jersey);
        // The same ellipse as the jersey, limited to ten rows, so the stripe ends exactly at the
        // jersey's outline. Change both together, and keep this after the jersey, which would
        // otherwise cover it.
        photo.Fill(
            [](double x, double y) {
                const double dx = (x - 64) / 60, dy = (y - 178) / 72;
                return dx * dx + dy * dy <= 1 && y >= 128 && y < 138;
            },
            team.trim);
        // The head is an ellipse around (64, 64), 52 pixels wide and 64 high, painted over the top
        // of the neck.
        photo.Fill(
            [](double x, double y) {
                const double dx = (x - 64) / 26, dy = (y - 64) / 32;
                return dx * dx + dy * dy <= 1;
            },
            skin);
        // The hair is painted over the head and is slightly wider, so it also covers the sides of
        // the forehead. It starts at y = 50 - 22 = 28, and the cut at 52 leaves the face below it
        // free.
        photo.Fill(
            [](double x, double y) {
                const double dx = (x - 64) / 28, dy = (y - 50) / 22;
                return dx * dx + dy * dy <= 1 && y < 52;
            },
            hair);
        // File numbers start at 1, hence n + 1. The names and extensions must match the photo
        // addresses that MakeTeam puts into the documents.
        const std::string base = "photos/" + team.code + "_" + std::to_string(n + 1);
        if (n == 0) {
            WritePng(out / (base + ".png"), photo, false);
        } else {
            WriteJpeg(out / (base + ".jpg"), photo);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Matches

enum class Status { NotStarted, Running, Finished };

// One row of a match table, filled by position, so the order of the fields has to follow the
// tables in DemoDay and UpcomingDay.
struct MatchPlan {
    // Names the details file and, read as a number, seeds the match's statistics. It must start
    // with digits and be unique within its competition.
    std::string id;
    std::string home, away;  // team codes
    Status status;
    std::string time;    // local kick-off "HH:mm"
    std::string period;  // match_period
    int homeScore, awayScore;
    double played;  // share of the match played, scales the statistics
    std::string venue, city, group, number;
    // Stands last with a default so that rows can leave it out. MakeTeam has 16 positions and
    // shirt numbers, which is the upper limit. For a match under way, more than the two
    // goalkeepers are needed, as cards go to the others.
    int awayPlayers = 16;
};

// The same day as kIsoDay below, here in a form that can be calculated with. Change both together,
// along with the dates in the README text.
constexpr std::chrono::year_month_day kDay{std::chrono::year{2026}, std::chrono::December,
                                           std::chrono::day{23}};
constexpr const char* kIsoDay = "2026-12-23";

// The readable status, used in the documents and in the README. The switch has no default case, so
// compilers can warn when a new status is not handled.
std::string StatusText(Status s) {
    switch (s) {
        case Status::NotStarted:
            return "Not started";
        case Status::Running:
            return "Running";
        case Status::Finished:
            return "Finished";
    }
    return "";
}
// The status as a fixed key, written next to the readable text in each match object.
std::string StatusKey(Status s) {
    switch (s) {
        case Status::NotStarted:
            return "not_started";
        case Status::Running:
            return "running";
        case Status::Finished:
            return "finished";
    }
    return "";
}

// Kick-offs are planned in Brasília time, UTC-3.
constexpr int kUtcOffsetHours = 3;

// Expects a zero-padded "HH:mm", because hours and minutes are cut out by position. "12:30"
// becomes "15:30", and "21:30" becomes 24 % 24, so "00:30". The change of day is not visible here;
// UtcMatchDate carries it.
std::string GmtTime(const std::string& local) {
    const int hour = std::stoi(local.substr(0, 2)) + kUtcOffsetHours;
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d:%s", hour % 24, local.substr(3, 2).c_str());
    return buf;
}

// match_date in UTC, as the backend writes it (a date without a zone is read as UTC): a late
// local kick-off falls on the next day.
std::string UtcMatchDate(const std::string& local) {
    using namespace std::chrono;
    const int hour = std::stoi(local.substr(0, 2)) + kUtcOffsetHours;
    // The hour divided by 24 is 1 exactly when the shift passes midnight. "20:30" gives 23 and
    // stays on 23/12/2026, while "21:30" gives 24 and becomes 24/12/2026 00:30:00. Adding days
    // through sys_days also carries correctly over the end of a month or year.
    const year_month_day day = sys_days{kDay} + days{hour / 24};
    char buf[24];
    std::snprintf(buf, sizeof buf, "%02u/%02u/%04d %02d:%s:00", static_cast<unsigned>(day.day()),
                  static_cast<unsigned>(day.month()), static_cast<int>(day.year()), hour % 24,
                  local.substr(3, 2).c_str());
    return buf;
}

// One player's row with its statistics. shots includes the goals, so it is never below them;
// goalkeepers keep 0 for both.
struct PlayerLine {
    std::string name, number, position, photo;
    int goals = 0, shots = 0, yellow = 0, twoMin = 0, red = 0, exclusions = 0;
};

struct TeamLine {
    // Points into the caller's list of teams and does not own the entry, so that list must outlive
    // the line.
    const Team* team;
    std::vector<PlayerLine> players;
    int sevenMetres = 0;
};

// Indexed by player position in the line-up. The two goalkeepers must stay first: MakeTeam gives
// those rows the numbers 1 and 16 and starts at index 2 when it hands out cards. A team of 13 uses
// the first 13 entries and so lacks the last pivot, left back and centre back.
constexpr const char* kPositions[16] = {"Goalkeeper",  "Goalkeeper", "Left Wing",   "Left Back",
                                        "Centre Back", "Right Back", "Right Wing",  "Pivot",
                                        "Left Wing",   "Left Back",  "Centre Back", "Right Back",
                                        "Right Wing",  "Pivot",      "Left Back",   "Centre Back"};
// Shirt numbers for field players. 1 and 16 are left out because the goalkeepers wear them. The
// pool has 25 entries, and an odd count is needed for the stride of 2 in MakeTeam to avoid
// repeats.
constexpr int kNumberPool[] = {2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 13, 14, 15,
                               17, 18, 19, 20, 21, 22, 23, 24, 25, 27, 33, 77};

// Relative chance of being the scorer of a goal. In a full team the weights add up to 17.1, so a
// left back gets each goal with a chance of 1.5 / 17.1, or about 9 percent. Goalkeepers weigh 0
// and never score.
double GoalWeight(const std::string& position) {
    if (position == "Goalkeeper") {
        return 0.0;
    }
    if (position == "Left Back" || position == "Right Back") {
        return 1.5;
    }
    if (position == "Centre Back") {
        return 1.2;
    }
    return 1.0;
}

// Builds a line-up and spreads the score over it. Names, numbers and positions depend only on the
// team and its index; the statistics come from random. The order of the draws is part of the
// result: moving one changes everything drawn later, including the away team, which continues with
// the same generator.
TeamLine MakeTeam(const Team& team, int teamIndex, int playerCount, int goals, double played,
                  Random& random) {
    TeamLine line{&team, {}, 0};
    std::vector<int> numbers = {1, 16};
    const int poolSize = static_cast<int>(std::size(kNumberPool));
    // Runs until 14 numbers have joined the two goalkeeper numbers, whatever the player count.
    // Team 3 starts at pool index 9 and moves on by two, so it gets 11, 14, 17 and so on.
    for (int i = 0; numbers.size() < 16; ++i) {
        numbers.push_back(kNumberPool[(teamIndex * 3 + i * 2) % poolSize]);
        // The stride is coprime to the pool size, so the 14 picks are distinct.
    }
    // Sorting begins after the first two entries, so the goalkeepers keep 1 and 16 and the field
    // players are numbered upwards.
    std::sort(numbers.begin() + 2, numbers.end());
    for (int i = 0; i < playerCount; ++i) {
        PlayerLine p;
        // The last name moves on by one extra place after every six players, so pairs do not
        // repeat. Player 0 gets first name 0 with last name 0, player 6 gets 0 with (1 + 6) % 6 =
        // 1, and player 12 gets 0 with 2.
        p.name = team.first[static_cast<std::size_t>(i % 6)] + " " +
                 team.last[static_cast<std::size_t>((i / 6 + i) % 6)];
        p.number = std::to_string(numbers[static_cast<std::size_t>(i)]);
        p.position = kPositions[i];
        // Players at even positions get the first photo and the others the second. The shirt
        // number in the query makes the addresses differ although the picture is shared.
        p.photo = "{{base}}photos/" + team.code + (i % 2 == 0 ? "_1.png" : "_2.jpg") +
                  "?player=" + p.number;
        line.players.push_back(p);
    }
    // A match that has not started returns here, before any draw, with a complete line-up and all
    // statistics at 0.
    if (played <= 0) {
        return line;
    }
    double totalWeight = 0;
    for (const PlayerLine& p : line.players) {
        totalWeight += GoalWeight(p.position);
    }
    // Each goal is a weighted draw: pick lands somewhere in 0..totalWeight, and the player whose
    // weight takes it below 0 scores. In a full team a draw of 0.5 gives 8.55; the players at
    // indexes 2 to 8 take off 8.2, and index 9 brings it below 0. The fraction is at most 0.99999,
    // so every goal finds a scorer and the players' goals add up to the score.
    for (int g = 0; g < goals; ++g) {
        double pick = (random.Next() % 100000) / 100000.0 * totalWeight;
        for (PlayerLine& p : line.players) {
            pick -= GoalWeight(p.position);
            if (pick < 0) {
                ++p.goals;
                break;
            }
        }
    }
    for (PlayerLine& p : line.players) {
        if (p.position == "Goalkeeper") {
            continue;
        }
        // Misses are drawn from 0 to goals / 2 + 2 and scaled by the share played. A player with 4
        // goals draws 0 to 4; at 0.5 played, a draw of 4 adds 2 shots.
        const int misses = static_cast<int>(std::lround(random.Below(p.goals / 2 + 3) * played));
        p.shots = p.goals + misses;
    }
    // One to three yellow cards and, below, zero to four suspensions for a whole match, scaled by
    // the share played. At 0.3, one card rounds down to 0, while two or three round to 1.
    const int cards = static_cast<int>(std::lround((1 + random.Below(3)) * played));
    const int suspensions = static_cast<int>(std::lround(random.Below(5) * played));
    // The first two rows are the goalkeepers. Cards and suspensions are drawn over the remaining
    // rows and shifted by 2.
    const int fieldCount = playerCount - 2;
    for (int c = 0; c < cards; ++c) {
        // The step of 5 keeps the cards apart: with 14 field players they fall on indexes 2 to 4,
        // 7 to 9 and 12 to 14. With 11 the third can wrap round to index 2 or 3; as the field is
        // set to 1 and not counted up, a player still has at most one.
        line.players[static_cast<std::size_t>(2 + (c * 5 + random.Below(3)) % fieldCount)].yellow =
            1;
    }
    for (int s = 0; s < suspensions; ++s) {
        PlayerLine& p = line.players[static_cast<std::size_t>(2 + random.Below(fieldCount))];
        // A player is held at two suspensions. One drawn beyond that is dropped, so the team's
        // total can be lower than the number drawn.
        p.twoMin = std::min(p.twoMin + 1, 2);
    }
    // Only a completed match can have a red card, in about one of three cases. Because of the
    // short circuit, nothing is drawn for a running match, so this test also decides which values
    // the later lines get.
    if (played >= 1.0 && random.Below(3) == 0) {
        line.players[static_cast<std::size_t>(2 + random.Below(fieldCount))].red = 1;
    }
    // From half-time on, about one team in four gets an exclusion. The plans pass exactly 0.5 for
    // half-time, which counts.
    if (played >= 0.5 && random.Below(4) == 0) {
        line.players[static_cast<std::size_t>(2 + random.Below(fieldCount))].exclusions = 1;
    }
    int shots = 0;
    for (const PlayerLine& p : line.players) {
        shots += p.shots;
    }
    // Two to six seven-metre throws for a whole match, scaled by the share played. The cap keeps
    // the number from exceeding the team's total shots.
    line.sevenMetres =
        std::min(shots, static_cast<int>(std::lround((2 + random.Below(5)) * played)));
    return line;
}

// Rounded to a whole percent: 5 goals from 8 shots are 62.5 and give "63%". Without shots the
// answer is "0%", which avoids dividing by zero.
std::string Percentage(int goals, int shots) {
    return std::to_string(shots == 0 ? 0 : static_cast<int>(std::lround(100.0 * goals / shots))) +
           "%";
}

// Turns a line-up into the document's team object. Card, suspension and shot totals are added up
// from the rows, so they agree with the player list. The score is passed in and matches the rows
// because MakeTeam hands out exactly that many goals. Numbers are written as strings.
Json TeamJson(const TeamLine& line, int score, bool withPlayers) {
    int yellow = 0, twoMin = 0, red = 0, exclusions = 0, shots = 0;
    for (const PlayerLine& p : line.players) {
        yellow += p.yellow;
        twoMin += p.twoMin;
        red += p.red;
        exclusions += p.exclusions;
        shots += p.shots;
    }
    Json team = {
        {"team_name", line.team->name},
        {"rounded_flag", "{{base}}flags/" + line.team->code + "_round.png"},
        {"background_flag", "{{base}}flags/" + line.team->code + "_bg.jpg"},
        {"score", std::to_string(score)},
        {"no_of_yellow_cards", std::to_string(yellow)},
        {"no_of_2mins_elimimnations", std::to_string(twoMin)},
        {"no_of_red_cards", std::to_string(red)},
        {"no_of_exclusions", std::to_string(exclusions)},
        {"no_of_7m_total_shots", std::to_string(line.sevenMetres)},
        {"no_of_total_shots", std::to_string(shots)},
    };
    // Only the details documents carry the player rows. The totals above are the same either way,
    // so listing and details agree.
    if (withPlayers) {
        Json players = Json::array();
        for (const PlayerLine& p : line.players) {
            Json player = {
                {"player_name", p.name},
                {"player_number", p.number},
                {"no_of_yellow_cards", std::to_string(p.yellow)},
                {"no_of_2mins_eliminations", std::to_string(p.twoMin)},
                {"no_of_red_cards", std::to_string(p.red)},
                {"no_of_exclusions", std::to_string(p.exclusions)},
                {"all_shots_percentage", Percentage(p.goals, p.shots)},
                {"score", std::to_string(p.goals)},
                {"total_shots", std::to_string(p.shots)},
                {"player_img_hq", p.photo},
                {"position", p.position},
            };
            players.push_back(std::move(player));
        }
        team["players_statistics"] = std::move(players);
    }
    return team;
}

constexpr const char* kReferees[][2] = {{"Carlos Menezes", "Paulo Teixeira"},
                                        {"Jakob Lindqvist", "Ole Brandt"},
                                        {"Mirza Kovač", "Dario Perić"},
                                        {"Yuki Mori", "Kenji Hara"},
                                        {"Ana Duarte", "Beatriz Lobo"},
                                        {"Samir Haddad", "Nabil Karim"},
                                        {"Lars Vik", "Trond Aas"},
                                        {"Pierre Laurent", "Michel Roux"},
                                        {"Gábor Fekete", "Attila Kiss"},
                                        {"Diego Ortega", "Raúl Navarro"},
                                        {"Hans Keller", "Urs Vogt"},
                                        {"Marco Valli", "Stefano Greco"},
                                        {"Tomasz Wiśniewski", "Jan Kowalczyk"}};

// Builds the complete match object from its plan. The generator is seeded from the match id alone,
// so calling this twice, once for the listing and once for the details, gives the same statistics.
Json MatchJson(const MatchPlan& plan, const std::vector<Team>& teams, int matchIndex,
               bool withPlayers) {
    const Team& home = Find(teams, plan.home);
    const Team& away = Find(teams, plan.away);
    // The team's index is its distance from the start of the vector. This works only because Find
    // returns a reference into that same vector; with a copy the subtraction would be meaningless.
    auto indexOf = [&](const Team& t) { return static_cast<int>(&t - teams.data()); };
    // The seed for match 1001 is 1001 * 7919 = 7926919. std::stoull throws when the id does not
    // start with a number.
    Random random(std::stoull(plan.id) * 7919u);
    // Forces 0 for a match that has not started, whatever its plan says, so that MakeTeam leaves
    // the statistics empty.
    const double played = plan.status == Status::NotStarted ? 0.0 : plan.played;
    // The home team must be built first. Both teams draw from one generator, so swapping the calls
    // would change the statistics of each.
    const TeamLine a = MakeTeam(home, indexOf(home), 16, plan.homeScore, played, random);
    const TeamLine b =
        MakeTeam(away, indexOf(away), plan.awayPlayers, plan.awayScore, played, random);
    // Pairs are taken in listing order and start over after the last one. The demo day has as many
    // matches as there are pairs, so each of its matches gets a different pair.
    const auto& refs = kReferees[matchIndex % std::size(kReferees)];
    Json referees = Json::array({refs[0], refs[1]});

    // Stays an empty string while a match is running or has not started. Finished plans need a
    // decided score, as the ones in DemoDay have.
    std::string winner;
    if (plan.status == Status::Finished) {
        winner = plan.homeScore > plan.awayScore ? home.name : away.name;
    }
    Json match = {
        {"match_id", plan.id},
        {"match_media_album_id", plan.status == Status::Finished ? "ALB" + plan.id : ""},
        {"live_streaming_url", ""},
        {"number", plan.number},
        {"match_date", UtcMatchDate(plan.time)},
        {"local_time", plan.time},
        {"gmt_time", GmtTime(plan.time)},
        {"match_status", StatusText(plan.status)},
        {"match_status_key", StatusKey(plan.status)},
        {"round_name", "Preliminary Round"},
        {"group_name", plan.group},
        {"match_period", plan.period},
        {"venue_name", plan.venue},
        {"city", plan.city},
        {"is_players_voting_active", plan.status == Status::Finished},
        {"referees_names", std::move(referees)},
        {"team_a",
         TeamJson(a, plan.status == Status::NotStarted ? 0 : plan.homeScore, withPlayers)},
        {"team_b",
         TeamJson(b, plan.status == Status::NotStarted ? 0 : plan.awayScore, withPlayers)},
        {"team_winner", winner},
    };
    return match;
}

// The backend's answer around a result.
Json SuccessDocument(Json result) {
    // Keys come out in the order written, because Json is the ordered variant. The result is moved
    // in to avoid copying a whole listing.
    return {{"status", 200}, {"message", "success"}, {"result", std::move(result)}};
}

// A listing of the one demo day.
Json DayListing(Json matches) {
    // The result is a list of days with a single entry. An empty match list still yields that
    // entry with its date, which is how the competition without matches is written.
    Json day = {{"date", kIsoDay}, {"matches", std::move(matches)}};
    return SuccessDocument(Json::array({std::move(day)}));
}

// Writes one competition's folder: a details file for each match and one listing over all of them.
// The plan's index selects the referees, so reordering the plans changes the documents.
void WriteCompetition(const fs::path& out, const std::string& comp,
                      const std::vector<MatchPlan>& plans, const std::vector<Team>& teams) {
    Json matches = Json::array();
    for (std::size_t i = 0; i < plans.size(); ++i) {
        // Each match is built twice, here without player rows for the listing and below with them
        // for its own file.
        matches.push_back(MatchJson(plans[i], teams, static_cast<int>(i), false));
        Json details = {
            {"status", 200},
            {"result", MatchJson(plans[i], teams, static_cast<int>(i), true)},
            {"message", "success"},
        };
        WriteText(out / comp / "matches" / (plans[i].id + ".json"), ToText(details));
    }
    // Written after the loop, because it takes over the list the loop has filled.
    WriteText(out / comp / "listing.json", ToText(DayListing(std::move(matches))));
}

// The rows appear in this order in the listing and in the README's table. The README's
// introduction states the counts per status and the short team as fixed text, so changes here must
// be made there too.
std::vector<MatchPlan> DemoDay() {
    // Shares of the match played. They scale the statistics and also open or close events: a red
    // card needs 1.0 and an exclusion at least 0.5, so the first-half match has neither.
    const double full = 1.0, second = 0.85, half = 0.5, first = 0.3;
    const Status F = Status::Finished, R = Status::Running, N = Status::NotStarted;
    return {
        {"1001", "ned", "srb", F, "12:30", "Full Time", 31, 27, full, "Ginásio do Ibirapuera",
         "São Paulo", "Group A", "25"},
        {"1002", "slo", "aut", F, "12:30", "Full Time", 29, 26, full, "Arena Carioca 1",
         "Rio de Janeiro", "Group B", "26"},
        {"1003", "qat", "ksa", F, "15:00", "Full Time", 27, 22, full, "Ginásio Nilson Nelson",
         "Brasília", "Group C", "27"},
        // Japan came with only 13 players: the match cannot be opened.
        {"1004", "tun", "jpn", F, "15:00", "Full Time", 25, 30, full, "Ginásio Mineirinho",
         "Belo Horizonte", "Group D", "28", 13},
        {"1005", "fra", "ger", R, "18:00", "2nd Half", 27, 25, second, "Ginásio do Ibirapuera",
         "São Paulo", "Group A", "29"},
        {"1006", "den", "swe", R, "18:00", "2nd Half", 24, 21, second, "Arena Carioca 1",
         "Rio de Janeiro", "Group B", "30"},
        {"1007", "nor", "esp", R, "18:15", "2nd Half", 19, 19, second, "Ginásio Nilson Nelson",
         "Brasília", "Group C", "31"},
        {"1008", "cro", "isl", R, "18:15", "2nd Half", 18, 20, second, "Ginásio Mineirinho",
         "Belo Horizonte", "Group D", "32"},
        {"1009", "hun", "por", R, "18:30", "Half Time", 14, 15, half, "Ginásio Gigantinho",
         "Porto Alegre", "Group E", "33"},
        {"1010", "bra", "arg", R, "18:30", "Half Time", 13, 11, half, "Ginásio Geraldão", "Recife",
         "Group F", "34"},
        {"1011", "egy", "far", R, "18:45", "1st Half", 9, 6, first, "Ginásio Paulo Sarasate",
         "Fortaleza", "Group G", "35"},
        {"1012", "sui", "mkd", N, "20:30", "", 0, 0, 0, "Ginásio do Ibirapuera", "São Paulo",
         "Group H", "36"},
        {"1013", "ita", "bel", N, "21:00", "", 0, 0, 0, "Arena Carioca 1", "Rio de Janeiro",
         "Group H", "37"},
    };
}

// The ids start at 2001, apart from those of the demo day, so the seeds differ as well. The second
// kick-off, 21:30, falls on the next day in UTC, while the listing keeps its date of 23 December.
std::vector<MatchPlan> UpcomingDay() {
    return {
        {"2001", "ger", "cro", Status::NotStarted, "20:00", "", 0, 0, 0, "Ginásio Mineirinho",
         "Belo Horizonte", "Group I", "41"},
        {"2002", "swe", "nor", Status::NotStarted, "21:30", "", 0, 0, 0, "Ginásio Nilson Nelson",
         "Brasília", "Group I", "42"},
    };
}

// ---------------------------------------------------------------------------------------------
// Camera filters

enum class Emblem { Cup, Shirt, Star };

// One camera filter, the source for its two pictures, its entry in the category document and its
// row in the README.
struct FilterPlan {
    std::string category;  // trophy, t_shirts, super_star
    // Used as the file name of both pictures and, with a suffix, as the ids in the documents, so
    // it has to be unique across all categories.
    std::string id;
    Emblem emblem;
    Rgb frame, mark;
};

// A category must be spelled exactly as in the list in WriteFilterDocuments. A filter with any
// other would get its pictures but appear in none of the category files.
std::vector<FilterPlan> Filters() {
    return {
        {"trophy", "trophy_gold", Emblem::Cup, {13, 27, 94}, {255, 196, 0}},
        {"trophy", "trophy_silver", Emblem::Cup, {110, 20, 30}, {192, 192, 200}},
        {"trophy", "trophy_bronze", Emblem::Cup, {0, 90, 50}, {205, 127, 50}},
        {"trophy", "trophy_champions", Emblem::Cup, {255, 196, 0}, {200, 0, 40}},
        {"t_shirts", "shirt_blue", Emblem::Shirt, {255, 255, 255}, {0, 90, 200}},
        {"t_shirts", "shirt_red", Emblem::Shirt, {25, 25, 25}, {220, 30, 40}},
        {"t_shirts", "shirt_green", Emblem::Shirt, {128, 128, 128}, {0, 150, 70}},
        {"t_shirts", "shirt_orange", Emblem::Shirt, {0, 150, 150}, {255, 110, 0}},
        {"super_star", "star_gold", Emblem::Star, {120, 0, 160}, {255, 215, 0}},
        {"super_star", "star_pink", Emblem::Star, {255, 120, 0}, {255, 60, 170}},
        {"super_star", "star_cyan", Emblem::Star, {220, 20, 60}, {0, 220, 255}},
    };
}

// The emblem in a unit box (x right, y down); every emblem covers the box's centre.
bool InEmblem(Emblem emblem, double x, double y) {
    switch (emblem) {
        case Emblem::Cup: {
            // The outlines are static so that they are built once. This function runs for every
            // sample, 16 times per pixel: filling the overlay's 240x240 emblem box alone takes
            // 921600 calls.
            static const std::vector<std::pair<double, double>> bowl = {
                {0.18, 0.08}, {0.82, 0.08}, {0.78, 0.30}, {0.66, 0.50},
                {0.56, 0.58}, {0.44, 0.58}, {0.34, 0.50}, {0.22, 0.30}};
            // A handle is a ring around (cx, 0.26) between the radii 0.07 and 0.13. Only its outer
            // part counts, x below 0.22 on the left or above 0.78 on the right, so it does not
            // reach into the bowl.
            auto ring = [&](double cx) {
                const double d = std::hypot(x - cx, y - 0.26);
                return d >= 0.07 && d <= 0.13 && (cx < 0.5 ? x < 0.22 : x > 0.78);
            };
            // Bowl, stem, foot and handles are joined. The stem starts at 0.56, just inside the
            // bowl that ends at 0.58, so no gap shows between them.
            return InPolygon(bowl, x, y) || (x >= 0.45 && x < 0.55 && y >= 0.56 && y < 0.76) ||
                   (x >= 0.30 && x < 0.70 && y >= 0.76 && y < 0.92) || ring(0.2) || ring(0.8);
        }
        case Emblem::Shirt: {
            // One outline that runs from the left of the collar over the neckline's dip at (0.50,
            // 0.18), round the right sleeve, along the hem and back up the left side.
            static const std::vector<std::pair<double, double>> shirt = {
                {0.30, 0.10}, {0.40, 0.10}, {0.50, 0.18}, {0.60, 0.10}, {0.70, 0.10},
                {0.95, 0.32}, {0.84, 0.46}, {0.76, 0.40}, {0.76, 0.92}, {0.24, 0.92},
                {0.24, 0.40}, {0.16, 0.46}, {0.05, 0.32}};
            return InPolygon(shirt, x, y);
        }
        case Emblem::Star: {
            static const std::vector<std::pair<double, double>> star = [] {
                std::vector<std::pair<double, double>> points;
                for (int i = 0; i < 10; ++i) {
                    // Ten points, 36 degrees apart, alternate between the outer radius 0.48 and
                    // the inner 0.19. Starting at -pi/2 puts the first one at the top, because y
                    // grows downwards: (0.5, 0.05). The centre is at 0.53 since the star reaches
                    // 0.48 up but only about 0.39 down.
                    const double angle = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
                    const double r = i % 2 == 0 ? 0.48 : 0.19;
                    points.push_back({0.5 + r * std::cos(angle), 0.53 + r * std::sin(angle)});
                }
                return points;
            }();
            return InPolygon(star, x, y);
        }
    }
    return false;
}

// The rounded square and the emblem's box in WriteFilterPictures are written out for this size and
// do not follow it.
constexpr int kIconSize = 128;
constexpr int kOverlayWidth = 540, kOverlayHeight = 960;
// Thickness of the outer frame and of the line inside it, in pixels. The README text repeats these
// numbers and the emblem's place below.
constexpr int kFrame = 36, kAccent = 8;
// The emblem's box spans x 150 to 390 and y 680 to 920. The emblems end at 0.92 of it, about y =
// 901, which keeps them clear of the inner line that begins at 960 - 44 = 916.
constexpr int kEmblemCentreX = 270, kEmblemCentreY = 800, kEmblemSize = 240;

void WriteFilterPictures(const fs::path& out, const FilterPlan& f) {
    // Starts fully transparent. The black passed here does not tint the edges, as Blend gives a
    // background with alpha 0 no weight.
    Canvas icon(kIconSize, kIconSize, kBlack, 0.0f);
    icon.Fill(
        [](double x, double y) {
            // A rounded square from 4 to 124 with corners of radius 22.
            const double cx = std::clamp(x, 26.0, 102.0), cy = std::clamp(y, 26.0, 102.0);
            // (cx, cy) is the nearest point of the inner square from 26 to 102, and samples within
            // 22 of it are inside. At (64, 10) that point is (64, 26), 16 away, so it is filled.
            // At (5, 5) it is (26, 26), about 29.7 away, so the corner stays transparent.
            return x >= 4 && x < 124 && y >= 4 && y < 124 && std::hypot(x - cx, y - cy) <= 22;
        },
        f.frame);
    // Maps the square from 22 to 106 to the emblem's unit box. The icon's middle becomes (64 - 22)
    // / 84 = 0.5, which every emblem covers.
    icon.Fill([&](double x, double y) { return InEmblem(f.emblem, (x - 22) / 84, (y - 22) / 84); },
              f.mark);
    WritePng(out / "filters" / "icons" / (f.id + ".png"), icon, true);

    Canvas overlay(kOverlayWidth, kOverlayHeight, kBlack, 0.0f);
    // Makes a test for a ring along the picture's border. The inner function copies from and to,
    // because it is used after this call has returned and its parameters are gone.
    auto band = [](int from, int to) {
        return [=](double x, double y) {
            // Distance to the nearest of the four sides. At (18, 480) it is 18, within the frame;
            // at (40, 480) it is 40, within the line from 36 to 44; at (270, 400) it is 270, so
            // the middle stays transparent.
            const double edge = std::min({x, y, kOverlayWidth - x, kOverlayHeight - y});
            return edge >= from && edge < to;
        };
    };
    // Bands: the whole picture is looked at, but the test per sample is cheap.
    overlay.Fill(band(0, kFrame), f.frame);
    // Begins where the frame ends. As the upper limit of a band is excluded, the two rings touch
    // without overlapping.
    overlay.Fill(band(kFrame, kFrame + kAccent), f.mark);
    // The pixel box at the end limits the work to 240x240 pixels, a ninth of the picture. It must
    // enclose the area that maps to the unit box, or the emblem would be cut off.
    overlay.Fill(
        [&](double x, double y) {
            return InEmblem(f.emblem, (x - (kEmblemCentreX - kEmblemSize / 2.0)) / kEmblemSize,
                            (y - (kEmblemCentreY - kEmblemSize / 2.0)) / kEmblemSize);
        },
        f.mark, kEmblemCentreX - kEmblemSize / 2, kEmblemCentreY - kEmblemSize / 2,
        kEmblemCentreX + kEmblemSize / 2, kEmblemCentreY + kEmblemSize / 2);
    WritePng(out / "filters" / "overlays" / (f.id + ".png"), overlay, true);
}

// Writes one document per category, with its filters in the order of the list. A category without
// filters would still get a file, with an empty list.
void WriteFilterDocuments(const fs::path& out, const std::vector<FilterPlan>& filters) {
    for (const char* category : {"trophy", "t_shirts", "super_star"}) {
        Json list = Json::array();
        for (const FilterPlan& f : filters) {
            if (f.category != category) {
                continue;
            }
            // The addresses must match the folders and names that WriteFilterPictures writes.
            Json filter = {
                {"icon", "{{base}}filters/icons/" + f.id + ".png"},
                {"overlay_image", "{{base}}filters/overlays/" + f.id + ".png"},
                {"icon_id", f.id + "_icon"},
                {"overlay_image_id", f.id + "_overlay"},
            };
            list.push_back(std::move(filter));
        }
        // The category name itself is the key that holds the list, so the three documents differ
        // in that key.
        Json result = {
            {category, std::move(list)},
        };
        WriteText(out / "filters" / (std::string(category) + ".json"),
                  ToText(SuccessDocument(std::move(result))));
    }
}

// ---------------------------------------------------------------------------------------------
// README

std::string Readme(const std::vector<Team>& teams, const std::vector<Rgb>& centres,
                   const std::vector<MatchPlan>& demo, const std::vector<FilterPlan>& filters) {
    // The sizes, coordinates, counts and dates in these text blocks are plain text, not taken from
    // the constants. Whoever changes a picture's geometry, the demo day or the match plans has to
    // update them here too; only the tables are generated.
    std::string s = R"(# Sample backend demo data

Generated by `klo-make-demo-pictures` (tools/sample-backend/make_demo_pictures.cpp); edit the
generator and run it again instead of editing these files:

    cmake --build <build> --target klo-make-demo-pictures
    <build>/tools/sample-backend/klo-make-demo-pictures tools/sample-backend/data

In every `.json` file the server replaces `{{base}}` with its own base URL (ending in "/"), so
every picture named here is served by the same server. Colours are RGB; solid areas hold
exactly the listed value (the JPEG files within a few units of it).

## Competitions

| competition | URL | content |
|---|---|---|
| `demo` | `demo/matches?date=...` | 13 matches: 7 "Running", 4 "Finished", 2 "Not started" |
| `upcoming` | `upcoming/matches?date=...` | 2 matches, both "Not started" (no match to display) |
| `empty` | `empty/matches?date=...` | a day without matches |

Details of a match: `<competition>/matches/<match_id>`. Every day is 23/12/2026 (listing date
"2026-12-23"); `match_date` is written "dd/MM/yyyy HH:mm:ss" in UTC, as the backend writes it
(a date without a zone is read as UTC), `gmt_time` is the same time and `local_time` (the
kick-offs below) Brasília time, 3 hours earlier. Every team has 16 players except
Japan in match 1004, which has 13 (a match needs 14 in both teams to be opened). Team totals are
the sums of their players' values. The listing's match objects hold every match key, but their
teams come without `players_statistics`; the details documents have everything.

Player photos are shared per team: players at even positions (0, 2, ...) in
`players_statistics` use `photos/<code>_1.png`, the others `photos/<code>_2.jpg`, each with
`?player=<shirt number>` so that every player's URL is distinct.

## Demo matches, in listing order

| match_id | status | team_a | team_b | score | kick-off (Brasília) | venue |
|---|---|---|---|---|---|---|
)";
    for (const MatchPlan& m : demo) {
        const std::string score =
            m.status == Status::NotStarted
                ? "0-0"
                : std::to_string(m.homeScore) + "-" + std::to_string(m.awayScore);
        // The documents use the same Find, so names agree with them. The player count in the label
        // is fixed text that fits the one short team in the demo plans.
        s += "| " + m.id + " | " + StatusText(m.status) + " | " + Find(teams, m.home).name + " | " +
             Find(teams, m.away).name + (m.awayPlayers < 16 ? " (13 players)" : "") + " | " +
             score + " | " + m.time + " | " + m.venue + ", " + m.city + " |\n";
    }
    s += R"(
## Flags and photos

Per team: `flags/<code>_round.png` (128x128 PNG, the flag cut to a circle of radius 62 around
(64, 64), transparent outside), `flags/<code>_bg.jpg` (512x256 JPEG, the whole flag), and two
128x160 photos: `photos/<code>_1.png` (background (232, 232, 232)) and `photos/<code>_2.jpg`
(background (190, 205, 225)). A photo shows a head and shoulders: the jersey colour at (64, 150),
a trim stripe across y 128 to 137 (trim colour at (64, 133)), the face at (64, 70). Flags are
simplified (no coats of arms). "Centre" is the colour at the middle of both flag pictures.

| code | team | flag | centre | jersey | trim |
|---|---|---|---|---|---|
)";
    // centres runs parallel to teams: entry i is what WriteFlags returned for team i, so it must
    // have at least as many entries.
    for (std::size_t i = 0; i < teams.size(); ++i) {
        const Team& t = teams[i];
        s += "| " + t.code + " | " + t.name + " | " + t.flagText + " | " + Text(centres[i]) +
             " | " + Text(t.jersey) + " | " + Text(t.trim) + " |\n";
    }
    s += R"(
Stripes divide the flag evenly unless a share is given. Nordic crosses have their upright at 3/8
of the width and their bar across the middle.

## Camera filters

`filters/trophy.json`, `filters/t_shirts.json` and `filters/super_star.json` each list their
category's filters under `result.<category>`. Per filter `<id>`: icon `filters/icons/<id>.png`
(icon_id `<id>_icon`) and overlay `filters/overlays/<id>.png` (overlay_image_id `<id>_overlay`).

- Icon: 128x128 PNG, transparent corners (e.g. (1, 1)); a rounded square (4 to 124) in the frame
  colour (e.g. at (64, 10)) with the category's emblem (cup, shirt, star) in the mark colour
  covering the middle (64, 64).
- Overlay: 540x960 PNG, transparent in the middle (e.g. (270, 400) has alpha 0); a 36-pixel frame
  in the frame colour along all four edges (e.g. (18, 480), (270, 18)), inside it an 8-pixel line
  in the mark colour (e.g. (40, 480)), and the emblem in the mark colour in a 240x240 box centred
  at (270, 800) (the mark colour at (270, 800)).

| category | id | emblem | frame | mark |
|---|---|---|---|---|
)";
    for (const FilterPlan& f : filters) {
        // Everything that is neither cup nor shirt is called a star, so a new emblem needs its own
        // case here as well as in InEmblem.
        const char* emblem = f.emblem == Emblem::Cup     ? "cup"
                             : f.emblem == Emblem::Shirt ? "shirt"
                                                         : "star";
        s += "| " + f.category + " | " + f.id + " | " + emblem + " | " + Text(f.frame) + " | " +
             Text(f.mark) + " |\n";
    }
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    // Exactly one argument is accepted, the output folder. A wrong call ends with status 2; a file
    // that cannot be written ends the program with 1 through Fail.
    if (argc != 2) {
        std::cerr << "usage: klo-make-demo-pictures OUTPUT_DIR\n";
        return 2;
    }
    const fs::path out = argv[1];
    // Built once and left unchanged, because team lines hold pointers into it and indexes are
    // computed from its addresses.
    const std::vector<Team> teams = Teams();
    std::vector<Rgb> centres;
    for (std::size_t i = 0; i < teams.size(); ++i) {
        // The centre colours are collected in team order while the flags are painted, since the
        // README needs them at the end.
        centres.push_back(WriteFlags(out, teams[i]));
        WritePhotos(out, teams[i], static_cast<int>(i));
    }
    // Kept in a variable because the README lists the same plans again; the upcoming day is used
    // only once.
    const std::vector<MatchPlan> demo = DemoDay();
    WriteCompetition(out, "demo", demo, teams);
    WriteCompetition(out, "upcoming", UpcomingDay(), teams);
    // This competition consists of a listing alone and has no folder for match details.
    WriteText(out / "empty" / "listing.json", ToText(DayListing(Json::array())));

    const std::vector<FilterPlan> filters = Filters();
    for (const FilterPlan& f : filters) {
        WriteFilterPictures(out, f);
    }
    WriteFilterDocuments(out, filters);
    // Comes last, as it needs the collected centre colours. Existing files are overwritten but
    // none are deleted, so pictures of a team or filter that has been removed stay in the folder.
    WriteText(out / "README.md", Readme(teams, centres, demo, filters));
    return 0;
}
