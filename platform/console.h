#pragma once

#include <string_view>

#include <unistd.h>

// The terminal stands in for a console window of its own: the fatal-error
// report is written to standard output. A program started from a desktop
// launcher or by CI has no terminal, so neither the title nor the wait for a
// key may assume one.
class Console {
public:
    // Sets the terminal's title, but only when the output is a terminal.
    explicit Console(std::string_view title, int output_fd = STDOUT_FILENO,
                     int input_fd = STDIN_FILENO);

    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    void write_line(std::string_view text);

    // Writes the close prompt and, when the input is a terminal, waits for
    // one key. Without a terminal there is nobody to press it, so it returns.
    void display_close_message();

    static constexpr std::string_view close_prompt = "(press any key to close this console window)";

private:
    void write_all(std::string_view text);
    void wait_for_key();

    int output;
    int input;
};

// The program's outputs carry only Qt's warnings and the fatal-error report,
// and a launcher that has gone away may have left them on a pipe that no
// one reads. A write there raises SIGPIPE, whose default ends the process
// at once. After this, such a write fails instead, in every thread, and the
// program runs on as it would with its output open. Call it before
// anything can write.
void ignore_closed_outputs();
