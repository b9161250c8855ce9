// The seeded choices the live matches and the demo generator share: the same seed gives the same
// choices, and where there is nothing to choose no draw is taken, so that later choices stay
// what the committed demo data and the live timelines were made with.
#include "SeededPicks.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

TEST(SeededPicks, NoChoiceTakesNoDraw) {
    SeededRandom random(42);
    SeededRandom fresh(42);
    EXPECT_EQ(random.Below(1), 0);
    EXPECT_EQ(random.Below(0), 0);
    EXPECT_EQ(random.Below(-3), 0);
    EXPECT_EQ(random.Between(5, 5), 5);
    const std::array<double, 3> none{0, 0, 0};
    EXPECT_EQ(PickByWeight(random, none.size(), [&](std::size_t i) { return none[i]; }), -1);
    EXPECT_EQ(PickByWeight(random, 0, [](std::size_t) { return 1.0; }), -1);
    EXPECT_EQ(random.Next(), fresh.Next()) << "the sequence did not move";
}

TEST(SeededPicks, OnlyWeightedEntriesArePickedAndInProportion) {
    // A goalkeeper never; a back half as often again as a wing.
    const std::vector<double> weights = {ShotWeight("Goalkeeper"), ShotWeight("Left Wing"),
                                         ShotWeight("Left Back"), 0.0};
    std::array<int, 4> picks{};
    SeededRandom random(7);
    for (int i = 0; i < 25000; ++i) {
        const int at =
            PickByWeight(random, weights.size(), [&](std::size_t k) { return weights[k]; });
        ASSERT_GE(at, 0);
        ++picks[static_cast<std::size_t>(at)];
    }
    EXPECT_EQ(picks[0], 0);
    EXPECT_EQ(picks[3], 0);
    EXPECT_NEAR(static_cast<double>(picks[2]) / picks[1], 1.5, 0.1);
    EXPECT_EQ(ShotWeight("Centre Back"), 1.2);
    EXPECT_EQ(ShotWeight("Pivot"), 1.0);
}

TEST(SeededPicks, OneSeedGivesOneSequence) {
    SeededRandom a(2026), b(2026), other(2027);
    std::vector<int> first, second, third;
    for (int i = 0; i < 50; ++i) {
        first.push_back(a.Between(20, 32));
        second.push_back(b.Between(20, 32));
        third.push_back(other.Between(20, 32));
    }
    EXPECT_EQ(first, second);
    EXPECT_NE(first, third);
    for (int v : first) {
        EXPECT_GE(v, 20);
        EXPECT_LE(v, 32);
    }
}

}  // namespace
