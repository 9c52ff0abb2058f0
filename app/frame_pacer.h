#pragma once

#include <chrono>
#include <thread>

// Keeps frames at least one interval apart, as a display flip with a swap
// interval of one does: the frame rate never exceeds one per interval, and a
// late frame does not make the next one wait longer.
class FramePacer {
public:
    using Clock = std::chrono::steady_clock;

    explicit FramePacer(Clock::duration interval) : interval(interval) {}

    // Returns once the interval has passed since the previous frame began.
    void wait_for_next_frame() {
        const Clock::time_point now = Clock::now();
        if (now < next_frame) {
            std::this_thread::sleep_until(next_frame);
        }
        // Plan from the schedule, not from when we woke, so oversleeping
        // does not slow the pace; after a late frame, start afresh from now.
        const Clock::time_point frame_start = now < next_frame ? next_frame : now;
        next_frame = frame_start + interval;
    }

private:
    Clock::duration interval;
    Clock::time_point next_frame{};
};
