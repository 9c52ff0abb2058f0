#include "support/virtual_screen.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <stdexcept>

#include "support/program_run.h"
#include "support/wait_until.h"
#include "support/x_error_log.h"

namespace e2e {
namespace {

constexpr std::chrono::milliseconds start_timeout{10000};
constexpr std::chrono::milliseconds connect_timeout{5000};
constexpr std::chrono::milliseconds connect_retry_interval{50};
// SIGTERM lets Xvfb remove its socket file in /tmp/.X11-unix. (With
// -displayfd it keeps no lock file: the display number is claimed by binding
// the socket, which is what makes parallel starts safe.)
constexpr std::chrono::milliseconds shutdown_grace{5000};
constexpr int colour_depth = 24;
// A server's standard output, as ProgramRun passes it a second time.
constexpr const char* display_number_descriptor = "3";
constexpr std::size_t diagnostic_tail_length = 2000;

std::string tail_of(std::string text) {
    if (text.size() > diagnostic_tail_length) {
        text.erase(0, text.size() - diagnostic_tail_length);
    }
    return text;
}

}  // namespace

VirtualScreen::VirtualScreen(int width, int height) {
    if (width <= 0 || height <= 0) {
        throw std::invalid_argument("a virtual screen's size must be positive");
    }
    XErrorLog::install();
    try {
        server = std::make_unique<ProgramRun>(
            ProgramLaunch{.program = "Xvfb",
                          .arguments = {"-displayfd", display_number_descriptor, "-screen", "0",
                                        std::to_string(width) + "x" + std::to_string(height) + "x" +
                                            std::to_string(colour_depth),
                                        "-nolisten", "tcp", "-noreset"}},
            ProgramRun::Server{shutdown_grace});
    } catch (const std::runtime_error& error) {
        throw std::runtime_error(std::string(error.what()) + " (Debian package: xvfb)");
    }
    const auto failure = [&](const std::string& problem) {
        return std::runtime_error(problem + "; Xvfb said:\n" + tail_of(server->standard_error()));
    };

    // Once it accepts connections, Xvfb writes "<number>\n" to descriptor 3,
    // which shares the file of its standard output.
    const auto reported = [&] { return server->standard_output().find('\n') != std::string::npos; };
    wait_until([&] { return reported() || !server->is_running(); }, start_timeout);
    if (!reported()) {
        throw failure(server->is_running() ? "Xvfb did not report a display number in time"
                                           : "Xvfb ended before reporting a display number");
    }
    const std::string output = server->standard_output();
    const std::string number = output.substr(0, output.find('\n'));
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) {
        throw failure("Xvfb reported an unexpected display number '" + number + "'");
    }
    // Appended rather than ":" + number: g++ 12 -O2 gives a false -Wrestrict
    // warning for that form.
    name = std::string(":").append(number);

    wait_until(
        [&] {
            display = XOpenDisplay(name.c_str());
            return display != nullptr;
        },
        connect_timeout, connect_retry_interval);
    if (display == nullptr) {
        throw failure("cannot connect to Xvfb at " + name);
    }
    int event_base = 0;
    int error_base = 0;
    int major_version = 0;
    int minor_version = 0;
    if (!XTestQueryExtension(display, &event_base, &error_base, &major_version, &minor_version)) {
        XCloseDisplay(display);
        throw failure("Xvfb at " + name + " lacks the XTEST extension");
    }
}

VirtualScreen::~VirtualScreen() {
    XCloseDisplay(display);
    // The server then ends politely, or by force, and is reaped.
}

std::map<std::string, std::string> VirtualScreen::client_environment() const {
    // Explicit, so a WAYLAND_DISPLAY in the test's environment cannot send
    // the program to the developer's desktop instead.
    return {{"DISPLAY", name}, {"QT_QPA_PLATFORM", "xcb"}};
}

}  // namespace e2e
