#pragma once

#include "platform/instruction_set.h"

#include <cstdint>
#include <span>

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

    // The states the next draws would leave, without drawing: states[n] is
    // the state after n + 1 draws, so result_of(states[n]) is what draw
    // n + 1 would return. The states come from several lanes of the sequence
    // at once, each jumping ahead by the number of lanes, so they need not
    // wait for one multiplication after another.
    void states_ahead(std::span<std::uint32_t> states,
                      InstructionSet instruction_set = fastest_instruction_set()) const;

    // Moves on to `reached`, a state that states_ahead() gave: the generator
    // then stands where the draws up to that one would have left it.
    void resume_from(std::uint32_t reached) { state = reached; }

private:
    std::uint32_t state = start_state;
};
