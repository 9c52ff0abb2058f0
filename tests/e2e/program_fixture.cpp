/*
 * Helpers and fixture methods for end-to-end tests that drive the program on a private X server.
 * start builds the launch and stores the run in program. The later calls
 * (start_and_wait_for_window, quit_with_escape, program_output) all work on that stored run.
 * field_keeps_changing and expect_report check the screen and the captured output.
 */
#include "program_fixture.h"

namespace glutheide_e2e {

bool field_keeps_changing(e2e::Display* display, std::chrono::milliseconds timeout) {
    const auto before = field_on_screen(display);
    // The picture taken at the call stays fixed while the lambda grabs anew on each poll, so any
    // changed pixel counts.
    return e2e::wait_until([&] { return *field_on_screen(display) != *before; }, timeout);
}

void expect_report(const std::string& output, const std::string& message_start) {
    const std::string first = "Exception caught: " + message_start;
    // rfind from position 0 can only match at the start, so this checks a prefix.
    EXPECT_EQ(output.rfind(first, 0), 0U) << output;
    const std::string prompt = "\n(press any key to close this console window)\n";
    // Without this, a shorter output would make the substr start below zero and wrap around.
    ASSERT_GE(output.size(), prompt.size()) << output;
    EXPECT_EQ(output.substr(output.size() - prompt.size()), prompt) << output;
}

void ProgramTest::start(const e2e::ProgramLaunch& extra) {
    e2e::ProgramLaunch launch = extra;
    if (launch.program.empty()) {
        launch.program = GLUTHEIDE_BINARY;
    }
    if (launch.working_directory.empty()) {
        launch.working_directory = GLUTHEIDE_SOURCE_DIR;
    }
    for (const auto& [name, value] : screen.client_environment()) {
        // emplace leaves a name the test already set unchanged; the screen's entries only fill the
        // rest.
        launch.environment_overrides.emplace(name, value);
    }
    program.emplace(launch);
}

e2e::Window ProgramTest::start_and_wait_for_window(const e2e::ProgramLaunch& extra) {
    start(extra);
    const auto window = e2e::wait_for_window(display(), window_title, 20s);
    EXPECT_TRUE(window.has_value()) << program_output();
    EXPECT_TRUE(wait_for_first_frame(display(), 20s)) << program_output();
    // Returns 0 when no window appeared.
    return window.value_or(0);
}

void ProgramTest::quit_with_escape() {
    // Keyboard focus follows the pointer when no window manager runs.
    e2e::move_pointer(display(), 1500, 800);
    e2e::tap_key(display(), e2e::keysym_from_name("Escape"));
    // Needs an earlier start: program is dereferenced unchecked.
    EXPECT_EQ(program->wait_for_exit(20s), 0) << program_output();
}

std::string ProgramTest::program_output() {
    if (!program) {
        return "(not started)";
    }
    return "stdout:\n" + program->standard_output() + "\nstderr:\n" + program->standard_error();
}

}  // namespace glutheide_e2e
