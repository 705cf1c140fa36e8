// The game's random source: a seed replays its stream, and neighbouring seeds give unrelated ones.
#include "engine/Random.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<int> Draws(uint64_t seed, int count) {
    Random::InitState(seed);
    std::vector<int> values;
    for (int i = 0; i < count; ++i) values.push_back(Random::Range(0, 1 << 30));
    return values;
}

TEST(RandomTest, ASeedReplaysItsStream) {
    EXPECT_EQ(Draws(7, 32), Draws(7, 32));
}

TEST(RandomTest, NeighbouringSeedsShareNoStretchOfTheirStreams) {
    // Seeds a script is likely to try one after another, including the edges of the range.
    for (uint64_t seed : {0ull, 1ull, 2ull, 41ull, 1000ull, ~0ull - 1}) {
        SCOPED_TRACE(seed);
        const std::vector<int> a = Draws(seed, 64);
        const std::vector<int> b = Draws(seed + 1, 64);
        // Not the same draws shifted by a few steps either way.
        for (int shift = -4; shift <= 4; ++shift) {
            int same = 0;
            for (int i = 4; i < 60; ++i)
                same += a[static_cast<size_t>(i)] == b[static_cast<size_t>(i + shift)];
            EXPECT_LT(same, 2) << "shift " << shift;
        }
    }
}

}  // namespace
