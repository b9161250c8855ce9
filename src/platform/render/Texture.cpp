/*
 * Stores RGBA pixels with a stamp that tells when they changed, and keeps account of the memory
 * that decoded pictures take. Room is reserved before decoding, and Hold ties that reservation to
 * the picture's lifetime. The account, its lock and the table of shared pictures live in one state
 * object, which each held picture keeps alive.
 */
#include "platform/render/Texture.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <stdexcept>
#include <unordered_map>

Texture::Texture(int w, int h, Rgba fill) {
    Resize(w, h, fill);
}

// Takes over the buffer and throws unless it has exactly four bytes per pixel: 2 x 3 needs 24.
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

// The stamp is drawn only when asked for, so many writes between two calls cost one number. Writes
// through a reference kept from an earlier Pixels() call do not mark a change; call Pixels() again
// for them.
std::uint64_t Texture::Revision() const {
    static std::atomic<std::uint64_t> stamps{0};
    if (changed) {
        revision = stamps.fetch_add(1, std::memory_order_relaxed) + 1;
        changed = false;
    }
    return revision;
}

void Texture::SetPixel(int x, int y, Rgba c) {
    if (x < 0 || y < 0 || x >= width || y >= height) {
        return;
    }
    changed = true;
    auto* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    p[3] = c.a;
}

// Old pixels are not kept, even at the same size: the fill overwrites them all. Negative sides
// become 0.
void Texture::Resize(int w, int h, Rgba fill) {
    changed = true;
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

// ---- PictureMemory

struct PictureMemory::State {
    mutable std::mutex mutex;
    std::size_t budget;
    std::size_t held = 0;
    std::size_t peak = 0;
    std::unordered_map<std::string, std::weak_ptr<Texture>> byId;
};

PictureMemory::PictureMemory(std::size_t budget) : state(std::make_shared<State>()) {
    state->budget = budget;
}

PictureMemory& PictureMemory::Process() {
    static PictureMemory memory;
    return memory;
}

bool PictureMemory::Reserve(std::size_t bytes) {
    std::lock_guard lock(state->mutex);
    // Held bytes never exceed the budget, so this subtraction cannot wrap, while adding a huge
    // request to them could.
    if (bytes > state->budget - state->held) {
        return false;
    }
    state->held += bytes;
    state->peak = std::max(state->peak, state->held);
    return true;
}

void PictureMemory::Unreserve(std::size_t bytes) {
    std::lock_guard lock(state->mutex);
    state->held -= std::min(bytes, state->held);
}

// Adds nothing to the account itself: the bytes must have been reserved before, and the deleter
// gives them back.
TexturePtr PictureMemory::Hold(Texture picture, std::size_t reserved) {
    std::shared_ptr<State> owner = state;
    return TexturePtr(new Texture(std::move(picture)), [owner, reserved](Texture* texture) {
        delete texture;
        std::lock_guard lock(owner->mutex);
        owner->held -= std::min(reserved, owner->held);
    });
}

TexturePtr PictureMemory::Find(const std::string& id) const {
    std::lock_guard lock(state->mutex);
    const auto it = state->byId.find(id);
    return it == state->byId.end() ? nullptr : it->second.lock();
}

void PictureMemory::Remember(const std::string& id, const TexturePtr& picture) {
    std::lock_guard lock(state->mutex);
    // Entries do not keep pictures alive, so those whose picture is gone are swept out whenever a
    // new one is added.
    std::erase_if(state->byId, [](const auto& entry) { return entry.second.expired(); });
    state->byId[id] = picture;
}

std::size_t PictureMemory::Budget() const {
    return state->budget;
}

std::size_t PictureMemory::HeldBytes() const {
    std::lock_guard lock(state->mutex);
    return state->held;
}

std::size_t PictureMemory::PeakBytes() const {
    std::lock_guard lock(state->mutex);
    return state->peak;
}
