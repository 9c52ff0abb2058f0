#include "app/frame_pacer.h"
#include "app/basic2d.h"
#include "app/frame_clock.h"

#include <gtest/gtest.h>

#include <sys/prctl.h>

#include <chrono>
#include <cstddef>
#include <deque>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using std::chrono::microseconds;

constexpr microseconds interval = 10ms;

// Time as a test tells it: it passes only when the test lets the frame's
// work take some, or when the pacer sleeps. Each sleep ends at its time
// shifted by the next planned wake-up offset (later for an oversleep,
// earlier for one a signal cuts short), or at its time when none is left.
struct Timeline {
    using time_point = std::chrono::time_point<std::chrono::steady_clock, microseconds>;

    time_point now{};
    std::deque<microseconds> wake_up_offsets;
    int sleeps = 0;
};

class ManualClock {
public:
    using duration = microseconds;
    using time_point = Timeline::time_point;

    explicit ManualClock(Timeline& timeline) : timeline(&timeline) {}

    time_point now() const { return timeline->now; }

    void sleep_until(time_point time) const {
        ++timeline->sleeps;
        microseconds offset{};
        if (!timeline->wake_up_offsets.empty()) {
            offset = timeline->wake_up_offsets.front();
            timeline->wake_up_offsets.pop_front();
        }
        timeline->now = std::max(timeline->now, time + offset);
    }

private:
    Timeline* timeline;
};

// One frame: the work done before the pacer is asked for it, how the
// pacer's sleeps end, and how long after the previous frame it must begin.
struct Frame {
    microseconds work;
    std::vector<microseconds> wake_up_offsets;
    microseconds expected_gap;
};

struct PacingCase {
    const char* name;
    std::vector<Frame> frames;  // after the first, which begins at once
};

class Pacing : public ::testing::TestWithParam<PacingCase> {};

TEST_P(Pacing, FramesBeginAnIntervalAfterThePreviousOneAndNeverSooner) {
    Timeline timeline;
    FramePacer<ManualClock> pacer(interval, ManualClock(timeline));

    const Timeline::time_point start = timeline.now;
    pacer.wait_for_next_frame();
    EXPECT_EQ(timeline.now, start) << "the first frame waits for nothing";
    EXPECT_EQ(timeline.sleeps, 0);

    for (std::size_t index = 0; index < GetParam().frames.size(); ++index) {
        const Frame& frame = GetParam().frames[index];
        SCOPED_TRACE("frame " + std::to_string(index + 2));
        const Timeline::time_point previous = timeline.now;
        timeline.now += frame.work;
        timeline.wake_up_offsets.assign(frame.wake_up_offsets.begin(), frame.wake_up_offsets.end());
        pacer.wait_for_next_frame();
        const microseconds gap = timeline.now - previous;
        EXPECT_EQ(gap.count(), frame.expected_gap.count());
        EXPECT_GE(gap, interval);
        EXPECT_TRUE(timeline.wake_up_offsets.empty()) << "planned wake-ups left unused";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Pacing,
    ::testing::Values(PacingCase{"FirstFrameOnly", {}},
                      PacingCase{"OnTime", {{3ms, {}, 10ms}, {3ms, {}, 10ms}, {9'999us, {}, 10ms}}},
                      PacingCase{"WorkTakesTheWholeInterval", {{10ms, {}, 10ms}, {2ms, {}, 10ms}}},
                      // A late frame is not made up for: the next one waits a full interval.
                      PacingCase{"Late", {{15ms, {}, 15ms}, {1ms, {}, 10ms}, {3ms, {}, 10ms}}},
                      // Waking 9 ms late makes a gap of 19 ms; the next frame must still
                      // wait its 10 ms, not follow at once to keep to the schedule.
                      PacingCase{"Overslept",
                                 {{3ms, {9ms}, 19ms}, {1ms, {}, 10ms}, {3ms, {2ms}, 12ms}}},
                      PacingCase{"SleepCutShort", {{3ms, {-4ms, -1ms}, 10ms}, {3ms, {}, 10ms}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Pacing, TheProgramsFramesAreTenMillisecondsApart) {
    EXPECT_EQ(Basic2D::frame_interval, 10ms) << "at most 100 frames a second";
}

// The program's own clock: its sleeps never end early, and the thread's
// timer slack is the least while the clock lives and its own again after.
TEST(FrameClock, SleepsUntilTheTimeAndTightensTheTimerSlackMeanwhile) {
    const int slack_before = ::prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0);
    ASSERT_GT(slack_before, 1);
    {
        const FrameClock clock;
        EXPECT_EQ(::prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0), 1);
        for (const microseconds ahead : {0us, 100us, 2000us}) {
            const FrameClock::time_point until = clock.now() + ahead;
            clock.sleep_until(until);
            EXPECT_GE(clock.now(), until) << ahead.count() << " us";
        }
    }
    EXPECT_EQ(::prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0), slack_before);
}

}  // namespace
