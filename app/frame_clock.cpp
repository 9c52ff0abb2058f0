#include "app/frame_clock.h"

#include <cerrno>
#include <ctime>

#include <sys/prctl.h>

namespace {
// The kernel takes 0 for "the default", so one nanosecond is the least.
constexpr unsigned long least_timer_slack = 1;
}  // namespace

FrameClock::FrameClock() : previous_slack(::prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0)) {
    ::prctl(PR_SET_TIMERSLACK, least_timer_slack, 0, 0, 0);
}

FrameClock::~FrameClock() {
    if (previous_slack > 0) {
        ::prctl(PR_SET_TIMERSLACK, static_cast<unsigned long>(previous_slack), 0, 0, 0);
    }
}

void FrameClock::sleep_until(time_point time) const {
    // The steady clock is CLOCK_MONOTONIC. A sleep to an absolute time loses
    // nothing between reading the clock and going to sleep, and a signal
    // that cuts it short costs nothing but another call.
    const auto since_epoch =
        std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch());
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since_epoch);
    const timespec wake_up{
        .tv_sec = static_cast<time_t>(seconds.count()),
        .tv_nsec = static_cast<long>((since_epoch - seconds).count()),
    };
    while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &wake_up, nullptr) == EINTR) {
    }
}
