#pragma once

#include "app/frame_clock.h"

#include <optional>
#include <utility>

// The main loop draws one generation per frame, so the frame rate is the
// simulation's speed. The pacer keeps every frame at least one interval
// after the previous one: at most one frame per interval, however fast the
// machine. A frame that comes late, or a sleep that overruns, makes that one
// gap longer, and the next frame again waits a full interval: the pace slows
// for a moment and never makes up for it with a burst of quick frames, in
// which the forest would seem to leap ahead.
//
// `Clock` gives now() and sleep_until(time); the program's is the steady
// clock, a test's one it moves by hand.
template <typename Clock = FrameClock>
class FramePacer {
public:
    using duration = typename Clock::duration;
    using time_point = typename Clock::time_point;

    explicit FramePacer(duration interval) : interval(interval) {}
    FramePacer(duration interval, Clock clock) : interval(interval), clock(std::move(clock)) {}

    // Returns once the interval has passed since the previous frame began;
    // the first frame begins at once.
    void wait_for_next_frame() {
        if (previous_frame) {
            const time_point due = *previous_frame + interval;
            // A sleep that a signal cuts short is taken up again.
            while (clock.now() < due) {
                clock.sleep_until(due);
            }
        }
        previous_frame = clock.now();
    }

private:
    duration interval;
    Clock clock{};
    std::optional<time_point> previous_frame;
};
