#include "platform/random_generator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

TEST(RandomGenerator, StartsWithTheRuntimesFirstResults) {
    RandomGenerator generator;
    const std::vector<int> first = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358};
    for (const int expected : first) {
        EXPECT_EQ(generator.next(), expected);
    }
}

TEST(RandomGenerator, JumpsAheadToTheStateThatDrawingReaches) {
    for (const std::uint64_t draws : {0ULL, 1ULL, 2ULL, 7ULL, 650ULL, 422'500ULL, 1'000'003ULL}) {
        RandomGenerator drawn;
        for (std::uint64_t n = 0; n < draws; ++n) {
            drawn.next();
        }
        RandomGenerator jumped;
        jumped.discard(draws);
        EXPECT_EQ(jumped.current_state(), drawn.current_state()) << draws;
        EXPECT_EQ(RandomGenerator::jump_of(draws).apply(RandomGenerator::start_state),
                  drawn.current_state());
    }
}

TEST(RandomGenerator, StateAfterAKnownNumberOfDraws) {
    RandomGenerator generator;
    generator.next();
    EXPECT_EQ(generator.current_state(), 2745024U);  // 1 * 214013 + 2531011
    // The period is 2^32: a full cycle comes back to the start.
    generator.discard((1ULL << 32) - 1);
    EXPECT_EQ(generator.current_state(), RandomGenerator::start_state);
}

TEST(RandomGenerator, TheProcessSharesOneGenerator) {
    RandomGenerator& shared = RandomGenerator::shared();
    shared = RandomGenerator{};
    EXPECT_EQ(RandomGenerator::shared().next(), 41);
    EXPECT_EQ(&RandomGenerator::shared(), &shared);
    EXPECT_EQ(shared.next(), 18467);
}

}  // namespace
