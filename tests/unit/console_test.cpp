#include "platform/console.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

constexpr std::string_view title_escape = "\033]0;Console\007";

// Everything written so far to the other end of a pipe or terminal.
std::string drain(int fd) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got <= 0) {
            return text;
        }
        text.append(buffer, static_cast<std::size_t>(got));
    }
}

struct Pipe {
    int read_end = -1;
    int write_end = -1;
    Pipe() {
        int fds[2];
        EXPECT_EQ(::pipe(fds), 0);
        read_end = fds[0];
        write_end = fds[1];
    }
    ~Pipe() {
        ::close(read_end);
        ::close(write_end);
    }
};

struct Terminal {
    int master = -1;
    int slave = -1;
    Terminal() { EXPECT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0); }
    ~Terminal() {
        ::close(master);
        ::close(slave);
    }
};

TEST(Console, WithoutATerminalWritesPlainLinesAndDoesNotWait) {
    Pipe output;
    Pipe input;  // a pipe nobody writes to: waiting on it would hang
    {
        Console console("Console", output.write_end, input.read_end);
        console.write_line("Exception caught: something");
        console.display_close_message();
    }
    EXPECT_EQ(drain(output.read_end),
              "Exception caught: something\n(press any key to close this console window)\n");
}

// A launcher may have closed the program's output before the program has
// anything to report. The report then goes nowhere, but the exit status
// must still tell: writing must not end the process with SIGPIPE, nor leave
// that signal waiting or held back for later.
TEST(Console, AnOutputThatNoOneReadsAnyMoreDoesNotEndTheProcess) {
    Pipe output;
    Pipe input;
    ::close(output.read_end);
    output.read_end = -1;
    sigset_t mask_before;
    ASSERT_EQ(::pthread_sigmask(SIG_SETMASK, nullptr, &mask_before), 0);
    {
        Console console("Console", output.write_end, input.read_end);
        console.write_line("Exception caught: something");
        console.display_close_message();
    }
    sigset_t pending;
    ASSERT_EQ(::sigpending(&pending), 0);
    EXPECT_EQ(::sigismember(&pending, SIGPIPE), 0);
    sigset_t mask_after;
    ASSERT_EQ(::pthread_sigmask(SIG_SETMASK, nullptr, &mask_after), 0);
    EXPECT_EQ(::sigismember(&mask_after, SIGPIPE), ::sigismember(&mask_before, SIGPIPE));
}

// Qt writes its warnings to standard error from any thread, unguarded; a
// launcher that has gone away leaves that on a pipe no one reads.
TEST(ClosedOutputs, AWriteToThemFailsInsteadOfEndingTheProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::signal(SIGPIPE, SIG_DFL);  // as a process starts
            ignore_closed_outputs();
            Pipe output;
            ::close(output.read_end);
            output.read_end = -1;
            const auto write_once = [&] {
                return ::write(output.write_end, "warning\n", 8) < 0 && errno == EPIPE;
            };
            bool other_thread_failed = false;
            std::thread([&] { other_thread_failed = write_once(); }).join();
            std::exit(write_once() && other_thread_failed ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(Console, OnATerminalSetsTheTitle) {
    Terminal terminal;
    Pipe input;
    Console console("Console", terminal.slave, input.read_end);
    console.write_line("text");
    const std::string shown = drain(terminal.master);
    EXPECT_EQ(shown.rfind(title_escape, 0), 0U) << shown;
}

TEST(Console, OnATerminalWaitsForOneKeyWithoutEchoingIt) {
    Terminal terminal;
    termios before{};
    ASSERT_EQ(::tcgetattr(terminal.slave, &before), 0);

    std::atomic<bool> key_sent = false;
    std::thread user([&] {
        std::this_thread::sleep_for(200ms);
        key_sent = true;
        ASSERT_EQ(::write(terminal.master, "x", 1), 1);
    });
    {
        Console console("Console", terminal.slave, terminal.slave);
        console.display_close_message();
        EXPECT_TRUE(key_sent) << "returned before a key was pressed";
    }
    user.join();

    const std::string shown = drain(terminal.master);
    EXPECT_NE(shown.find("(press any key to close this console window)"), std::string::npos);
    EXPECT_EQ(shown.find('x'), std::string::npos) << "the key was echoed";

    termios after{};
    ASSERT_EQ(::tcgetattr(terminal.slave, &after), 0);
    EXPECT_EQ(after.c_lflag, before.c_lflag) << "the terminal was left in single-key mode";
}

}  // namespace
