/*
 * Self-tests for ProgramRun that launch /bin/sh -c scripts. They cover how exit codes and signal
 * deaths are reported, and whether stdin is empty while large output is drained. They also check
 * that open descriptors stay in the test and how environment overrides and removals apply. Further
 * tests cover the error messages for failed starts, whether destroying a run ends the program and
 * its children, and the CPU and memory figures. Each parameterised suite names its cases from a
 * name field, used both by PrintTo and as the test-name suffix.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "support/program_run.h"
#include "support/wait_until.h"

namespace e2e {
namespace {

using std::chrono::milliseconds;

// Only an upper bound on waits; a healthy run finishes far sooner.
constexpr milliseconds exit_timeout{10000};
// Shells report a death by signal N as 128 + N, so SIGTERM (15) is expected as 143.
constexpr int signalled_status_base = 128;
constexpr const char* shell = "/bin/sh";

ProgramLaunch shell_script(const std::string& script) {
    return {.program = shell, .arguments = {"-c", script}};
}

// Running or stopped; not a zombie, not gone.
bool is_alive(pid_t pid) {
    // /proc/<pid>/stat reads "pid (comm) state ..."; a process that is gone and reaped has no
    // file, so the read fails and it counts as not alive.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    // The last ')' is used because the command name itself may contain ')'.
    if (!std::getline(stat, line) || line.rfind(')') == std::string::npos) {
        return false;
    }
    // The state letter sits two characters after that ')', past one space; "Z" is a zombie.
    return line.substr(line.rfind(')') + 2, 1) != "Z";
}

// --- exit status --------------------------------------------------------

struct ExitCase {
    const char* name;
    const char* script;
    int expected_status;
    // When non-zero, the test process sets this signal to SIG_IGN around the launch and restores
    // it afterwards.
    int signal_ignored_by_test = 0;  // 0: none
};

// Prints only the case name, so GoogleTest does not dump the struct's bytes.
void PrintTo(const ExitCase& c, std::ostream* out) {
    *out << c.name;
}

class ExitStatus : public testing::TestWithParam<ExitCase> {};

TEST_P(ExitStatus, IsReportedAsAShellReportsIt) {
    const ExitCase& c = GetParam();
    // Ignored dispositions survive exec, so ignoring the signal here checks that ProgramRun resets
    // it for the program.
    struct sigaction before {};
    if (c.signal_ignored_by_test != 0) {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigaction(c.signal_ignored_by_test, &ignore, &before);
    }
    std::optional<int> status;
    {
        ProgramRun run(shell_script(c.script));
        status = run.wait_for_exit(exit_timeout);
        EXPECT_FALSE(run.is_running());
    }
    if (c.signal_ignored_by_test != 0) {
        sigaction(c.signal_ignored_by_test, &before, nullptr);
    }
    // An empty optional here would mean the wait timed out.
    EXPECT_EQ(status, c.expected_status);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExitStatus,
    testing::Values(ExitCase{"Success", "exit 0", 0}, ExitCase{"ExitCode", "exit 3", 3},
                    ExitCase{"LargestExitCode", "exit 255", 255},
                    ExitCase{"Terminated", "kill -TERM $$", signalled_status_base + SIGTERM},
                    ExitCase{"Killed", "kill -KILL $$", signalled_status_base + SIGKILL},
                    // The program must not inherit the test runner's ignored
                    // signals, or signal tests would pass for the wrong reason.
                    ExitCase{"IgnoredSignalIsDefaultAgain", "kill -USR1 $$",
                             signalled_status_base + SIGUSR1, SIGUSR1}),
    [](const auto& info) { return std::string(info.param.name); });

// --- input and output -----------------------------------------------------

TEST(ProgramChannels, InputIsEmptyAndOutputBeyondAPipeBufferDoesNotStallTheProgram) {
    // 1 MiB is far beyond a pipe's buffer. If ProgramRun did not drain stdout while waiting, the
    // shell would block on write and the wait would time out. cat finishes only if stdin reads as
    // empty.
    constexpr std::size_t output_bytes = 1 << 20;
    ProgramRun run(shell_script("cat; head -c " + std::to_string(output_bytes) +
                                " /dev/zero | tr '\\0' x; echo error >&2"));
    ASSERT_EQ(run.wait_for_exit(exit_timeout), 0) << run.standard_error();
    EXPECT_EQ(run.standard_output(), std::string(output_bytes, 'x'));
    EXPECT_EQ(run.standard_error(), "error\n");
}

TEST(ProgramChannels, DescriptorsOpenInTheTestDoNotLeakIntoTheProgram) {
    // Opened without close-on-exec, as some libraries do: a pipe end leaked
    // into the program would keep a reader from ever seeing end of file.
    int leaky[2];
    // pipe() without O_CLOEXEC, so both ends would survive exec unless ProgramRun closes them.
    ASSERT_EQ(::pipe(leaky), 0);
    // The script succeeds only if neither descriptor number is open in the program.
    ProgramRun run(shell_script("test ! -e /proc/self/fd/" + std::to_string(leaky[0]) +
                                " && test ! -e /proc/self/fd/" + std::to_string(leaky[1])));
    EXPECT_EQ(run.wait_for_exit(exit_timeout), 0);
    ::close(leaky[0]);
    ::close(leaky[1]);
}

// --- environment ------------------------------------------------------------

constexpr const char* probe = "E2E_SELFTEST_PROBE";

struct EnvironmentCase {
    const char* name;
    std::map<std::string, std::string> overrides;
    std::vector<std::string> removals;
    const char* check_script;  // exits 0 when the program's environment is right
};

void PrintTo(const EnvironmentCase& c, std::ostream* out) {
    *out << c.name;
}

// The test process sets the probe first, so that "unset in the program"
// cannot pass merely because it was never set.
class ProgramEnvironment : public testing::TestWithParam<EnvironmentCase> {
protected:
    // Set before every case and removed after it, so cases do not see each other's probe.
    void SetUp() override { ::setenv(probe, "inherited", 1); }
    void TearDown() override { ::unsetenv(probe); }
};

TEST_P(ProgramEnvironment, IsTheTestsEditedByTheLaunch) {
    const EnvironmentCase& c = GetParam();
    // On failure the script prints its whole environment to stdout, which the assertion message
    // shows.
    ProgramRun run({.program = shell,
                    .arguments = {"-c", std::string(c.check_script) + " || { env; exit 1; }"},
                    .environment_overrides = c.overrides,
                    .environment_removals = c.removals});
    EXPECT_EQ(run.wait_for_exit(exit_timeout), 0) << "the program's environment:\n"
                                                  << run.standard_output();
}

// "${VAR+x}" is non-empty only when the variable is set, so "Removed" fails even for a probe set
// to an empty string. "OverrideWinsOverRemoval" lists the same name in both fields and expects the
// override.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProgramEnvironment,
    testing::Values(
        EnvironmentCase{"Inherited", {}, {}, "test \"$E2E_SELFTEST_PROBE\" = inherited"},
        EnvironmentCase{"Overridden",
                        {{probe, "with space"}},
                        {},
                        "test \"$E2E_SELFTEST_PROBE\" = 'with space'"},
        EnvironmentCase{"Removed", {}, {probe}, "test -z \"${E2E_SELFTEST_PROBE+x}\""},
        EnvironmentCase{"OverrideWinsOverRemoval",
                        {{probe, "back"}},
                        {probe},
                        "test \"$E2E_SELFTEST_PROBE\" = back"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- start failures -------------------------------------------------------

struct StartFailureCase {
    const char* name;
    ProgramLaunch launch;
    const char* expected_in_message;
};

void PrintTo(const StartFailureCase& c, std::ostream* out) {
    *out << c.name;
}

class StartFailure : public testing::TestWithParam<StartFailureCase> {};

TEST_P(StartFailure, ThrowsWithTheReason) {
    const StartFailureCase& c = GetParam();
    try {
        // Only std::runtime_error is caught; any other exception leaves the test and GoogleTest
        // reports it as a failure.
        ProgramRun run(c.launch);
        ADD_FAILURE() << "started although it should not";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find(c.expected_in_message), std::string::npos)
            << error.what();
    }
}

// Each case expects the path or name that could not be used to appear in the error text.
INSTANTIATE_TEST_SUITE_P(
    Cases, StartFailure,
    testing::Values(StartFailureCase{"MissingFile",
                                     {.program = "/nonexistent/e2e-selftest-program"},
                                     "/nonexistent/e2e-selftest-program"},
                    StartFailureCase{"NotInPath",
                                     {.program = "e2e-selftest-no-such-program"},
                                     "e2e-selftest-no-such-program"},
                    StartFailureCase{"NotExecutable", {.program = "/etc/passwd"}, "/etc/passwd"},
                    StartFailureCase{"MissingWorkingDirectory",
                                     {.program = shell,
                                      .arguments = {"-c", "exit 0"},
                                      .working_directory = "/nonexistent/e2e-selftest-directory"},
                                     "/nonexistent/e2e-selftest-directory"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- lifetime ---------------------------------------------------------------

TEST(ProgramLifetime, TheRunEndsTheProgramAndWhatItStartedWhenItGoes) {
    pid_t program = 0;
    pid_t started = 0;
    {
        // The shell backgrounds a sleep, prints its pid, then waits, so both processes stay alive
        // until the run is destroyed.
        ProgramRun run(shell_script("sleep 30 & echo $!; wait"));
        // Waiting for the newline makes sure the whole pid has arrived before std::stoi parses it.
        ASSERT_TRUE(
            wait_until([&] { return run.standard_output().ends_with("\n"); }, exit_timeout));
        program = run.pid();
        started = std::stoi(run.standard_output());
        // A short wait must time out, since the shell is still waiting on its child.
        EXPECT_EQ(run.wait_for_exit(milliseconds(100)), std::nullopt);
        EXPECT_TRUE(run.is_running());
        ASSERT_TRUE(is_alive(started));
    }
    // The shell was the run's direct child, so by the time the run is gone it must be gone too;
    // the background sleep may lag, hence the wait below.
    EXPECT_FALSE(is_alive(program));
    // The kernel ends a killed process in its own time.
    EXPECT_TRUE(wait_until([&] { return !is_alive(started); }, exit_timeout));
}

// --- resource figures -------------------------------------------------------

TEST(ProgramResources, CpuTimeGrowsWhileTheProgramIsBusy) {
    constexpr double busy_seconds = 0.2;
    constexpr milliseconds busy_timeout{30000};
    // A busy loop; 0.2 s of CPU is reached long before the 30 s limit on any working machine.
    ProgramRun run(shell_script("while :; do :; done"));
    EXPECT_TRUE(wait_until([&] { return run.cpu_seconds() >= busy_seconds; }, busy_timeout));
}

TEST(ProgramResources, CpuTimeStaysNearZeroWhileTheProgramIsIdle) {
    // A misread /proc field (priority, start time...) would not be near zero.
    constexpr double idle_ceiling_seconds = 0.1;
    // exec makes sleep replace the shell, so after "ready" the measured process only sleeps.
    ProgramRun run(shell_script("echo ready; exec sleep 30"));
    ASSERT_TRUE(wait_until([&] { return run.standard_output() == "ready\n"; }, exit_timeout));
    EXPECT_LT(run.cpu_seconds(), idle_ceiling_seconds);
}

TEST(ProgramResources, PeakMemoryIsReportedInKibibytes) {
    // 32 MiB is held in a shell variable, so the peak must be at least 32768 KiB.
    constexpr long held_kib = 32 * 1024;
    // Far above what the shell needs, far below the same figure in bytes.
    constexpr long plausible_ceiling_kib = 1024 * 1024;
    // Released again before "ready", so only the peak, not the current
    // resident size, still shows it.
    ProgramRun run(shell_script("held=$(head -c " + std::to_string(held_kib * 1024) +
                                " /dev/zero | tr '\\0' x); unset held; echo ready; sleep 30"));
    ASSERT_TRUE(wait_until([&] { return run.standard_output() == "ready\n"; }, exit_timeout));
    const long peak = run.peak_resident_kib();
    EXPECT_GE(peak, held_kib);
    // If the figure were in bytes it would be at least 33554432, far above the 1048576 ceiling.
    EXPECT_LT(peak, plausible_ceiling_kib);
}

TEST(ProgramResources, TheFiguresAreGoneOnceTheProgramHasEnded) {
    ProgramRun run(shell_script("exit 0"));
    ASSERT_EQ(run.wait_for_exit(exit_timeout), 0);
    // Once the program has ended both figures throw instead of returning stale values.
    EXPECT_THROW(run.cpu_seconds(), std::runtime_error);
    EXPECT_THROW(run.peak_resident_kib(), std::runtime_error);
}

}  // namespace
}  // namespace e2e
