#include "platform/render/AllocationProbe.h"

#include <atomic>
#include <cstdlib>
#include <new>

// Kept in its own file: inlined next to the standard allocators, the malloc and free below
// trip GCC's new/delete mismatch warning.
namespace {
std::atomic<bool> recording{false};
std::atomic<std::size_t> largest{0};
}  // namespace

void* operator new(std::size_t size) {
    if (recording.load(std::memory_order_relaxed) &&
        size > largest.load(std::memory_order_relaxed)) {
        largest.store(size, std::memory_order_relaxed);
    }
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace allocationprobe {

void Start() {
    largest = 0;
    recording = true;
}

std::size_t Stop() {
    recording = false;
    return largest.load();
}

}  // namespace allocationprobe
