#pragma once

// The instruction sets the hottest loops come in. Every variant computes
// exactly the same results; the baseline runs on any x86-64 processor, the
// others only where the processor (and the system) supports them.
enum class InstructionSet {
    baseline,
    avx2,
};

// Whether this processor runs code written for `set`.
bool is_supported(InstructionSet set);

// The fastest instruction set this processor supports, found once.
InstructionSet fastest_instruction_set();
