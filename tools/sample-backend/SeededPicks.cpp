/*
 * Steps a 64-bit state by a fixed amount and mixes its bits into each draw, and gives unlisted
 * positions the plain shot weight of 1.0.
 */
#include "SeededPicks.h"

std::uint64_t SeededRandom::Next() {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

double ShotWeight(const std::string& position) {
    if (position == "Goalkeeper") {
        return 0.0;
    }
    if (position == "Left Back" || position == "Right Back") {
        return 1.5;
    }
    if (position == "Centre Back") {
        return 1.2;
    }
    return 1.0;
}
