#include "simulation/column_rule.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace {

// In three passes, so that only the one that must go from cell to cell
// does: first every cell's outcome, which depends on no draw; then each
// drawing cell takes the next state; then the outcomes are settled. The
// first and the last are loops the compiler vectorises.
template <bool four_neighbourhood>
void advance_column_in_passes(const ColumnJob& job, RandomGenerator& generator) {
    std::array<int, field_size> thresholds;
    std::array<CellState, field_size> struck;
    std::array<CellState, field_size> unstruck;
    int draws = 0;
    for (int j = 0; j < field_size; ++j) {
        const CellOutcome outcome = outcome_of<four_neighbourhood>(job, j);
        const auto cell = static_cast<std::size_t>(j);
        thresholds[cell] = outcome.threshold;
        struck[cell] = outcome.struck;
        unstruck[cell] = outcome.unstruck;
        draws += outcome.threshold != no_draw ? 1 : 0;
    }
    // Knowing the count, the column draws no more than it uses, and one
    // state besides: the cells after the last draw read it, and ignore it,
    // as every cell that does not draw ignores the state it reads.
    std::array<std::uint32_t, field_size + 1> ahead;
    const auto states_ahead = std::span(ahead).first(static_cast<std::size_t>(draws) + 1);
    generator.states_ahead(states_ahead, InstructionSet::baseline);
    std::array<std::uint32_t, field_size> state_read;  // by each cell
    const std::uint32_t* next = states_ahead.data();
    for (std::size_t cell = 0; cell < state_read.size(); ++cell) {
        state_read[cell] = *next;
        next += thresholds[cell] != no_draw ? 1 : 0;
    }
    for (int j = 0; j < field_size; ++j) {
        const auto cell = static_cast<std::size_t>(j);
        settle(thresholds[cell], struck[cell], unstruck[cell], state_read[cell], job.grid[j]);
    }
    take_draws(generator, states_ahead, draws);
}

}  // namespace

void advance_column_baseline(const ColumnJob& job, RandomGenerator& generator) {
    if (job.four_neighbourhood) {
        advance_column_in_passes<true>(job, generator);
    } else {
        advance_column_in_passes<false>(job, generator);
    }
}
