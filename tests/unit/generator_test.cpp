/*
 * Checks the random generator against its known results and against itself. It covers the first
 * eight results, the state after one draw and after a whole period, and whether jumping and
 * discarding reach the state that drawing one by one reaches. It also checks that the process-wide
 * instance is a single object. The StatesAhead suite runs once per instruction set, skips any set
 * the processor lacks, and checks the batch of upcoming states against a copy that draws.
 */
#include "platform/random_generator.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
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
    // A count of zero must leave the start state unchanged; the larger counts check that jumping
    // agrees with drawing far from the start as well as near it.
    for (const std::uint64_t draws : {0ULL, 1ULL, 2ULL, 7ULL, 650ULL, 422'500ULL, 1'000'003ULL}) {
        RandomGenerator drawn;
        for (std::uint64_t n = 0; n < draws; ++n) {
            drawn.next();
        }
        RandomGenerator jumped;
        jumped.discard(draws);
        EXPECT_EQ(jumped.current_state(), drawn.current_state()) << draws;
        // jump_of builds the jump for that many draws without a generator, and applying it to the
        // start state must match drawing.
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
    // Assigning a fresh generator puts the shared instance back at the start, whatever earlier
    // tests drew from it.
    shared = RandomGenerator{};
    EXPECT_EQ(RandomGenerator::shared().next(), 41);
    EXPECT_EQ(&RandomGenerator::shared(), &shared);
    EXPECT_EQ(shared.next(), 18467);
}

// The states ahead, in each instruction set, against drawing one by one.
class StatesAhead : public ::testing::TestWithParam<InstructionSet> {
protected:
    void SetUp() override {
        if (!is_supported(GetParam())) {
            GTEST_SKIP() << "this processor lacks the instruction set";
        }
    }
};

TEST_P(StatesAhead, AreTheStatesThatDrawingOneByOneLeaves) {
    // Counts around the sixteen lanes, and a whole column's worth.
    for (const std::size_t count : {0U, 1U, 8U, 15U, 16U, 17U, 33U, 650U, 1000U}) {
        // The batch must begin at the generator's current state, so it is also tried after draws
        // already taken.
        for (const std::uint64_t drawn_before : {0ULL, 1ULL, 12'345ULL}) {
            RandomGenerator generator;
            generator.discard(drawn_before);
            const RandomGenerator untouched = generator;
            std::vector<std::uint32_t> states(count);
            generator.states_ahead(states, GetParam());
            EXPECT_EQ(generator.current_state(), untouched.current_state()) << "nothing is drawn";

            RandomGenerator drawing = generator;
            for (std::size_t n = 0; n < count; ++n) {
                const int result = drawing.next();
                // states[n] is the state after n + 1 draws, because drawing's state is read after
                // its draw.
                ASSERT_EQ(states[n], drawing.current_state()) << count << " " << n;
                ASSERT_EQ(RandomGenerator::result_of(states[n]), result);
            }
        }
    }
}

TEST_P(StatesAhead, ResumingFromOneOfThemContinuesTheSequence) {
    RandomGenerator generator;
    std::vector<std::uint32_t> states(40);
    generator.states_ahead(states, GetParam());
    // states[22] is the state after 23 draws, so the generator must continue as one that discarded
    // 23.
    generator.resume_from(states[22]);

    RandomGenerator drawing;
    drawing.discard(23);
    for (int n = 0; n < 5; ++n) {
        EXPECT_EQ(generator.next(), drawing.next()) << n;
    }
}

INSTANTIATE_TEST_SUITE_P(InstructionSets, StatesAhead,
                         ::testing::Values(InstructionSet::baseline, InstructionSet::avx2),
                         [](const auto& info) {
                             return std::string(info.param == InstructionSet::avx2 ? "Avx2"
                                                                                   : "Baseline");
                         });

}  // namespace
