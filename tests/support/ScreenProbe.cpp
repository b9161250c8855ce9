/*
 * Renders the main camera's view into a texture, or takes a finished one, and answers questions
 * about its pixels in screen coordinates with y counted from the bottom. The region queries share
 * one path: Clip turns the rectangle into whole pixels, At reads them with y flipped, and Close or
 * a sum evaluates them. If rendering fails the picture stays null, and the queries use it
 * unchecked, so a caller has to test for it first.
 */
#include "support/ScreenProbe.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "platform/render/desktop/DesktopRenderer.h"

namespace {

// Alpha is ignored. The channels are widened to int before subtracting, so 10 - 250 gives -240 and
// does not wrap around.
bool Close(Rgba a, Rgba b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const Rgba& c) {
    // The channels are turned into int because a stream would print a byte as a character.
    return out << "rgb(" << int{c.r} << ", " << int{c.g} << ", " << int{c.b} << ")";
}

std::ostream& operator<<(std::ostream& out, const ScreenRect& r) {
    return out << "{x " << r.x << ", y " << r.y << ", " << r.width << " x " << r.height << "}";
}

testing::AssertionResult ColourNear(Rgba actual, Rgba expected, int tolerance) {
    if (Close(actual, expected, tolerance)) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure()
           << actual << " is not near " << expected << " (within " << tolerance << ")";
}

testing::AssertionResult RectNear(const ScreenRect& actual, const ScreenRect& expected,
                                  float tolerance) {
    if (std::abs(actual.x - expected.x) <= tolerance &&
        std::abs(actual.y - expected.y) <= tolerance &&
        std::abs(actual.width - expected.width) <= tolerance &&
        std::abs(actual.height - expected.height) <= tolerance) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure()
           << actual << " is not near " << expected << " (within " << tolerance << " pixels)";
}

ScreenProbe::ScreenProbe(const Engine& engine)
    : picture(std::make_shared<Texture>(engine.ScreenWidth(), engine.ScreenHeight())) {
    DesktopRenderer renderer;
    if (!renderer.RenderCamera(engine, Camera::Main(engine), *picture, true)) {
        picture.reset();
    }
}

ScreenProbe::ScreenProbe(TexturePtr p) : picture(std::move(p)) {}

Rgba ScreenProbe::At(int x, int y) const {
    // The texture's rows count from the top: in a picture 100 high, y = 0 reads row 99.
    return picture->GetPixel(x, picture->Height() - 1 - y);
}

namespace {

struct Span {
    int x0, y0, x1, y1;  // inclusive, screen pixels from the bottom
};

// A pixel touched only in part is included: x 10.2 with width 5 ends at 15.2 and gives columns 10
// to 15. A region outside the picture gives an end before its start, so the loops over it do not
// run.
Span Clip(const Texture& t, const ScreenRect& r) {
    return {std::max(0, static_cast<int>(std::floor(r.x))),
            std::max(0, static_cast<int>(std::floor(r.y))),
            std::min(t.Width() - 1, static_cast<int>(std::ceil(r.x + r.width)) - 1),
            std::min(t.Height() - 1, static_cast<int>(std::ceil(r.y + r.height)) - 1)};
}

}  // namespace

Rgba ScreenProbe::Mean(const ScreenRect& region) const {
    const Span s = Clip(*picture, region);
    long sum[3] = {0, 0, 0};
    long n = 0;
    for (int y = s.y0; y <= s.y1; ++y) {
        for (int x = s.x0; x <= s.x1; ++x) {
            const Rgba p = At(x, y);
            sum[0] += p.r;
            sum[1] += p.g;
            sum[2] += p.b;
            ++n;
        }
    }
    // Avoids dividing by zero for an empty region. Alpha 0 sets this answer apart from a real
    // mean, which has 255.
    if (n == 0) {
        return Rgba{0, 0, 0, 0};
    }
    // Adding half the count rounds to the nearest value: a sum of 5 over 2 pixels gives (5 + 1) /
    // 2 = 3.
    auto channel = [&](long v) { return static_cast<std::uint8_t>((v + n / 2) / n); };
    return Rgba{channel(sum[0]), channel(sum[1]), channel(sum[2]), 255};
}

ScreenRect ScreenProbe::BoxOf(Rgba colour, int tolerance) const {
    return BoxOf(colour,
                 ScreenRect{0, 0, static_cast<float>(picture->Width()),
                            static_cast<float>(picture->Height())},
                 tolerance);
}

ScreenRect ScreenProbe::BoxOf(Rgba colour, const ScreenRect& region, int tolerance) const {
    const Span s = Clip(*picture, region);
    // Starts inside out, so the first match sets all four edges; x1 stays -1 if there is none.
    int x0 = s.x1 + 1, y0 = s.y1 + 1, x1 = -1, y1 = -1;
    for (int y = s.y0; y <= s.y1; ++y) {
        for (int x = s.x0; x <= s.x1; ++x) {
            if (Close(At(x, y), colour, tolerance)) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
        }
    }
    if (x1 < 0) {
        return ScreenRect{};
    }
    // Both edges are inclusive, hence the + 1: matches in columns 3 to 5 make a width of 3.
    return ScreenRect{static_cast<float>(x0), static_cast<float>(y0),
                      static_cast<float>(x1 - x0 + 1), static_cast<float>(y1 - y0 + 1)};
}

int ScreenProbe::Count(Rgba colour, const ScreenRect& region, int tolerance) const {
    const Span s = Clip(*picture, region);
    int n = 0;
    for (int y = s.y0; y <= s.y1; ++y) {
        for (int x = s.x0; x <= s.x1; ++x) {
            n += Close(At(x, y), colour, tolerance) ? 1 : 0;
        }
    }
    return n;
}
