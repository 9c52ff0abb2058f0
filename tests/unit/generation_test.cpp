/*
 * Tests advance_generation of the forest-fire model, one generation at a time. Situation::advance
 * computes each generation with the baseline instruction set and, where the processor supports it,
 * with AVX2. The two results must agree on every cell and on the generator's final state. Draws
 * are counted by stepping a copy of the starting generator until its state matches the generator's
 * new state. The cases cover success_threshold, behaviour at probabilities 0 and 1 in both
 * neighbourhood modes, fire spread, unknown cell states, borders without wrap-around, and
 * agreement with the PlainForest reference on draw counts.
 */
#include "simulation/generation.h"

#include "first_difference.h"
#include "plain_forest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// How many draws took `before` to `after` (at most `limit`, else -1).
long draws_between(RandomGenerator before, const RandomGenerator& after, long limit) {
    // Compares before stepping, so zero draws returns 0. The loop makes at most limit + 1
    // comparisons before it gives up with −1. before is a copy taken by value, so stepping it
    // leaves the caller's generator untouched.
    for (long draws = 0; draws <= limit; ++draws) {
        if (before.current_state() == after.current_state()) {
            return draws;
        }
        before.next();
    }
    return -1;
}

// One draw per cell, computed as long to match the counts draws_between returns.
constexpr long all_cells = long{field_size} * field_size;

// One generation computed on a field set up cell by cell, with both
// probabilities at 0 unless a test says otherwise: nothing grows and no
// lightning strikes, yet every draw is still made.
class Situation : public ::testing::Test {
protected:
    // Only the input field is filled. grid keeps whatever it held, which the unknown-state test
    // relies on.
    void fill(CellState state) {
        for (FieldColumn& column : *previous) {
            column.fill(state);
        }
    }

    // Runs one generation; returns the number of draws it made. Every
    // instruction set the processor has computes it, and all must agree.
    long advance() {
        // The starting state, kept so the draws can be counted afterwards.
        const RandomGenerator before = generator;
        // The AVX2 output starts as a copy of grid taken before the baseline writes it. Any cell
        // neither path writes therefore compares equal.
        const auto vector_grid = std::make_unique<Field>(*grid);
        // AVX2 starts from the same generator state, so both paths must consume identical draws.
        RandomGenerator vector_generator = generator;
        advance_generation(*previous, *grid, settings, generator, InstructionSet::baseline);
        if (is_supported(InstructionSet::avx2)) {
            advance_generation(*previous, *vector_grid, settings, vector_generator,
                               InstructionSet::avx2);
            EXPECT_EQ(first_difference(*vector_grid, *grid), "") << "AVX2 against baseline";
            EXPECT_EQ(vector_generator.current_state(), generator.current_state())
                << "AVX2 and baseline draws differ";
        }
        return draws_between(before, generator, all_cells);
    }

    // Held on the heap and swapped as pointers, so a test can feed one generation's output into
    // the next.
    std::unique_ptr<Field> previous = std::make_unique<Field>();
    std::unique_ptr<Field> grid = std::make_unique<Field>();
    GenerationSettings settings;
    RandomGenerator generator;
};

// success_threshold counts the draw results r with r < p × 32768. For 19/199, p × 32768 ≈ 3128.6,
// so the results 0 to 3128 succeed, which is 3129 values. For exactly 0.5 the bound is 16384 and r
// = 16384 fails. The next float above 0.5 admits it, giving 16385.
TEST(SuccessThreshold, CountsTheResultsBelowTheProbability) {
    EXPECT_EQ(success_threshold(0.0F), 0);
    EXPECT_EQ(success_threshold(1.0F), 32768);
    EXPECT_EQ(success_threshold(static_cast<float>(19 / 199.0)), 3129);
    EXPECT_EQ(success_threshold(0.5F), 16384) << "equality is no success";
    EXPECT_EQ(success_threshold(std::nextafter(0.5F, 1.0F)), 16385);
    EXPECT_EQ(success_threshold(1.0F / 32768), 1);
}

struct ModeCase {
    const char* name;
    bool four_neighbourhood;
};

class EveryMode : public Situation, public ::testing::WithParamInterface<ModeCase> {
protected:
    void SetUp() override { settings.four_neighbourhood = GetParam().four_neighbourhood; }
};

// (state + 1) % 3 expects each cell to move on to the next of the three states: empty grows, a
// tree catches fire, and a fire burns out.
TEST_P(EveryMode, AtProbabilityOneEveryCellMovesOn) {
    settings.growth_probability = settings.lightning_probability = 1.0F;
    RandomGenerator source;
    for (FieldColumn& column : *previous) {
        for (CellState& state : column) {
            // Random starting states 0 to 2, so every transition is exercised somewhere on the
            // field.
            state = source.next() % 3;
        }
    }
    advance();
    for (int i = 0; i < field_size; ++i) {
        for (int j = 0; j < field_size; ++j) {
            ASSERT_EQ((*grid)[i][j], ((*previous)[i][j] + 1) % 3) << i << "," << j;
        }
    }
}

