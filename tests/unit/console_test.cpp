#include "platform/console.h"

#include "app/fatal_report.h"
#include "platform/exception.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include <fcntl.h>
#include <pty.h>
#include <sys/wait.h>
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

// Where the program stands to the terminal it was started from. The child
// of forkpty() has the terminal as its own, is the leader of its session
// and in the terminal's foreground, as a program started from a shell is.
enum class Standing {
    foreground,                 // glutheide
    background_job,             // glutheide &
    output_to_a_file,           // glutheide > report.txt
    input_from_elsewhere,       // glutheide < /dev/null
    output_on_another_terminal  // glutheide > /dev/pts/other
};

struct TerminalCase {
    const char* name;
    Standing standing;
    bool tostop;  // the terminal stops a background job that writes to it
    bool waits_for_a_key;
};

// What a background job's parent reports of a job that did not end by itself.
constexpr int job_stopped = 100;
constexpr int job_hung = 101;
constexpr auto job_deadline = 20s;
constexpr auto test_deadline = 30s;

bool poll_until(const std::function<bool()>& condition, std::chrono::seconds deadline) {
    const auto give_up = std::chrono::steady_clock::now() + deadline;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > give_up) {
            return false;
        }
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

// The program's report path, as main takes it: the report, the prompt, and
// the exit status.
[[noreturn]] void report_as(Standing standing, const std::string& report_file) {
    int other_master = -1;
    int other_slave = -1;
    switch (standing) {
        case Standing::output_to_a_file:
            ::dup2(::open(report_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), STDOUT_FILENO);
            break;
        case Standing::input_from_elsewhere:
            ::dup2(::open("/dev/null", O_RDONLY), STDIN_FILENO);
            break;
        case Standing::output_on_another_terminal:
            ::openpty(&other_master, &other_slave, nullptr, nullptr, nullptr);
            ::dup2(other_slave, STDOUT_FILENO);
            break;
        default:
            break;
    }
    Console console(console_title);
    ::_exit(static_cast<unsigned char>(report_exception(Exception("No themes found"), console)));
}

// As a shell runs `glutheide &`: in a process group of its own, which is not
// the terminal's foreground. Ends with the job's exit status, or with
// job_stopped or job_hung.
[[noreturn]] void run_as_background_job() {
    const pid_t job = ::fork();
    if (job == 0) {
        ::setpgid(0, 0);
        report_as(Standing::background_job, {});
    }
    ::setpgid(job, job);
    int status = 0;
    const bool ended = poll_until(
        [&] { return ::waitpid(job, &status, WNOHANG | WUNTRACED) == job; }, job_deadline);
    if (ended && WIFEXITED(status)) {
        ::_exit(WEXITSTATUS(status));
    }
    ::kill(job, SIGKILL);
    ::waitpid(job, nullptr, 0);
    ::_exit(ended && WIFSTOPPED(status) ? job_stopped : job_hung);
}

class ReportOnATerminal : public ::testing::TestWithParam<TerminalCase> {
protected:
    void TearDown() override {
        if (child > 0 && ::waitpid(child, nullptr, WNOHANG) == 0) {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
        }
        if (master >= 0) {
            ::close(master);
        }
        std::remove(report_file.c_str());
    }

    void start() {
        child = ::forkpty(&master, nullptr, nullptr, nullptr);
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (GetParam().tostop) {
                termios mode{};
                ::tcgetattr(STDIN_FILENO, &mode);
                mode.c_lflag |= TOSTOP;
                ::tcsetattr(STDIN_FILENO, TCSANOW, &mode);
            }
            if (GetParam().standing == Standing::background_job) {
                run_as_background_job();
            }
            report_as(GetParam().standing, report_file);
        }
    }

    bool has_ended() { return ::waitpid(child, &status, WNOHANG) == child; }

    tcflag_t terminal_mode() const {
        termios mode{};
        ::tcgetattr(master, &mode);  // a pseudo-terminal's master reads its slave's mode
        return mode.c_lflag;
    }

    std::string report_file =
        ::testing::TempDir() + "console_report_" + std::to_string(::getpid()) + ".txt";
    int master = -1;
    pid_t child = -1;
    int status = 0;
    std::string shown;  // what the terminal showed
};

TEST_P(ReportOnATerminal, WaitsForAKeyOnlyInTheForegroundAndIsNeverStopped) {
    start();
    std::size_t shown_before_the_key = 0;
    if (GetParam().waits_for_a_key) {
        ASSERT_TRUE(poll_until(
            [&] {
                shown += drain(master);
                return (terminal_mode() & ICANON) == 0 &&
                       shown.find(Console::close_prompt) != std::string::npos;
            },
            test_deadline))
            << "never waited for a key:\n"
            << shown;
        EXPECT_FALSE(has_ended()) << "returned before a key was pressed";
        shown_before_the_key = shown.size();
        ASSERT_EQ(::write(master, "x", 1), 1);
    }
    ASSERT_TRUE(poll_until(
        [&] {
            shown += drain(master);
            return has_ended();
        },
        test_deadline))
        << "still waiting for a key:\n"
        << shown;
    shown += drain(master);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 255)
        << job_stopped << ": stopped by the terminal; " << job_hung << ": did not end";

    switch (GetParam().standing) {
        case Standing::output_to_a_file: {
            std::ifstream file(report_file);
            const std::string report{std::istreambuf_iterator<char>(file), {}};
            EXPECT_EQ(report.rfind("Exception caught: No themes found\n", 0), 0U) << report;
            EXPECT_NE(report.find(Console::close_prompt), std::string::npos) << report;
            EXPECT_EQ(shown, "") << "the terminal is not the output";
            break;
        }
        case Standing::output_on_another_terminal:
            EXPECT_EQ(shown, "");
            break;
        default:
            EXPECT_EQ(shown.rfind(title_escape, 0), 0U) << shown;
            EXPECT_NE(shown.find("Exception caught: No themes found"), std::string::npos) << shown;
            EXPECT_NE(shown.find(Console::close_prompt), std::string::npos) << shown;
    }
    if (GetParam().waits_for_a_key) {
        EXPECT_EQ(shown.find('x', shown_before_the_key), std::string::npos) << "the key was echoed";
    }
    constexpr tcflag_t line_mode = ICANON | ECHO;
    EXPECT_EQ(terminal_mode() & line_mode, line_mode) << "the terminal was left in single-key mode";
}

INSTANTIATE_TEST_SUITE_P(
    Standings, ReportOnATerminal,
    ::testing::Values(
        TerminalCase{"Foreground", Standing::foreground, false, true},
        TerminalCase{"BackgroundJob", Standing::background_job, false, false},
        TerminalCase{"BackgroundJobWithTostop", Standing::background_job, true, false},
        TerminalCase{"OutputToAFile", Standing::output_to_a_file, false, false},
        TerminalCase{"InputFromElsewhere", Standing::input_from_elsewhere, false, false},
        TerminalCase{"OutputOnAnotherTerminal", Standing::output_on_another_terminal, false,
                     false}),
    [](const auto& info) { return std::string(info.param.name); });

// A terminal that is not the program's own has no foreground for the program
// to be in, and no user of the program's at it.
TEST(Console, DoesNotWaitOnATerminalThatIsNotItsOwn) {
    Terminal terminal;
    {
        Console console("Console", terminal.slave, terminal.slave);
        console.display_close_message();
    }
    EXPECT_NE(drain(terminal.master).find(Console::close_prompt), std::string::npos);
}

}  // namespace
