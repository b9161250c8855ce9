/*
 * Counts the requests made through the operator new forms defined here, optionally printing their
 * call stacks, and serves them from malloc or posix_memalign. Memory from either may go to free,
 * so the delete forms need no record of its origin. The count is never reset: a caller measures
 * work by the difference between two readings.
 */
#include "AllocationCounter.h"

#include <execinfo.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace {

std::atomic<std::uint64_t> counted{0};
std::atomic<int> tracesLeft{0};
// Per thread, so an allocation made inside backtrace returns early while other threads can still
// trace.
thread_local bool tracing = false;

void Trace(std::size_t size) {
    if (tracesLeft.load(std::memory_order_relaxed) <= 0 || tracing) {
        return;
    }
    // Several threads may pass the check above with one trace left. fetch_sub returns the earlier
    // value, so one thread sees 1 and prints; the rest see 0 or less.
    if (tracesLeft.fetch_sub(1) <= 0) {
        return;
    }
    tracing = true;  // backtrace() may allocate the first time
    void* frames[24];
    const int depth = backtrace(frames, 24);
    char header[64];
    const int n = std::snprintf(header, sizeof header, "--- allocation of %zu bytes\n", size);
    (void)!write(2, header, static_cast<std::size_t>(n));
    // Skips the innermost frame, which belongs to the tracing itself. This call writes to the
    // descriptor without using malloc.
    backtrace_symbols_fd(frames + 1, depth - 1, 2);
    tracing = false;
}

void* Allocate(std::size_t size) {
    counted.fetch_add(1, std::memory_order_relaxed);
    Trace(size);
    // operator new must return a non-null pointer even for 0 bytes, where malloc may give null.
    if (void* p = std::malloc(size ? size : 1)) {
        return p;
    }
    throw std::bad_alloc();
}

void* AllocateAligned(std::size_t size, std::align_val_t align) {
    counted.fetch_add(1, std::memory_order_relaxed);
    Trace(size);
    void* p = nullptr;
    // posix_memalign rejects alignments below a pointer's size, so with 8-byte pointers a request
    // for 4 becomes 8.
    const std::size_t alignment = std::max(static_cast<std::size_t>(align), sizeof(void*));
    if (posix_memalign(&p, alignment, size ? size : 1) == 0) {
        return p;
    }
    throw std::bad_alloc();
}

}  // namespace

namespace allocations {

std::uint64_t Count() {
    return counted.load(std::memory_order_relaxed);
}

void TraceNext(int stacks) {
    tracesLeft.store(stacks);
}

void StopTracing() {
    tracesLeft.store(0);
}

}  // namespace allocations

void* operator new(std::size_t size) {
    return Allocate(size);
}
void* operator new[](std::size_t size) {
    return Allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        // The helper reports failure by throwing, which this form must turn into null.
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new(std::size_t size, std::align_val_t align) {
    return AllocateAligned(size, align);
}
void* operator new[](std::size_t size, std::align_val_t align) {
    return AllocateAligned(size, align);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
