// Records the largest single request to operator new between Start and Stop, to prove that a
// picture is refused before its pixel buffer is allocated. Replaces the global operator new of
// the test binary; outside a recording it only forwards to malloc.
#pragma once

#include <cstddef>

namespace allocationprobe {

void Start();
// The largest request since Start.
std::size_t Stop();

}  // namespace allocationprobe
