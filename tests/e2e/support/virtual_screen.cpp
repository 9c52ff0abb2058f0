#include "support/virtual_screen.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>

#include "support/child_process.h"
#include "support/process_environment.h"
#include "support/unique_fd.h"
#include "support/wait_until.h"
#include "support/x_error_log.h"

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::chrono::milliseconds kStartTimeout{10000};
// SIGTERM lets Xvfb remove its socket file in /tmp/.X11-unix. (With
// -displayfd it keeps no lock file: the display number is claimed by binding
// the socket, which is what makes parallel starts safe.)
constexpr std::chrono::milliseconds kShutdownGrace{5000};
constexpr std::chrono::milliseconds kConnectRetryInterval{50};
constexpr int kColourDepth = 24;
constexpr int kDisplayDescriptorInChild = 3;
constexpr std::size_t kDiagnosticTailLength = 2000;

// Read back after the fact so that a failed start can say why; an anonymous
// file never fills up like an unread pipe would.
UniqueFd make_log_file(const char* name) {
    UniqueFd log(::memfd_create(name, MFD_CLOEXEC));
    if (!log.is_valid()) {
        throw std::runtime_error(std::string("memfd_create failed: ") + std::strerror(errno));
    }
    return log;
}

std::string read_tail(int descriptor) {
    std::string text;
    std::array<char, 4096> buffer{};
    off_t offset = 0;
    ssize_t count = 0;
    while ((count = ::pread(descriptor, buffer.data(), buffer.size(), offset)) > 0) {
        text.append(buffer.data(), static_cast<std::size_t>(count));
        offset += count;
    }
    if (text.size() > kDiagnosticTailLength) {
        text.erase(0, text.size() - kDiagnosticTailLength);
    }
    return text;
}

int remaining_milliseconds(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Xvfb writes "<number>\n" to the -displayfd descriptor once it accepts
// connections. End of file first means the server died.
std::string read_display_number(int descriptor, Clock::time_point deadline) {
    std::string text;
    while (text.find('\n') == std::string::npos) {
        const int wait = remaining_milliseconds(deadline);
        if (wait == 0) {
            throw std::runtime_error("Xvfb did not report a display number in time");
        }
        pollfd readable{descriptor, POLLIN, 0};
        const int ready = ::poll(&readable, 1, wait);
        if (ready <= 0) {
            continue;  // timeout or EINTR: the loop re-checks the deadline
        }
        std::array<char, 32> chunk{};
        const ssize_t count = ::read(descriptor, chunk.data(), chunk.size());
        if (count == 0) {
            throw std::runtime_error("Xvfb exited before reporting a display number");
        }
        if (count > 0) {
            text.append(chunk.data(), static_cast<std::size_t>(count));
        }
    }
    text.erase(text.find('\n'));
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) {
        throw std::runtime_error("Xvfb reported an unexpected display number '" + text + "'");
    }
    return text;
}

}  // namespace

VirtualScreen::VirtualScreen(int width, int height) : width_(width), height_(height) {
    if (width <= 0 || height <= 0) {
        throw std::invalid_argument("virtual screen size must be positive");
    }
    XErrorLog::install();
    const auto deadline = Clock::now() + kStartTimeout;

    int display_pipe[2];
    if (::pipe2(display_pipe, O_CLOEXEC) != 0) {
        throw std::runtime_error(std::string("pipe2 failed: ") + std::strerror(errno));
    }
    UniqueFd display_reader(display_pipe[0]);
    UniqueFd display_writer(display_pipe[1]);
    UniqueFd null_device(::open("/dev/null", O_RDWR | O_CLOEXEC));
    UniqueFd server_log = make_log_file("xvfb-log");

    ChildSpawn spawn;
    spawn.environment = current_environment();
    try {
        spawn.executable = resolve_executable("Xvfb", spawn.environment);
    } catch (const std::runtime_error& error) {
        throw std::runtime_error(std::string(error.what()) + " (Debian package: xvfb)");
    }
    spawn.arguments = {
        "-displayfd",
        std::to_string(kDisplayDescriptorInChild),
        "-screen",
        "0",
        std::to_string(width) + "x" + std::to_string(height) + "x" + std::to_string(kColourDepth),
        "-nolisten",
        "tcp",
        "-noreset"};
    spawn.standard_input = null_device.get();
    spawn.standard_output = server_log.get();
    spawn.standard_error = server_log.get();
    spawn.extra_descriptor = display_writer.get();
    spawn.termination_signal = SIGTERM;
    spawn.termination_grace = kShutdownGrace;
    server_ = std::make_unique<ChildProcess>(spawn);
    // Only the server may hold the writing end, or its death would not show
    // up as end of file.
    display_writer.reset();

    const auto with_server_log = [&](const std::string& problem) {
        return std::runtime_error(problem + "; Xvfb said:\n" + read_tail(server_log.get()));
    };
    try {
        // Appended rather than ":" + number: g++ 12 -O2 gives a false
        // -Wrestrict warning for that form.
        display_name_ =
            std::string(":").append(read_display_number(display_reader.get(), deadline));
    } catch (const std::runtime_error& error) {
        throw with_server_log(error.what());
    }

    wait_until(
        [&] {
            connection_ = XOpenDisplay(display_name_.c_str());
            return connection_ != nullptr;
        },
        std::chrono::milliseconds(remaining_milliseconds(deadline)), kConnectRetryInterval);
    if (connection_ == nullptr) {
        throw with_server_log("cannot connect to Xvfb at " + display_name_);
    }
    XErrorLog::survive_connection_loss(connection_);

    int event_base = 0;
    int error_base = 0;
    int major_version = 0;
    int minor_version = 0;
    if (!XTestQueryExtension(connection_, &event_base, &error_base, &major_version,
                             &minor_version)) {
        XCloseDisplay(connection_);
        connection_ = nullptr;
        throw with_server_log("Xvfb at " + display_name_ + " lacks the XTEST extension");
    }
}

VirtualScreen::~VirtualScreen() {
    if (connection_ != nullptr) {
        XCloseDisplay(connection_);
    }
    // server_ terminates Xvfb politely, then by force, and reaps it.
}

pid_t VirtualScreen::server_pid() const {
    return server_->pid();
}

std::map<std::string, std::string> VirtualScreen::client_environment() const {
    // Explicit, so a WAYLAND_DISPLAY in the test's environment cannot send
    // the program to the developer's desktop instead.
    return {{"DISPLAY", display_name_}, {"QT_QPA_PLATFORM", "xcb"}};
}

}  // namespace e2e
