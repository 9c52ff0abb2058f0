#pragma once

#include "platform/random_generator.h"
#include "simulation/field.h"

#include <array>
#include <cstdint>
#include <span>

// The generation step works column by column: the rule for one column, in
// the form that its variants for each instruction set share.

// -1 where fire is and 0 elsewhere, so that vector code can use the flags
// as lane masks directly.
using FireFlag = std::int32_t;
inline constexpr FireFlag fire_flag = -1;
inline constexpr FireFlag no_fire_flag = 0;

// The fire flags of one column, with a margin without fire on both ends:
// the flags above the first cell and below the last can be read like any
// other, so no test at the borders is needed.
class FireColumn {
public:
    // Eight flags, 32 bytes, keep the column's own flags aligned for AVX2.
    static constexpr int margin = 8;

    const FireFlag* flags() const { return padded.data() + margin; }
    FireFlag* flags() { return padded.data() + margin; }

private:
    alignas(32) std::array<FireFlag, field_size + 2 * margin> padded{};
};

// What computing one column of the next generation needs.
struct ColumnJob {
    const CellState* previous;  // the column now
    CellState* grid;            // where the column's next generation goes
    // Fire in the column and in its neighbours on the left and on the right.
    // With the four-cell neighbourhood a flag says whether that cell burns;
    // with the eight-cell one, whether it or the cell above or below does.
    const FireFlag* west;
    const FireFlag* centre;
    const FireFlag* east;
    int growth_threshold;
    int lightning_threshold;
    bool four_neighbourhood;
};

// Computes the column, drawing from `generator` just as the plain rule
// would. The variants differ only in speed; the AVX2 one needs a processor
// that supports it.
void advance_column_baseline(const ColumnJob& job, RandomGenerator& generator);
void advance_column_avx2(const ColumnJob& job, RandomGenerator& generator);

// Moves the generator past the first `used` of the states it gave ahead.
inline void take_draws(RandomGenerator& generator, std::span<const std::uint32_t> states_ahead,
                       int used) {
    if (used > 0) {
        generator.resume_from(states_ahead[static_cast<std::size_t>(used - 1)]);
    }
}

// fire_flag if fire is near cell j, else no_fire_flag. The neighbourhood is
// a template parameter so that loops over the cells hold no branch.
template <bool four_neighbourhood>
FireFlag fire_near(const ColumnJob& job, int j) {
    if constexpr (four_neighbourhood) {
        return job.west[j] | job.east[j] | job.centre[j - 1] | job.centre[j + 1];
    }
    return job.west[j] | job.centre[j] | job.east[j];
}

// All bits set if `condition` holds, else none: lets the rule pick values
// by masking, as the vector variants do lane by lane.
inline std::int32_t mask_of(bool condition) {
    return -static_cast<std::int32_t>(condition);
}

// What becomes of a cell, worked out before its draw.
struct CellOutcome {
    // A draw below this strikes; no_draw for a cell that does not draw.
    int threshold;
    CellState struck;    // the cell's next state if a draw strikes
    CellState unstruck;  // else
};

inline constexpr int no_draw = -1;  // below every result, so it never strikes

// Cell j's outcome, with masks instead of branches on the cell's state:
// states are random, so such branches would mostly be mispredicted.
template <bool four_neighbourhood>
CellOutcome outcome_of(const ColumnJob& job, int j) {
    const CellState before = job.previous[j];
    const FireFlag near = fire_near<four_neighbourhood>(job, j);
    const std::int32_t empty = mask_of(before == cell::empty);
    const std::int32_t tree = mask_of(before == cell::tree);
    const std::int32_t known = empty | tree | mask_of(before == cell::burning);
    // In the eight-cell mode a tree that fire reaches burns without a draw.
    const std::int32_t tree_draws = four_neighbourhood ? tree : tree & ~near;
    const std::int32_t draws = empty | tree_draws;
    const int threshold = (job.growth_threshold & empty) | (job.lightning_threshold & ~empty);
    return {
        .threshold = (threshold & draws) | (no_draw & ~draws),
        // A strike grows a tree on an empty cell and sets a tree on fire.
        .struck = (empty & cell::tree) | (tree & cell::burning),
        // Unstruck, an empty or burning cell ends up empty and a tree burns
        // if fire is near (1 - near is 2 then, else 1); a cell in another
        // state keeps what grid holds.
        .unstruck = (job.grid[j] & ~known) | (tree & (cell::tree - near)),
    };
}

// Settles a cell's outcome with the draw that `state` gives, if the cell
// draws at all; returns 1 if it does, else 0. Masks again, as the draws are
// random too.
inline int settle(int threshold, CellState struck, CellState unstruck, std::uint32_t state,
                  CellState& cell) {
    const std::int32_t strikes = mask_of(RandomGenerator::result_of(state) < threshold);
    cell = (struck & strikes) | (unstruck & ~strikes);
    return threshold != no_draw ? 1 : 0;
}

// Computes cell j of the column, which draws with `state` if it draws at
// all; returns 1 if it does, else 0.
inline int advance_cell(const ColumnJob& job, int j, std::uint32_t state) {
    const CellOutcome outcome =
        job.four_neighbourhood ? outcome_of<true>(job, j) : outcome_of<false>(job, j);
    return settle(outcome.threshold, outcome.struck, outcome.unstruck, state, job.grid[j]);
}
