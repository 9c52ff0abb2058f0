#pragma once

#include <chrono>

// The time the main loop paces its frames by: the steady clock, and sleeps
// on it that end as soon after their time as the kernel can manage. Linux
// lets a sleeping thread wake up to its timer slack late (50 us by default)
// to bundle wake-ups; every frame would then come that much later than its
// time, and 100 frames a second would become 99.5. While the clock lives,
// the thread that made it has the least slack there is; it gets its own
// back when the clock goes.
class FrameClock {
public:
    using duration = std::chrono::steady_clock::duration;
    using time_point = std::chrono::steady_clock::time_point;

    FrameClock();
    ~FrameClock();

    FrameClock(const FrameClock&) = delete;
    FrameClock& operator=(const FrameClock&) = delete;

    time_point now() const { return std::chrono::steady_clock::now(); }

    // Returns once `time` has come, never before it.
    void sleep_until(time_point time) const;

private:
    int previous_slack = -1;  // nanoseconds; -1 when it could not be read
};