TEST_P(EveryMode, AFieldThatBurnsEverywhereBurnsOutWithoutADraw) {
    fill(cell::burning);
    settings.growth_probability = settings.lightning_probability = 1.0F;
    // Burning cells never draw, so a field of fire consumes nothing from the generator.
    EXPECT_EQ(advance(), 0);
    for (const FieldColumn& column : *grid) {
        for (const CellState state : column) {
            ASSERT_EQ(state, cell::empty);
        }
    }
}

TEST_P(EveryMode, AtProbabilityZeroNothingGrowsAndNothingIsStruck) {
    fill(cell::empty);
    (*previous)[100][100] = cell::tree;
    EXPECT_EQ(advance(), all_cells) << "every empty cell and the tree still draw";
    EXPECT_EQ((*grid)[100][100], cell::tree);
    // The tree's neighbour stays empty because growth never succeeds at probability 0.
    EXPECT_EQ((*grid)[100][101], cell::empty);
}

TEST_P(EveryMode, AFireFrontMovesOneCellPerStep) {
    fill(cell::empty);
    // A straight line of trees along i at j = 300, lit at i = 99. In both modes each tree's fire
    // source is then its direct neighbour.
    for (int i = 100; i <= 110; ++i) {
        (*previous)[i][300] = cell::tree;
    }
    (*previous)[99][300] = cell::burning;
    for (int generation = 1; generation <= 10; ++generation) {
        advance();
        // After generation g, the fire is at 99 + g, the cell it left is empty, and the next tree
        // is still unburnt.
        EXPECT_EQ((*grid)[99 + generation][300], cell::burning) << generation;
        EXPECT_EQ((*grid)[100 + generation][300], cell::tree) << generation;
        EXPECT_EQ((*grid)[98 + generation][300], cell::empty) << generation;
        // This generation's output becomes the next generation's input.
        std::swap(previous, grid);
    }
}

TEST_P(EveryMode, ACellInAnUnknownStateIsLeftAloneWithoutADraw) {
    fill(cell::empty);
    (*previous)[10][10] = 7;
    (*grid)[10][10] = 5;
    settings.growth_probability = 1.0F;
    EXPECT_EQ(advance(), all_cells - 1);
    EXPECT_EQ((*grid)[10][10], 5);
    // The neighbour grows because the growth probability is 1.
    EXPECT_EQ((*grid)[10][11], cell::tree);
}

