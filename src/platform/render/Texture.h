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

    // Tightly packed rows of width * 4 bytes, top row first. Writable access counts as a change.
    const std::vector<std::uint8_t>& Pixels() const { return pixels; }
    std::vector<std::uint8_t>& Pixels() {
        changed = true;
        return pixels;
    }
    // A stamp unique in the process for the pixels as they are now: it differs after any change
    // (writable Pixels(), SetPixel, Resize), and a copy carries its original's. A drawing
    // backend uploads a picture again only when its stamp moved.
    std::uint64_t Revision() const;

    Rgba GetPixel(int x, int y) const;
    void SetPixel(int x, int y, Rgba colour);
    void Resize(int newWidth, int newHeight, Rgba fill = Rgba{0, 0, 0, 0});

    std::string name;

private:
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
    mutable std::uint64_t revision = 0;
    mutable bool changed = true;
};

using TexturePtr = std::shared_ptr<Texture>;

// Decoded pictures held at once count against one budget for as long as anybody holds them, so
// that many large downloads cannot take the device's memory; and a picture decoded under an id
// (its URL) is shared by every later request for that id while it is held.
//
//   PictureMemory& memory = PictureMemory::Process();
//   if (!memory.Reserve(bytes)) { /* skip the picture */ }
//   TexturePtr held = memory.Hold(std::move(decoded), bytes);   // gives the bytes back when freed
class PictureMemory {
public:
    static constexpr std::size_t kDefaultBudget = std::size_t{256} << 20;

    explicit PictureMemory(std::size_t budget = kDefaultBudget);
    // The budget every decoder of the app uses unless told otherwise.
    static PictureMemory& Process();

    // Room for a picture about to be decoded; false (and nothing reserved) when it would not fit.
    bool Reserve(std::size_t bytes);
    void Unreserve(std::size_t bytes);
    // The decoded picture as a held one whose reservation is given back when its last holder
    // lets go. Safe to outlive this object.
    TexturePtr Hold(Texture picture, std::size_t reserved);

    TexturePtr Find(const std::string& id) const;
    void Remember(const std::string& id, const TexturePtr& picture);

    std::size_t Budget() const;
    std::size_t HeldBytes() const;  // reserved and held together
    std::size_t PeakBytes() const;  // the most ever held at once

private:
    struct State;
    std::shared_ptr<State> state;
};
