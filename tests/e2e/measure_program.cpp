// Measures the real program from outside, as a user's machine would run it:
// full screen at 1920 x 1080 on a private Xvfb server (or another size, and
// scaled by Qt as at a desktop's 150 or 200 %), untouched for about ten
// seconds. It reports
//  - start-up: from starting the process to the first frame on screen;
//  - generations per second: the generation on screen is identified at the
//    start and the end of the span by recomputing the automaton from its
//    initial field until the picture matches;
//  - CPU time per generation and share of one core: the process's own user
//    and system time from /proc over the same span (the X server's work of
//    showing the frames is not the program's and is not counted);
//  - the peak resident memory.
// Usage: e2e_measure_program [seconds [width height [scale]]]
//   e.g. e2e_measure_program 10 3840 2160 2  (QT_SCALE_FACTOR=2)

#include "device_field.h"
#include "plain_forest.h"
#include "platform/random_generator.h"
#include "simulation/generation.h"
#include "support/e2e_support.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace {

using namespace glutheide_e2e;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int search_limit = 20000;

// Which generation, counted from the initial field, each picture shows; the
// program's own generation code is held to the plain rule by the tests.
std::optional<int> generation_of(const Field& picture, int from, const Field& start,
                                 RandomGenerator generator, int start_generation) {
    const GenerationSettings settings{true, static_cast<float>(19 / 199.0),
                                      static_cast<float>(19 / 199.0)};
    auto previous = std::make_unique<Field>(start);
    auto grid = std::make_unique<Field>();
    for (int generation = start_generation + 1; generation <= search_limit; ++generation) {
        advance_generation(*previous, *grid, settings, generator);
        std::swap(previous, grid);
        if (generation >= from && *previous == picture) {
            return generation;
        }
    }
    return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
    const auto span = std::chrono::seconds(argc > 1 ? std::atoi(argv[1]) : 10);
    const int width = argc > 3 ? std::atoi(argv[2]) : 1920;
    const int height = argc > 3 ? std::atoi(argv[3]) : 1080;
    const double scale = argc > 4 ? std::atof(argv[4]) : 1.0;
    e2e::VirtualScreen screen(width, height);
    e2e::Display* display = screen.connection();
    auto environment = screen.client_environment();
    if (scale != 1.0) {
        environment["QT_SCALE_FACTOR"] = std::to_string(scale);
    }

    const Clock::time_point launched = Clock::now();
    e2e::ProgramRun program({.program = GLUTHEIDE_BINARY,
                             .working_directory = GLUTHEIDE_SOURCE_DIR,
                             .environment_overrides = environment});
    const bool shown = wait_for_first_frame(display, 20s, 1ms);
    const auto startup = Clock::now() - launched;
    if (!shown) {
        std::fprintf(stderr, "no frame appeared\n%s", program.standard_output().c_str());
        return 1;
    }

    std::this_thread::sleep_for(1s);  // past start-up's one-off work
    const double cpu_before = program.cpu_seconds();
    const Clock::time_point first_time = Clock::now();
    const auto first_picture = field_on_scaled_screen(display, scale);
    std::this_thread::sleep_for(span);
    const double cpu_after = program.cpu_seconds();
    const Clock::time_point last_time = Clock::now();
    const auto last_picture = field_on_scaled_screen(display, scale);
    const long peak_kib = program.peak_resident_kib();
    e2e::move_pointer(display, 1500, 800);
    e2e::tap_key(display, e2e::keysym_from_name("Escape"));
    const auto status = program.wait_for_exit(20s);

    // The initial field, as the program makes it.
    auto initial = std::make_unique<PlainForest>();
    initial->fill_random();
    const auto first = generation_of(*first_picture, 1, initial->grid, initial->generator, 0);
    const auto last =
        first ? generation_of(*last_picture, *first, initial->grid, initial->generator, 0)
              : std::nullopt;
    if (!first || !last) {
        std::fprintf(stderr, "a picture matched no generation up to %d\n", search_limit);
        return 1;
    }

    const double seconds = std::chrono::duration<double>(last_time - first_time).count();
    const int generations = *last - *first;
    const double cpu = cpu_after - cpu_before;
    std::printf("screen                  : %d x %d, scale %g\n", width, height, scale);
    std::printf("start-up to first frame : %.0f ms\n",
                std::chrono::duration<double, std::milli>(startup).count());
    std::printf("measured span           : %.2f s, generations %d to %d\n", seconds, *first, *last);
    std::printf("generations per second  : %.1f\n", generations / seconds);
    std::printf("CPU per generation      : %.3f ms\n", 1000.0 * cpu / generations);
    std::printf("CPU share of one core   : %.1f %%\n", 100.0 * cpu / seconds);
    std::printf("peak resident memory    : %.1f MiB\n", peak_kib / 1024.0);
    std::printf("exit status             : %d\n", status.value_or(-1));
    return status == 0 ? 0 : 1;
}
