/*
 * Fills a span with the generator's coming states without changing its own: element n holds the
 * state after n + 1 draws. Sixteen lanes start at precomputed jumps of 1 to 16 draws and then
 * advance by a jump of sixteen, so each block of sixteen elements is written at once, and the
 * remainder follows one draw at a time. states_ahead chooses between an AVX2 version, which keeps
 * the lanes in two eight-lane vectors, and the baseline loop; both give the same states.
 */
#include "platform/random_generator.h"

#include <array>
#include <cstddef>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace {

using Jump = RandomGenerator::Jump;

// Sixteen lanes hide the latency of the multiplications: the two vectors of
// eight lanes each advance independently of the other.
constexpr std::size_t lane_count = 16;
// Eight 32-bit lanes fill one 256-bit vector, so the second vector's tables start at index 8.
constexpr std::size_t vector_lanes = 8;

// Lane l starts at draw l + 1 and then moves on by a draw per lane.
constexpr std::array<Jump, lane_count> lane_starts = [] {
    std::array<Jump, lane_count> starts{};
    for (std::size_t lane = 0; lane < lane_count; ++lane) {
        starts[lane] = RandomGenerator::jump_of(lane + 1);
    }
    return starts;
}();
// After its block is written, each lane skips past the fifteen states the other lanes wrote.
constexpr Jump lane_stride = RandomGenerator::jump_of(lane_count);

// After the lanes, the last few states one draw after another.
void continue_serially(std::uint32_t state, std::span<std::uint32_t> states, std::size_t from) {
    // With fewer than sixteen states no block was written, so the series continues from the
    // generator's state; otherwise from the last state written. With 20 states, elements 0 to 15
    // come from the lanes, and 16 to 19 follow on from element 15.
    if (from > 0) {
        state = states[from - 1];
    }
    for (std::size_t n = from; n < states.size(); ++n) {
        state = state * RandomGenerator::multiplier + RandomGenerator::increment;
        states[n] = state;
    }
}

void states_ahead_baseline(std::uint32_t state, std::span<std::uint32_t> states) {
    std::array<std::uint32_t, lane_count> lanes{};
    for (std::size_t lane = 0; lane < lane_count; ++lane) {
        lanes[lane] = lane_starts[lane].apply(state);
    }
    std::size_t n = 0;
    // Only whole blocks of sixteen are written here; the remainder is left to continue_serially.
    for (; n + lane_count <= states.size(); n += lane_count) {
        for (std::size_t lane = 0; lane < lane_count; ++lane) {
            states[n + lane] = lanes[lane];
            lanes[lane] = lane_stride.apply(lanes[lane]);
        }
    }
    continue_serially(state, states, n);
}

#if defined(__x86_64__) || defined(__i386__)

// The lanes' multipliers and increments, vector by vector.
struct LaneTables {
    // _mm256_load_si256 needs a 32-byte aligned address; index 8 lies 32 bytes further on, so both
    // halves stay aligned.
    alignas(32) std::array<std::uint32_t, lane_count> multipliers{};
    alignas(32) std::array<std::uint32_t, lane_count> increments{};
};

constexpr LaneTables lane_tables = [] {
    LaneTables tables;
    for (std::size_t lane = 0; lane < lane_count; ++lane) {
        tables.multipliers[lane] = lane_starts[lane].multiplier;
        tables.increments[lane] = lane_starts[lane].increment;
    }
    return tables;
}();

[[gnu::target("avx2")]] __m256i load_lanes(const std::uint32_t* values) {
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(values));
}

[[gnu::target("avx2")]] void states_ahead_avx2(std::uint32_t state,
                                               std::span<std::uint32_t> states) {
    const __m256i start = _mm256_set1_epi32(static_cast<int>(state));
    // mullo keeps the low 32 bits of each product and the add wraps, exactly as uint32_t
    // arithmetic does, so these lanes equal the baseline's.
    __m256i low =
        _mm256_add_epi32(_mm256_mullo_epi32(start, load_lanes(&lane_tables.multipliers[0])),
                         load_lanes(&lane_tables.increments[0]));
    __m256i high = _mm256_add_epi32(
        _mm256_mullo_epi32(start, load_lanes(&lane_tables.multipliers[vector_lanes])),
        load_lanes(&lane_tables.increments[vector_lanes]));
    const __m256i stride_multiplier = _mm256_set1_epi32(static_cast<int>(lane_stride.multiplier));
    const __m256i stride_increment = _mm256_set1_epi32(static_cast<int>(lane_stride.increment));
    std::size_t n = 0;
    for (; n + lane_count <= states.size(); n += lane_count) {
        // The span's data need not be 32-byte aligned, hence the unaligned stores.
        auto* out = reinterpret_cast<__m256i*>(states.data() + n);
        _mm256_storeu_si256(out, low);
        _mm256_storeu_si256(out + 1, high);
        low = _mm256_add_epi32(_mm256_mullo_epi32(low, stride_multiplier), stride_increment);
        high = _mm256_add_epi32(_mm256_mullo_epi32(high, stride_multiplier), stride_increment);
    }
    continue_serially(state, states, n);
}

#endif

}  // namespace

RandomGenerator& RandomGenerator::shared() {
    // A function-local static is constructed once, on the first call, and that construction is
    // thread-safe.
    static RandomGenerator generator;
    return generator;
}

void RandomGenerator::states_ahead(std::span<std::uint32_t> states,
                                   InstructionSet instruction_set) const {
#if defined(__x86_64__) || defined(__i386__)
    // The baseline handles any other set, and every call on processors other than x86.
    if (instruction_set == InstructionSet::avx2) {
        states_ahead_avx2(state, states);
        return;
    }
#endif
    states_ahead_baseline(state, states);
}
