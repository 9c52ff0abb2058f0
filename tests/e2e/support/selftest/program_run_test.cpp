#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "support/program_run.h"
#include "support/wait_until.h"

namespace e2e {
namespace {

using std::chrono::milliseconds;

constexpr milliseconds kExitTimeout{10000};
constexpr int kSignalledStatusBase = 128;
constexpr const char* kShell = "/bin/sh";

ProgramLaunch shell(const std::string& script) {
    return {.program = kShell, .arguments = {"-c", script}};
}

// Not running and not a zombie either: reaped by whoever had to.
bool process_is_gone(pid_t pid) {
    return !std::filesystem::exists("/proc/" + std::to_string(pid));
}

std::string case_name(const char* name) {
    return name;
}

// --- exit status ----------------------------------------------------------

struct ExitCase {
    const char* name;
    const char* script;
    int expected_status;
    int signal_ignored_by_test = 0;  // 0: none
};

void PrintTo(const ExitCase& scenario, std::ostream* out) {
    *out << scenario.name;
}

class ExitStatusTest : public testing::TestWithParam<ExitCase> {};

TEST_P(ExitStatusTest, ReportsStatusLikeAShell) {
    const auto& scenario = GetParam();
    struct sigaction previous {};
    if (scenario.signal_ignored_by_test != 0) {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigaction(scenario.signal_ignored_by_test, &ignore, &previous);
    }
    std::optional<int> status;
    {
        ProgramRun run(shell(scenario.script));
        status = run.wait_for_exit(kExitTimeout);
        EXPECT_FALSE(run.is_running());
        EXPECT_EQ(run.exit_status(), status);
    }
    if (scenario.signal_ignored_by_test != 0) {
        sigaction(scenario.signal_ignored_by_test, &previous, nullptr);
    }
    EXPECT_EQ(status, scenario.expected_status);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExitStatusTest,
    testing::Values(ExitCase{"success", "exit 0", 0}, ExitCase{"exit_code", "exit 3", 3},
                    ExitCase{"largest_exit_code", "exit 255", 255},
                    ExitCase{"terminated", "kill -TERM $$", kSignalledStatusBase + SIGTERM},
                    ExitCase{"killed", "kill -KILL $$", kSignalledStatusBase + SIGKILL},
                    // The program must not inherit the test runner's ignored
                    // signals, or signal tests would pass for the wrong reason.
                    ExitCase{"ignored_signal_is_default_again", "kill -USR1 $$",
                             kSignalledStatusBase + SIGUSR1, SIGUSR1}),
    [](const testing::TestParamInfo<ExitCase>& info) { return case_name(info.param.name); });

// --- output and input -----------------------------------------------------

TEST(ProgramOutputTest, CapturesStandardOutputAndErrorSeparately) {
    ProgramRun run(shell("echo out; echo err >&2"));
    ASSERT_EQ(run.wait_for_exit(kExitTimeout), 0);
    EXPECT_EQ(run.standard_output(), "out\n");
    EXPECT_EQ(run.standard_error(), "err\n");
}

TEST(ProgramOutputTest, OutputBeyondAPipeBufferDoesNotStallTheProgram) {
    constexpr std::size_t kOutputBytes = 1 << 20;
    ProgramRun run(shell("head -c " + std::to_string(kOutputBytes) + " /dev/zero | tr '\\0' x"));
    ASSERT_EQ(run.wait_for_exit(kExitTimeout), 0) << run.standard_error();
    EXPECT_EQ(run.standard_output(), std::string(kOutputBytes, 'x'));
}

TEST(ProgramOutputTest, OutputIsReadableWhileTheProgramRuns) {
    ProgramRun run(shell("echo ready; exec sleep 30"));
    EXPECT_TRUE(wait_until([&] { return run.standard_output() == "ready\n"; }, kExitTimeout));
    EXPECT_TRUE(run.is_running());
}

TEST(ProgramOutputTest, StandardInputIsEmpty) {
    ProgramRun run(shell("cat; echo end-of-input"));
    ASSERT_EQ(run.wait_for_exit(kExitTimeout), 0);
    EXPECT_EQ(run.standard_output(), "end-of-input\n");
}

TEST(ProgramOutputTest, DescriptorsOpenInTheTestDoNotLeakIntoTheProgram) {
    // Opened without close-on-exec, as some libraries do: a pipe end leaked
    // into the program would keep a reader from ever seeing end of file.
    int leaky[2];
    ASSERT_EQ(::pipe(leaky), 0);
    ProgramRun run(shell("test ! -e /proc/self/fd/" + std::to_string(leaky[0]) +
                         " && test ! -e /proc/self/fd/" + std::to_string(leaky[1])));
    EXPECT_EQ(run.wait_for_exit(kExitTimeout), 0);
    ::close(leaky[0]);
    ::close(leaky[1]);
}

// --- environment and working directory ------------------------------------

constexpr const char* kProbe = "E2E_SELFTEST_PROBE";
constexpr const char* kTestDisplay = ":4242";

struct EnvironmentCase {
    const char* name;
    std::map<std::string, std::string> overrides;
    std::vector<std::string> removals;
    const char* check_script;  // exits 0 when the child's environment is right
};

void PrintTo(const EnvironmentCase& scenario, std::ostream* out) {
    *out << scenario.name;
}

// The test process gets known values first, so that "unset in the child"
// cannot pass merely because the variable was never set.
class ProgramEnvironmentTest : public testing::TestWithParam<EnvironmentCase> {
protected:
    void SetUp() override {
        remember(kProbe);
        remember("DISPLAY");
        setenv(kProbe, "inherited", 1);
        setenv("DISPLAY", kTestDisplay, 1);
    }
    void TearDown() override {
        for (const auto& [name, value] : saved_) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
    }

private:
    void remember(const std::string& name) {
        const char* value = getenv(name.c_str());
        saved_[name] = value ? std::optional<std::string>(value) : std::nullopt;
    }
    std::map<std::string, std::optional<std::string>> saved_;
};

TEST_P(ProgramEnvironmentTest, ChildSeesEditedEnvironment) {
    const auto& scenario = GetParam();
    ProgramRun run(
        {.program = kShell,
         .arguments = {"-c", std::string(scenario.check_script) + " || { env; exit 1; }"},
         .environment_overrides = scenario.overrides,
         .environment_removals = scenario.removals});
    EXPECT_EQ(run.wait_for_exit(kExitTimeout), 0) << "child environment:\n"
                                                  << run.standard_output();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProgramEnvironmentTest,
    testing::Values(
        EnvironmentCase{
            "inherits_test_environment", {}, {}, "test \"$E2E_SELFTEST_PROBE\" = inherited"},
        EnvironmentCase{"override_replaces_value",
                        {{kProbe, "overridden"}},
                        {},
                        "test \"$E2E_SELFTEST_PROBE\" = overridden"},
        EnvironmentCase{"override_adds_variable",
                        {{"E2E_SELFTEST_NEW", "with space"}},
                        {},
                        "test \"$E2E_SELFTEST_NEW\" = 'with space'"},
        EnvironmentCase{"display_kept_unless_removed", {}, {}, "test \"$DISPLAY\" = :4242"},
        EnvironmentCase{"removal_really_unsets", {}, {"DISPLAY"}, "test -z \"${DISPLAY+x}\""},
        EnvironmentCase{"override_wins_over_removal",
                        {{kProbe, "back"}},
                        {kProbe},
                        "test \"$E2E_SELFTEST_PROBE\" = back"}),
    [](const testing::TestParamInfo<EnvironmentCase>& info) { return case_name(info.param.name); });

TEST(ProgramWorkingDirectoryTest, RunsInTheGivenDirectory) {
    std::string pattern = (std::filesystem::temp_directory_path() / "e2e-selftest-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const auto directory = std::filesystem::canonical(pattern);
    {
        ProgramRun run({.program = kShell,
                        .arguments = {"-c", "pwd -P"},
                        .working_directory = directory.string()});
        EXPECT_EQ(run.wait_for_exit(kExitTimeout), 0);
        EXPECT_EQ(run.standard_output(), directory.string() + "\n");
    }
    std::filesystem::remove_all(directory);
}

// --- start failures -------------------------------------------------------

struct StartFailureCase {
    const char* name;
    ProgramLaunch launch;
    const char* expected_in_message;
};

void PrintTo(const StartFailureCase& scenario, std::ostream* out) {
    *out << scenario.name;
}

class ProgramStartFailureTest : public testing::TestWithParam<StartFailureCase> {};

TEST_P(ProgramStartFailureTest, ThrowsWithTheReason) {
    const auto& scenario = GetParam();
    try {
        ProgramRun run(scenario.launch);
        ADD_FAILURE() << "started although it should not";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find(scenario.expected_in_message), std::string::npos)
            << error.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProgramStartFailureTest,
    testing::Values(StartFailureCase{"missing_file",
                                     {.program = "/nonexistent/e2e-selftest-program"},
                                     "/nonexistent/e2e-selftest-program"},
                    StartFailureCase{"not_in_path",
                                     {.program = "e2e-selftest-no-such-program"},
                                     "e2e-selftest-no-such-program"},
                    StartFailureCase{"not_executable", {.program = "/etc/passwd"}, "/etc/passwd"},
                    StartFailureCase{"missing_working_directory",
                                     {.program = kShell,
                                      .arguments = {"-c", "exit 0"},
                                      .working_directory = "/nonexistent/e2e-selftest-directory"},
                                     "/nonexistent/e2e-selftest-directory"}),
    [](const testing::TestParamInfo<StartFailureCase>& info) {
        return case_name(info.param.name);
    });

// --- lifetime ---------------------------------------------------------------

TEST(ProgramLifetimeTest, WaitTimesOutOnARunningProgramAndKillEndsIt) {
    ProgramRun run(shell("exec sleep 30"));
    EXPECT_EQ(run.wait_for_exit(milliseconds(100)), std::nullopt);
    EXPECT_TRUE(run.is_running());
    EXPECT_EQ(run.exit_status(), std::nullopt);

    EXPECT_EQ(run.kill(), kSignalledStatusBase + SIGKILL);
    EXPECT_FALSE(run.is_running());
    EXPECT_EQ(run.exit_status(), kSignalledStatusBase + SIGKILL);
}

TEST(ProgramLifetimeTest, SignalReachesTheProgram) {
    ProgramRun run(
        shell("trap 'echo got-term; exit 7' TERM; echo ready; "
              "while :; do sleep 0.05; done"));
    ASSERT_TRUE(wait_until([&] { return run.standard_output() == "ready\n"; }, kExitTimeout));
    run.send_signal(SIGTERM);
    EXPECT_EQ(run.wait_for_exit(kExitTimeout), 7);
    EXPECT_EQ(run.standard_output(), "ready\ngot-term\n");
}

TEST(ProgramLifetimeTest, DestructorKillsAndReapsTheProgram) {
    pid_t pid = 0;
    {
        ProgramRun run(shell("exec sleep 30"));
        pid = run.pid();
        ASSERT_TRUE(run.is_running());
    }
    EXPECT_TRUE(process_is_gone(pid));
}

TEST(ProgramLifetimeTest, DestructorAlsoEndsWhatTheProgramStarted) {
    pid_t grandchild = 0;
    {
        ProgramRun run(shell("sleep 30 & echo $!; wait"));
        ASSERT_TRUE(
            wait_until([&] { return run.standard_output().ends_with("\n"); }, kExitTimeout));
        grandchild = std::stoi(run.standard_output());
        ASSERT_FALSE(process_is_gone(grandchild));
    }
    EXPECT_TRUE(process_is_gone(grandchild));
}

// --- resource figures -------------------------------------------------------

TEST(ProgramResourcesTest, CpuTimeGrowsWhileBusyAndSurvivesExit) {
    constexpr double kBusySeconds = 0.2;
    constexpr milliseconds kBusyTimeout{30000};
    ProgramRun run(shell("while :; do :; done"));
    EXPECT_TRUE(wait_until([&] { return run.cpu_seconds() >= kBusySeconds; }, kBusyTimeout));
    run.kill();
    EXPECT_GE(run.cpu_seconds(), kBusySeconds);
}

TEST(ProgramResourcesTest, CpuTimeStaysNearZeroWhileIdle) {
    // A misread /proc field (priority, start time...) would not be near zero.
    constexpr double kIdleCeilingSeconds = 0.1;
    ProgramRun run(shell("echo ready; exec sleep 30"));
    ASSERT_TRUE(wait_until([&] { return run.standard_output() == "ready\n"; }, kExitTimeout));
    EXPECT_LT(run.cpu_seconds(), kIdleCeilingSeconds);
}

TEST(ProgramResourcesTest, PeakMemoryIsReportedInKibWhileRunningAndAfterExit) {
    constexpr long kHeldKib = 32 * 1024;
    // Far above what the shell needs, far below the same figure in bytes.
    constexpr long kPlausibleCeilingKib = 1024 * 1024;
    // Released again before "ready", so only the peak, not the current
    // resident size, still shows it.
    ProgramRun run(shell("held=$(head -c " + std::to_string(kHeldKib * 1024) +
                         " /dev/zero | tr '\\0' x); unset held; echo ready; sleep 30"));
    ASSERT_TRUE(wait_until([&] { return run.standard_output() == "ready\n"; }, kExitTimeout));
    const long running_peak = run.peak_resident_kib();
    EXPECT_GE(running_peak, kHeldKib);
    EXPECT_LT(running_peak, kPlausibleCeilingKib);

    run.kill();
    EXPECT_GE(run.peak_resident_kib(), kHeldKib);
}

}  // namespace
}  // namespace e2e
