/*
 * Counts seconds on the steady clock from the object's construction.
 */
#include "platform/engine/Clock.h"

double RealClock::Now() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
