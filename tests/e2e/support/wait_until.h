#pragma once

#include <algorithm>
#include <chrono>
#include <thread>

namespace e2e {

inline constexpr std::chrono::milliseconds default_poll_interval{20};

// Polls instead of sleeping a fixed time: the program under test answers at
// its own pace, and a fixed sleep is either flaky or slow. The predicate is
// always evaluated at least once, and once more at the deadline, so a zero
// timeout still means "check now".
template <typename Predicate>
bool wait_until(Predicate predicate, std::chrono::milliseconds timeout,
                std::chrono::milliseconds poll_interval = default_poll_interval) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + timeout;
    while (true) {
        if (predicate()) {
            return true;
        }
        const auto now = Clock::now();
        if (now >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::min<Clock::duration>(poll_interval, deadline - now));
    }
}

}  // namespace e2e
