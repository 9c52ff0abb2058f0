#pragma once

#include <cstdint>

// The classic C runtime rand(): x := x * 214013 + 2531011 (mod 2^32), result
// (x >> 16) & 0x7FFF. It starts in state 1 and is never seeded, so the
// initial forest and every later draw are the same on every run.
class RandomGenerator {
public:
    static constexpr std::uint32_t multiplier = 214013;
    static constexpr std::uint32_t increment = 2531011;
    static constexpr std::uint32_t start_state = 1;
    // Results lie in [0, result_range).
    static constexpr int result_range = 32768;

    // An affine map x -> x * multiplier + increment (mod 2^32). Every run of
    // n draws is such a map, which lets us jump ahead without drawing.
    struct Jump {
        std::uint32_t multiplier = 1;
        std::uint32_t increment = 0;

        constexpr std::uint32_t apply(std::uint32_t state) const {
            return state * multiplier + increment;
        }
        // This jump, followed by `next`.
        constexpr Jump then(const Jump& next) const {
            return {next.multiplier * multiplier, next.multiplier * increment + next.increment};
        }
    };

    // The jump that `draws` calls of next() make, in O(log draws).
    static constexpr Jump jump_of(std::uint64_t draws) {
        Jump total;
        Jump power{multiplier, increment};
        for (; draws != 0; draws >>= 1) {
            if (draws & 1U) {
                total = total.then(power);
            }
            power = power.then(power);
        }
        return total;
    }

    static constexpr int result_of(std::uint32_t state) {
        return static_cast<int>((state >> 16) & 0x7FFFU);
    }

    // The generator the whole process shares, as the runtime's rand() is.
    static RandomGenerator& shared();

    int next() {
        state = state * multiplier + increment;
        return result_of(state);
    }

    // Moves on as if next() had been called `draws` times.
    void discard(std::uint64_t draws) { state = jump_of(draws).apply(state); }

    std::uint32_t current_state() const { return state; }

private:
    std::uint32_t state = start_state;
};
