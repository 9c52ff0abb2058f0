#include "platform/instruction_set.h"

bool is_supported(InstructionSet set) {
    switch (set) {
        case InstructionSet::baseline:
            return true;
        case InstructionSet::avx2:
#if defined(__x86_64__) || defined(__i386__)
            // The AVX2 loops count bits with popcnt, which AVX2 does not
            // imply. The runtime's check also asks the system whether it
            // saves the wide registers. Initialising it first makes the
            // answer right even when asked before main().
            __builtin_cpu_init();
            return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
#else
            return false;
#endif
    }
    return false;
}

InstructionSet fastest_instruction_set() {
    static const InstructionSet fastest =
        is_supported(InstructionSet::avx2) ? InstructionSet::avx2 : InstructionSet::baseline;
    return fastest;
}
