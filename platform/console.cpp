#include "platform/console.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <string>

#include <pthread.h>
#include <sys/stat.h>
#include <termios.h>

namespace {
// xterm's "set window title" sequence, understood by every common terminal.
constexpr std::string_view title_start = "\033]0;";
constexpr std::string_view title_end = "\007";

// Writing to a pipe that no one reads any more raises SIGPIPE, whose default
// ends the process at once, before it can return its exit status. While
// this lives, the signal is held back for the calling thread; one that a
// write of ours raised is taken back before the signal is let through again.
class SigpipeHeldBack {
public:
    SigpipeHeldBack() {
        ::sigemptyset(&pipe_signal);
        ::sigaddset(&pipe_signal, SIGPIPE);
        ::pthread_sigmask(SIG_BLOCK, &pipe_signal, &previous_mask);
    }
    ~SigpipeHeldBack() { ::pthread_sigmask(SIG_SETMASK, &previous_mask, nullptr); }

    SigpipeHeldBack(const SigpipeHeldBack&) = delete;
    SigpipeHeldBack& operator=(const SigpipeHeldBack&) = delete;

    // After a write failed with EPIPE, which raised the signal.
    void take_back_raised_signal() {
        const timespec no_wait{};
        while (::sigtimedwait(&pipe_signal, nullptr, &no_wait) < 0 && errno == EINTR) {
        }
    }

private:
    sigset_t pipe_signal{};
    sigset_t previous_mask{};
};

// The signals by which a terminal stops a background job that uses it.
sigset_t terminal_stops() {
    sigset_t signals;
    ::sigemptyset(&signals);
    ::sigaddset(&signals, SIGTTOU);
    ::sigaddset(&signals, SIGTTIN);
    return signals;
}

}  // namespace

Console::Console(std::string_view title, int output_fd, int input_fd)
    : output(output_fd), input(input_fd) {
    const sigset_t stops = terminal_stops();
    ::pthread_sigmask(SIG_BLOCK, &stops, &mask_before);
    if (::isatty(output)) {
        write_all(std::string(title_start) + std::string(title) + std::string(title_end));
    }
}

Console::~Console() {
    ::pthread_sigmask(SIG_SETMASK, &mask_before, nullptr);
}

void Console::write_line(std::string_view text) {
    write_all(std::string(text) + "\n");
}

void Console::display_close_message() {
    write_line(close_prompt);
    if (user_can_answer()) {
        wait_for_key();
    }
}

bool Console::user_can_answer() const {
    if (!::isatty(output) || !::isatty(input)) {
        return false;
    }
    struct stat output_status {};
    struct stat input_status {};
    if (::fstat(output, &output_status) != 0 || ::fstat(input, &input_status) != 0 ||
        output_status.st_rdev != input_status.st_rdev) {
        return false;
    }
    // Fails, with -1, for a terminal that is not the program's own.
    const pid_t foreground = ::tcgetpgrp(input);
    return foreground > 0 && foreground == ::getpgrp();
}

void Console::write_all(std::string_view text) {
    SigpipeHeldBack held_back;
    while (!text.empty()) {
        const ssize_t written = ::write(output, text.data(), text.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            if (errno == EPIPE) {
                held_back.take_back_raised_signal();
            }
            return;  // Nowhere left to report to; the exit status still tells.
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
}

void ignore_closed_outputs() {
    // An ignored signal stays ignored in a program started from here; the
    // program starts none.
    std::signal(SIGPIPE, SIG_IGN);
}

void Console::wait_for_key() {
    termios saved{};
    const bool raw_mode = ::tcgetattr(input, &saved) == 0;
    if (raw_mode) {
        // One key, not one line, and without echoing it.
        termios single_key = saved;
        single_key.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
        single_key.c_cc[VMIN] = 1;
        single_key.c_cc[VTIME] = 0;
        ::tcsetattr(input, TCSANOW, &single_key);
    }
    char key = 0;
    while (::read(input, &key, 1) < 0 && errno == EINTR) {
    }
    if (raw_mode) {
        ::tcsetattr(input, TCSANOW, &saved);
    }
}
