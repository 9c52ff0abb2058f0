#include "lockstep.h"

#include <string>

namespace {

// The program's step through the real component over a long run in each
// neighbourhood: it takes minutes, so it has a ctest label of its own.
constexpr int generations = 20'000;

INSTANTIATE_TEST_SUITE_P(
    LongRun, Lockstep,
    ::testing::Values(LockstepCase{"ComponentFourCells", std::nullopt, true, generations},
                      LockstepCase{"ComponentEightCells", std::nullopt, false, generations}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
