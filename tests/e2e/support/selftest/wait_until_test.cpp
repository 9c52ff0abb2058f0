#include <gtest/gtest.h>

#include <optional>

#include "support/wait_until.h"

namespace e2e {
namespace {

using std::chrono::milliseconds;

constexpr int kNeverTrue = 0;

struct WaitCase {
    const char* name;
    int true_from_call;  // kNeverTrue: predicate never holds
    milliseconds timeout;
    milliseconds poll_interval;
    bool expected_result;
    int expected_minimum_calls;
    std::optional<int> expected_exact_calls;
};

void PrintTo(const WaitCase& scenario, std::ostream* out) {
    *out << scenario.name;
}

class WaitUntilTest : public testing::TestWithParam<WaitCase> {};

TEST_P(WaitUntilTest, PollsUntilTrueOrDeadline) {
    const auto& scenario = GetParam();
    int calls = 0;
    const bool result = wait_until(
        [&] {
            ++calls;
            return scenario.true_from_call != kNeverTrue && calls >= scenario.true_from_call;
        },
        scenario.timeout, scenario.poll_interval);

    EXPECT_EQ(result, scenario.expected_result);
    EXPECT_GE(calls, scenario.expected_minimum_calls);
    if (scenario.expected_exact_calls) {
        EXPECT_EQ(calls, *scenario.expected_exact_calls);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WaitUntilTest,
    testing::Values(WaitCase{"true_at_once_returns_without_polling", 1, milliseconds(0),
                             milliseconds(1), true, 1, 1},
                    WaitCase{"zero_timeout_still_checks_once", kNeverTrue, milliseconds(0),
                             milliseconds(1), false, 1, 1},
                    WaitCase{"stops_polling_once_true", 3, milliseconds(10000), milliseconds(1),
                             true, 3, 3},
                    // At least the first check and one at the deadline.
                    WaitCase{"gives_up_after_timeout", kNeverTrue, milliseconds(60),
                             milliseconds(20), false, 2, std::nullopt}),
    [](const testing::TestParamInfo<WaitCase>& info) { return std::string(info.param.name); });

TEST(WaitForValueTest, ReturnsFirstEngagedValue) {
    int calls = 0;
    const auto value = wait_for_value(
        [&]() -> std::optional<int> {
            ++calls;
            return calls == 2 ? std::optional<int>(42) : std::nullopt;
        },
        milliseconds(10000), milliseconds(1));
    EXPECT_EQ(value, 42);
    EXPECT_EQ(calls, 2);
}

TEST(WaitForValueTest, ReturnsEmptyAfterTimeout) {
    const auto value = wait_for_value([]() -> std::optional<int> { return std::nullopt; },
                                      milliseconds(30), milliseconds(5));
    EXPECT_FALSE(value.has_value());
}

}  // namespace
}  // namespace e2e
