#include "simulation/column_rule.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

#include <bit>

namespace {

constexpr int lanes = 8;
constexpr int lane_masks = 1 << lanes;
constexpr int bits_per_byte = 8;
constexpr int result_shift = 16;
constexpr int result_bits = 0x7FFF;

// For each set of lanes that draw (a bit per lane): for every lane, how
// many lanes before it draw, one byte per lane. A drawing lane finds its
// state at that position among the states the vector uses.
constexpr std::array<std::uint64_t, lane_masks> draw_positions = [] {
    std::array<std::uint64_t, lane_masks> positions{};
    for (unsigned drawing = 0; drawing < lane_masks; ++drawing) {
        for (unsigned lane = 0; lane < lanes; ++lane) {
            const auto before =
                static_cast<std::uint64_t>(std::popcount(drawing & ((1U << lane) - 1)));
            positions[drawing] |= before << (lane * bits_per_byte);
        }
    }
    return positions;
}();

[[gnu::target("avx2")]] inline __m256i load(const std::int32_t* values) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(values));
}

[[gnu::target("avx2")]] inline __m256i load(const std::uint32_t* values) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(values));
}

template <bool four_neighbourhood>
[[gnu::target("avx2")]] inline __m256i fire_near_lanes(const ColumnJob& job, int j) {
    if constexpr (four_neighbourhood) {
        return _mm256_or_si256(_mm256_or_si256(load(job.west + j), load(job.east + j)),
                               _mm256_or_si256(load(job.centre + j - 1), load(job.centre + j + 1)));
    } else {
        return _mm256_or_si256(_mm256_or_si256(load(job.west + j), load(job.centre + j)),
                               load(job.east + j));
    }
}

// outcome_of() for eight cells at a time, a lane per cell.
struct LaneOutcomes {
    __m256i draws;  // all bits set in the lanes that draw
    __m256i threshold;
    __m256i struck;
    __m256i unstruck;
};

template <bool four_neighbourhood>
[[gnu::target("avx2")]] inline LaneOutcomes outcomes_of(const ColumnJob& job, int j) {
    const __m256i one = _mm256_set1_epi32(1);
    const __m256i before = load(job.previous + j);
    const __m256i near = fire_near_lanes<four_neighbourhood>(job, j);
    const __m256i empty = _mm256_cmpeq_epi32(before, _mm256_set1_epi32(cell::empty));
    const __m256i tree = _mm256_cmpeq_epi32(before, _mm256_set1_epi32(cell::tree));
    const __m256i known = _mm256_or_si256(
        _mm256_or_si256(empty, tree), _mm256_cmpeq_epi32(before, _mm256_set1_epi32(cell::burning)));
    const __m256i draws = four_neighbourhood
                              ? _mm256_or_si256(empty, tree)
                              : _mm256_or_si256(empty, _mm256_andnot_si256(near, tree));
    // Unstruck: empty and burning cells end up empty, a tree is 1 - near
    // (1, or 2 with fire near), other states keep what grid holds.
    const __m256i kept = _mm256_andnot_si256(known, load(job.grid + j));
    const __m256i tree_after = _mm256_and_si256(tree, _mm256_sub_epi32(one, near));
    return {
        .draws = draws,
        .threshold = _mm256_blendv_epi8(_mm256_set1_epi32(job.lightning_threshold),
                                        _mm256_set1_epi32(job.growth_threshold), empty),
        // A strike moves an empty cell or a tree one state on.
        .struck = _mm256_add_epi32(before, one),
        .unstruck = _mm256_or_si256(kept, tree_after),
    };
}

// settle() for eight cells at a time. The lanes that draw take the next
// states in lane order, spread out to them by a permutation, so the draws
// stay in cell order. Returns how many states they took.
[[gnu::target("avx2,popcnt")]] inline int settle_lanes(const LaneOutcomes& outcomes,
                                                       const std::uint32_t* next_states,
                                                       CellState* cells) {
    const auto drawing =
        static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(outcomes.draws)));
    const __m256i positions =
        _mm256_cvtepu8_epi32(_mm_cvtsi64_si128(static_cast<long long>(draw_positions[drawing])));
    const __m256i states = _mm256_permutevar8x32_epi32(load(next_states), positions);
    const __m256i results =
        _mm256_and_si256(_mm256_srli_epi32(states, result_shift), _mm256_set1_epi32(result_bits));
    const __m256i strikes =
        _mm256_and_si256(_mm256_cmpgt_epi32(outcomes.threshold, results), outcomes.draws);
    const __m256i after = _mm256_blendv_epi8(outcomes.unstruck, outcomes.struck, strikes);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(cells), after);
    return _mm_popcnt_u32(drawing);
}

// The column eight cells at a time, and the few cells left one by one;
// returns how many of the states ahead it used.
template <bool four_neighbourhood>
[[gnu::target("avx2,popcnt")]] int advance_column(const ColumnJob& job,
                                                  const std::uint32_t* states_ahead) {
    int used = 0;
    int j = 0;
    for (; j + lanes <= field_size; j += lanes) {
        const LaneOutcomes outcomes = outcomes_of<four_neighbourhood>(job, j);
        used += settle_lanes(outcomes, states_ahead + used, job.grid + j);
    }
    for (; j < field_size; ++j) {
        used += advance_cell(job, j, states_ahead[used]);
    }
    return used;
}

}  // namespace

void advance_column_avx2(const ColumnJob& job, RandomGenerator& generator) {
    // Drawing as many states ahead as the column has cells is cheaper here
    // than counting its draws first; those it does not use are thrown away.
    std::array<std::uint32_t, field_size> states_ahead;
    generator.states_ahead(states_ahead, InstructionSet::avx2);
    const int used = job.four_neighbourhood ? advance_column<true>(job, states_ahead.data())
                                            : advance_column<false>(job, states_ahead.data());
    take_draws(generator, states_ahead, used);
}

#else

void advance_column_avx2(const ColumnJob& job, RandomGenerator& generator) {
    advance_column_baseline(job, generator);
}

#endif
