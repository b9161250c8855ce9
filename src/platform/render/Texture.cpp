#include "platform/render/Texture.h"

#include <stdexcept>

Texture::Texture(int w, int h, Rgba fill) {
    Resize(w, h, fill);
}

Texture::Texture(int w, int h, std::vector<std::uint8_t> rgba)
    : width(w), height(h), pixels(std::move(rgba)) {
    if (w < 0 || h < 0 || pixels.size() != static_cast<std::size_t>(w) * h * 4) {
        throw std::invalid_argument("texture pixel buffer does not match its size");
    }
}

Rgba Texture::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) {
        return Rgba{0, 0, 0, 0};
    }
    const auto* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
    return Rgba{p[0], p[1], p[2], p[3]};
}

void Texture::SetPixel(int x, int y, Rgba c) {
    if (x < 0 || y < 0 || x >= width || y >= height) {
        return;
    }
    auto* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    p[3] = c.a;
}

void Texture::Resize(int w, int h, Rgba fill) {
    width = w < 0 ? 0 : w;
    height = h < 0 ? 0 : h;
    pixels.resize(static_cast<std::size_t>(width) * height * 4);
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = fill.r;
        pixels[i + 1] = fill.g;
        pixels[i + 2] = fill.b;
        pixels[i + 3] = fill.a;
    }
}
