/*
 * Drives wait_until with a counting predicate that turns true from a chosen call onwards, then
 * checks the result and how often the predicate ran. Each case fixes the timeout and poll interval
 * so the call count is predictable. The count is checked exactly where the loop must stop at a
 * known call, and only as a lower bound where sleep timing decides.
 */
#include <gtest/gtest.h>

#include <optional>
#include <ostream>

#include "support/wait_until.h"

namespace e2e {
namespace {

using std::chrono::milliseconds;

// Zero can serve as the sentinel because the counter is already 1 on the first evaluation, so no
// real call number is zero.
constexpr int never_true = 0;

struct WaitCase {
    const char* name;
    int true_from_call;  // never_true: the predicate never holds
    milliseconds timeout;
    milliseconds poll_interval;
    bool expected_result;
    int expected_minimum_calls;
    // nullopt where scheduler timing makes the exact count vary; only the minimum is then checked.
    std::optional<int> expected_exact_calls;
};

void PrintTo(const WaitCase& c, std::ostream* out) {
    *out << c.name;
}

class WaitUntil : public testing::TestWithParam<WaitCase> {};

TEST_P(WaitUntil, PollsUntilTrueOrDeadline) {
    const WaitCase& c = GetParam();
    int calls = 0;
    const bool result = wait_until(
        [&] {
            ++calls;
            // True from call number true_from_call onward; with 3, calls 1 and 2 return false and
            // call 3 returns true.
            return c.true_from_call != never_true && calls >= c.true_from_call;
        },
        c.timeout, c.poll_interval);

    EXPECT_EQ(result, c.expected_result);
    EXPECT_GE(calls, c.expected_minimum_calls);
    if (c.expected_exact_calls) {
        EXPECT_EQ(calls, *c.expected_exact_calls);
    }
}

// The first two cases have a zero timeout, so the deadline has passed after the first check and
// exactly one call is made whatever the predicate says.
INSTANTIATE_TEST_SUITE_P(Cases, WaitUntil,
                         testing::Values(WaitCase{"TrueAtOnceReturnsWithoutPolling", 1,
                                                  milliseconds(0), milliseconds(1), true, 1, 1},
                                         WaitCase{"ZeroTimeoutStillChecksOnce", never_true,
                                                  milliseconds(0), milliseconds(1), false, 1, 1},
                                         WaitCase{"StopsPollingOnceTrue", 3, milliseconds(10000),
                                                  milliseconds(1), true, 3, 3},
                                         // At least the first check and one at the deadline.
                                         WaitCase{"GivesUpAfterTheTimeout", never_true,
                                                  milliseconds(60), milliseconds(20), false, 2,
                                                  std::nullopt}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
