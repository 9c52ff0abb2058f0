#include "platform/console.h"

#include <cerrno>
#include <string>

#include <termios.h>

namespace {
// xterm's "set window title" sequence, understood by every common terminal.
constexpr std::string_view title_start = "\033]0;";
constexpr std::string_view title_end = "\007";
}  // namespace

Console::Console(std::string_view title, int output_fd, int input_fd)
    : output(output_fd), input(input_fd) {
    if (::isatty(output)) {
        write_all(std::string(title_start) + std::string(title) + std::string(title_end));
    }
}

void Console::write_line(std::string_view text) {
    write_all(std::string(text) + "\n");
}

void Console::display_close_message() {
    write_line(close_prompt);
    if (::isatty(input)) {
        wait_for_key();
    }
}

void Console::write_all(std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = ::write(output, text.data(), text.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;  // Nowhere left to report to; the exit status still tells.
        }
        text.remove_prefix(static_cast<std::size_t>(written));
    }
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
