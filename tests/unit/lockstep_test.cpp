/*
 * Instantiates the Lockstep suite six times: with no instruction set, then with baseline and with
 * avx2, each once with the boolean set and once cleared, and all running for the same number of
 * generations.
 */
#include "lockstep.h"

#include <string>

namespace {

constexpr int generations = 240;

// Each test is named after its case's name field, for example Steps/Lockstep.Avx2EightCells/…
INSTANTIATE_TEST_SUITE_P(
    Steps, Lockstep,
    ::testing::Values(
        LockstepCase{"ComponentFourCells", std::nullopt, true, generations},
        LockstepCase{"ComponentEightCells", std::nullopt, false, generations},
        LockstepCase{"BaselineFourCells", InstructionSet::baseline, true, generations},
        LockstepCase{"BaselineEightCells", InstructionSet::baseline, false, generations},
        LockstepCase{"Avx2FourCells", InstructionSet::avx2, true, generations},
        LockstepCase{"Avx2EightCells", InstructionSet::avx2, false, generations}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