INSTANTIATE_TEST_SUITE_P(Modes, EveryMode,
                         ::testing::Values(ModeCase{"FourCells", true},
                                           ModeCase{"EightCells", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A tree and burning cells around it on an otherwise empty field.
struct NeighbourCase {
    const char* name;
    bool four_neighbourhood;
    int tree_i;
    int tree_j;
    std::vector<std::pair<int, int>> fires;
    // Whether the tree is expected to be burning after one generation.
    bool catches_fire;
};

class Neighbours : public Situation, public ::testing::WithParamInterface<NeighbourCase> {};

TEST_P(Neighbours, ATreeBurnsOnlyFromItsOwnNeighbourhood) {
    const NeighbourCase& c = GetParam();
    settings.four_neighbourhood = c.four_neighbourhood;
    fill(cell::empty);
    (*previous)[c.tree_i][c.tree_j] = cell::tree;
    for (const auto& [i, j] : c.fires) {
        (*previous)[i][j] = cell::burning;
    }
    const long draws = advance();

    EXPECT_EQ((*grid)[c.tree_i][c.tree_j], c.catches_fire ? cell::burning : cell::tree);
    // Burning cells never draw; in the eight-cell mode neither does a tree
    // that catches fire from its block.
    const long skipped =
        static_cast<long>(c.fires.size()) + (!c.four_neighbourhood && c.catches_fire ? 1 : 0);
    // For example, Eight_DiagonalOnly has one fire plus a tree that catches, so it skips 2 draws.
    // Four_DiagonalOnly has four fires and a tree that stays, so it skips 4.
    EXPECT_EQ(draws, all_cells - skipped);
}

// The last index. The NoWrap cases put fires on the opposite border and expect no spread, so the
// field's edges do not wrap around.
constexpr int L = field_size - 1;

INSTANTIATE_TEST_SUITE_P(
    Cases, Neighbours,
    ::testing::Values(
        NeighbourCase{"Four_Left", true, 5, 5, {{4, 5}}, true},
        NeighbourCase{"Four_Right", true, 5, 5, {{6, 5}}, true},
        NeighbourCase{"Four_Above", true, 5, 5, {{5, 4}}, true},
        NeighbourCase{"Four_Below", true, 5, 5, {{5, 6}}, true},
        NeighbourCase{"Four_DiagonalOnly", true, 5, 5, {{6, 6}, {4, 4}, {4, 6}, {6, 4}}, false},
        NeighbourCase{"Four_TwoAway", true, 5, 5, {{7, 5}, {5, 3}}, false},
        NeighbourCase{"Eight_Left", false, 5, 5, {{4, 5}}, true},
        NeighbourCase{"Eight_Below", false, 5, 5, {{5, 6}}, true},
        NeighbourCase{"Eight_DiagonalOnly", false, 5, 5, {{6, 6}}, true},
        NeighbourCase{"Eight_UpperLeftDiagonal", false, 5, 5, {{4, 4}}, true},
        NeighbourCase{"Eight_TwoAway", false, 5, 5, {{7, 7}, {3, 5}}, false},
        NeighbourCase{"Four_TopLeftCorner", true, 0, 0, {{1, 0}}, true},
        NeighbourCase{"Four_TopLeftCornerDiagonal", true, 0, 0, {{1, 1}}, false},
        NeighbourCase{"Eight_TopLeftCornerDiagonal", false, 0, 0, {{1, 1}}, true},
        NeighbourCase{"Four_TopRightCorner", true, L, 0, {{L, 1}}, true},
        NeighbourCase{"Eight_TopRightCornerDiagonal", false, L, 0, {{L - 1, 1}}, true},
        NeighbourCase{"Four_BottomLeftCorner", true, 0, L, {{0, L - 1}}, true},
        NeighbourCase{"Eight_BottomLeftCornerDiagonal", false, 0, L, {{1, L - 1}}, true},
        NeighbourCase{"Four_BottomRightCorner", true, L, L, {{L - 1, L}}, true},
        NeighbourCase{"Eight_BottomRightCornerDiagonal", false, L, L, {{L - 1, L - 1}}, true},
        NeighbourCase{"Four_LeftBorder", true, 0, 300, {{0, 299}}, true},
        NeighbourCase{"Eight_LeftBorderDiagonal", false, 0, 300, {{1, 301}}, true},
        NeighbourCase{"Four_NoWrapColumnToColumn", true, 0, 5, {{L, 5}}, false},
        NeighbourCase{"Eight_NoWrapColumnToColumn", false, 0, 5, {{L, 5}, {L, 4}, {L, 6}}, false},
        NeighbourCase{"Four_NoWrapRowToRow", true, 5, 0, {{5, L}}, false},
        NeighbourCase{"Eight_NoWrapRowToRow", false, 5, 0, {{5, L}, {4, L}, {6, L}}, false},
        NeighbourCase{"Four_NoWrapLastToFirst", true, L, L, {{0, L}, {L, 0}}, false},
        NeighbourCase{"Eight_NoWrapCornerToCorner", false, L, L, {{0, 0}}, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Random states 0 to 2 come from 3 × r / 32768. Both advances read the same input. The second
// starts from the generator state the first left behind, while each reference starts fresh, so
// each comparison relies on the draw count depending on the field alone.
TEST_F(Situation, EightCellModeDrawsLessOnceFireIsNear) {
    settings.growth_probability = settings.lightning_probability = 0.5F;
    RandomGenerator source;
    for (FieldColumn& column : *previous) {
        for (CellState& state : column) {
            state = 3 * source.next() / 32768;
        }
    }
    const auto plain_draws = [&](bool four_neighbourhood) {
        auto plain = std::make_unique<PlainForest>();
        // The reference steps the same starting field with the same probabilities, supplied as
        // functions returning 0.5.
        plain->grid = *previous;
        plain->four_neighbourhood = four_neighbourhood;
        plain->growth_probability = plain->lightning_probability = [] { return 0.5F; };
        plain->step();
        return draws_between(RandomGenerator{}, plain->generator, all_cells);
    };
    settings.four_neighbourhood = true;
    const long four_cell_draws = advance();
    EXPECT_EQ(four_cell_draws, plain_draws(true));
    settings.four_neighbourhood = false;
    const long eight_cell_draws = advance();
    EXPECT_EQ(eight_cell_draws, plain_draws(false));
    // In eight-cell mode a tree with fire in its block burns without drawing, so a mixed field
    // yields fewer draws.
    EXPECT_LT(eight_cell_draws, four_cell_draws);
}

}  // namespace
