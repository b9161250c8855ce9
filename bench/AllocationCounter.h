// Heap allocations of the whole program, counted by the replaced global operator new of the
// frame benchmark. With tracing on, each counted allocation also writes its call stack to
// stderr (names need c++filt), up to the given number of stacks.
#pragma once

#include <cstdint>

namespace allocations {

std::uint64_t Count();
void TraceNext(int stacks);
void StopTracing();

}  // namespace allocations
