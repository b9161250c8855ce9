// Seeded choices for the sample backend's data: the matches it plays live and the demo
// generator's statistics. One seed gives the same choices on every machine.
//
//   SeededRandom random(seed);
//   const int scorer = PickByWeight(random, players.size(),
//                                   [&](std::size_t i) { return ShotWeight(positions[i]); });
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// splitmix64: small, fast and the same on every machine.
class SeededRandom {
public:
    explicit SeededRandom(std::uint64_t seed) : state(seed) {}
    std::uint64_t Next();
    // 0 to n - 1; 0, without a draw, where there is no choice (n of 1 or less).
    int Below(int n) { return n <= 1 ? 0 : static_cast<int>(Next() % static_cast<unsigned>(n)); }
    // low to high, both included.
    int Between(int low, int high) { return low + Below(high - low + 1); }

private:
    std::uint64_t state;
};

// How often a player in this position shoots, next to a wing's or a pivot's 1: a goalkeeper
// never, a back more often.
double ShotWeight(const std::string& position);

// An index from 0 to count - 1, each with the chance weight(i) of the weights' total, drawn once
// in `steps` steps; -1, without a draw, when no weight is above 0.
template <class Weight>
int PickByWeight(SeededRandom& random, std::size_t count, Weight weight,
                 std::uint64_t steps = 1000000) {
    double total = 0;
    for (std::size_t i = 0; i < count; ++i) {
        total += weight(i);
    }
    if (!(total > 0)) {
        return -1;
    }
    double at = static_cast<double>(random.Next() % steps) / static_cast<double>(steps) * total;
    int last = -1;
    for (std::size_t i = 0; i < count; ++i) {
        const double w = weight(i);
        if (w <= 0) {
            continue;
        }
        last = static_cast<int>(i);
        at -= w;
        if (at < 0) {
            break;
        }
    }
    return last;
}
