// The engine's view of time for the current frame.
#pragma once

#include <cstdint>

struct FrameTime {
    double realTime = 0;     // seconds of real time since the engine started
    double realDelta = 0;    // real seconds since the previous frame
    double scaledTime = 0;   // scaled seconds: stops while the time scale is 0
    double scaledDelta = 0;  // realDelta times the time scale
    double timeScale = 1;
    std::uint64_t frame = 0;  // frames stepped so far; the first frame is 1
};
