// How much longer than here the tests' wall-clock limits are where programs run slower (an
// emulated CPU): KLO_TEST_TIME_SCALE, 1 when unset. Only limits that stop a hung run scale;
// nothing waits on the wall clock for a result.
//
//   child.Wait(std::chrono::seconds(120) * TestTimeScale());
#pragma once

#include <cstdlib>

inline int TestTimeScale() {
    const char* text = std::getenv("KLO_TEST_TIME_SCALE");
    const int scale = text ? std::atoi(text) : 1;
    return scale >= 1 && scale <= 100 ? scale : 1;
}
