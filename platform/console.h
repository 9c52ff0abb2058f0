#pragma once

#include <csignal>
#include <string_view>

#include <unistd.h>

// The terminal stands in for a console window of its own: the fatal-error
// report is written to standard output. A program started from a desktop
// launcher or by CI has no terminal, one started as a background job has a
// terminal it may not use as it likes, and one whose output goes to a file
// has a user who cannot see the prompt: neither the title nor the wait for
// a key may assume a user at a terminal.
//
// Nor may the terminal stop the program. A background job that sets the
// terminal's mode, or writes to it while the terminal says TOSTOP, is
// stopped by SIGTTOU until someone brings it to the foreground; one that
// reads from it, by SIGTTIN. While a Console lives, the calling thread holds
// these two signals back: the writes and mode changes go through, and a read
// from the background fails at once.
class Console {
public:
    // Sets the terminal's title, but only when the output is a terminal.
    explicit Console(std::string_view title, int output_fd = STDOUT_FILENO,
                     int input_fd = STDIN_FILENO);
    ~Console();

    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    void write_line(std::string_view text);

    // Writes the close prompt and waits for one key, but only where a user
    // sees the prompt and can answer it: the output and the input are the
    // same terminal, and it is the program's own with the program in its
    // foreground. Otherwise nobody can press a key, or the key belongs to
    // someone else (the shell), so it returns at once.
    void display_close_message();

    static constexpr std::string_view close_prompt = "(press any key to close this console window)";

private:
    bool user_can_answer() const;
    void write_all(std::string_view text);
    void wait_for_key();

    sigset_t mask_before{};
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
