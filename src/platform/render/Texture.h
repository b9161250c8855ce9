// A texture: RGBA8 pixels, rows from the top, owned by whoever holds the object.
//
//   auto tex = std::make_shared<Texture>(64, 32);
//   tex->SetPixel(0, 0, Rgba{255, 0, 0, 255});
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
    friend bool operator==(const Rgba&, const Rgba&) = default;
};

class Texture {
public:
    Texture() = default;
    Texture(int width, int height, Rgba fill = Rgba{0, 0, 0, 0});
    Texture(int width, int height, std::vector<std::uint8_t> rgba);

    int Width() const { return width; }
    int Height() const { return height; }
    bool Empty() const { return width == 0 || height == 0; }

    // Tightly packed rows of width * 4 bytes, top row first.
    const std::vector<std::uint8_t>& Pixels() const { return pixels; }
    std::vector<std::uint8_t>& Pixels() { return pixels; }

    Rgba GetPixel(int x, int y) const;
    void SetPixel(int x, int y, Rgba colour);
    void Resize(int newWidth, int newHeight, Rgba fill = Rgba{0, 0, 0, 0});

    std::string name;

private:
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
};

using TexturePtr = std::shared_ptr<Texture>;
