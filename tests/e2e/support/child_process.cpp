#include "support/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/wait_until.h"

namespace e2e {
namespace {

// Descriptors the child receives, in target order 0, 1, 2, 3.
constexpr int kPassedDescriptorCount = 4;
// Sources are first copied above every target so that a source which
// happens to be 0..3 in the parent is not overwritten before it is used.
constexpr int kLiftedDescriptorFloor = 10;
constexpr int kStartFailureExitCode = 127;
constexpr int kSignalledStatusBase = 128;
constexpr std::chrono::milliseconds kReapPollInterval{5};
// SIGKILL cannot be ignored; waiting longer only happens for a process stuck
// in the kernel, and then giving up beats hanging the test run.
constexpr std::chrono::milliseconds kKilledChildReapTimeout{10000};
constexpr std::chrono::milliseconds kOrphanReapTimeout{2000};

enum class StartStage : int { prepare = 1, change_directory = 2, execute = 3 };

struct StartFailure {
    int stage = 0;
    int error_number = 0;
};

// Everything the child needs, built before fork: between fork and exec only
// async-signal-safe calls are allowed, so no allocation happens there.
struct ChildPlan {
    const char* executable = nullptr;
    std::vector<char*> argv;
    std::vector<char*> envp;
    const char* working_directory = nullptr;
    std::array<int, kPassedDescriptorCount> sources{};
    pid_t parent = 0;
};

std::vector<char*> pointer_list(const std::string& first, const std::vector<std::string>& rest) {
    std::vector<char*> list;
    list.reserve(rest.size() + 2);
    list.push_back(const_cast<char*>(first.c_str()));
    for (const auto& item : rest) {
        list.push_back(const_cast<char*>(item.c_str()));
    }
    list.push_back(nullptr);
    return list;
}

std::vector<char*> pointer_list(const std::vector<std::string>& items) {
    std::vector<char*> list;
    list.reserve(items.size() + 1);
    for (const auto& item : items) {
        list.push_back(const_cast<char*>(item.c_str()));
    }
    list.push_back(nullptr);
    return list;
}

[[noreturn]] void report_start_failure(int report_descriptor, StartStage stage) noexcept {
    const StartFailure failure{static_cast<int>(stage), errno};
    [[maybe_unused]] const auto written = ::write(report_descriptor, &failure, sizeof failure);
    ::_exit(kStartFailureExitCode);
}

void restore_default_signal_handling() noexcept {
    // Ignored signals and blocked masks survive exec; a program under test
    // must see a normal SIGTERM / SIGINT / SIGPIPE whatever the test runner set.
    sigset_t nothing;
    ::sigemptyset(&nothing);
    ::sigprocmask(SIG_SETMASK, &nothing, nullptr);
    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    ::sigemptyset(&default_action.sa_mask);
    for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
        ::sigaction(signal_number, &default_action, nullptr);  // fails harmlessly for KILL/STOP
    }
}

[[noreturn]] void become_child(const ChildPlan& plan, int report_descriptor) noexcept {
    ::setpgid(0, 0);
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) {
        report_start_failure(report_descriptor, StartStage::prepare);
    }
    if (::getppid() != plan.parent) {
        ::_exit(kStartFailureExitCode);  // the test died while we were forking
    }
    restore_default_signal_handling();

    report_descriptor = ::fcntl(report_descriptor, F_DUPFD_CLOEXEC, kLiftedDescriptorFloor);
    std::array<int, kPassedDescriptorCount> lifted{};
    for (int target = 0; target < kPassedDescriptorCount; ++target) {
        lifted[target] = -1;
        if (plan.sources[target] >= 0) {
            lifted[target] = ::fcntl(plan.sources[target], F_DUPFD_CLOEXEC, kLiftedDescriptorFloor);
            if (lifted[target] < 0) {
                report_start_failure(report_descriptor, StartStage::prepare);
            }
        }
    }
    int first_unpassed = 0;
    for (int target = 0; target < kPassedDescriptorCount; ++target) {
        if (lifted[target] < 0) {
            continue;
        }
        if (::dup2(lifted[target], target) < 0) {
            report_start_failure(report_descriptor, StartStage::prepare);
        }
        first_unpassed = target + 1;
    }
    // Descriptors that other libraries in the test opened without
    // close-on-exec (sockets, pipes) must not reach the child: a leaked pipe
    // end can keep a reader waiting for an end of file that never comes.
    ::close_range(static_cast<unsigned>(first_unpassed), ~0U, CLOSE_RANGE_CLOEXEC);

    if (plan.working_directory != nullptr && ::chdir(plan.working_directory) != 0) {
        report_start_failure(report_descriptor, StartStage::change_directory);
    }
    ::execve(plan.executable, plan.argv.data(), plan.envp.data());
    report_start_failure(report_descriptor, StartStage::execute);
}

std::string describe_start_failure(const ChildSpawn& spawn, const StartFailure& failure) {
    const std::string reason = std::strerror(failure.error_number);
    switch (static_cast<StartStage>(failure.stage)) {
        case StartStage::change_directory:
            return "cannot start '" + spawn.executable + "': working directory '" +
                   spawn.working_directory + "': " + reason;
        case StartStage::execute:
            return "cannot execute '" + spawn.executable + "': " + reason;
        case StartStage::prepare:
            break;
    }
    return "cannot prepare child process for '" + spawn.executable + "': " + reason;
}

// Processes the child started are reparented to the test process instead of
// to PID 1 when their parent dies, so they can be reaped here: a container's
// PID 1 does not always reap orphans, which would leave zombies behind.
void adopt_orphaned_descendants() {
    static std::once_flag adopted;
    std::call_once(adopted, [] { ::prctl(PR_SET_CHILD_SUBREAPER, 1); });
}

int decode_wait_status(int raw_status) {
    if (WIFSIGNALED(raw_status)) {
        return kSignalledStatusBase + WTERMSIG(raw_status);
    }
    return WEXITSTATUS(raw_status);
}

double seconds_of(const timeval& time) {
    constexpr double kMicrosecondsPerSecond = 1e6;
    return static_cast<double>(time.tv_sec) +
           static_cast<double>(time.tv_usec) / kMicrosecondsPerSecond;
}

}  // namespace

ChildProcess::ChildProcess(const ChildSpawn& spawn)
    : termination_signal_(spawn.termination_signal), termination_grace_(spawn.termination_grace) {
    ChildPlan plan;
    plan.executable = spawn.executable.c_str();
    plan.argv = pointer_list(spawn.executable, spawn.arguments);
    plan.envp = pointer_list(spawn.environment);
    plan.working_directory =
        spawn.working_directory.empty() ? nullptr : spawn.working_directory.c_str();
    plan.sources = {spawn.standard_input, spawn.standard_output, spawn.standard_error,
                    spawn.extra_descriptor};
    plan.parent = ::getpid();
    adopt_orphaned_descendants();

    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        throw std::runtime_error(std::string("pipe2 failed: ") + std::strerror(errno));
    }
    pid_ = ::fork();
    if (pid_ == 0) {
        ::close(report[0]);
        become_child(plan, report[1]);
    }
    const int fork_error = errno;
    ::close(report[1]);
    if (pid_ < 0) {
        ::close(report[0]);
        throw std::runtime_error(std::string("fork failed: ") + std::strerror(fork_error));
    }
    // Also set here so that signalling the group works even before the
    // child got to its own setpgid; fails harmlessly once it has exec'd.
    ::setpgid(pid_, pid_);

    StartFailure failure;
    ssize_t received = 0;
    do {
        received = ::read(report[0], &failure, sizeof failure);
    } while (received < 0 && errno == EINTR);
    ::close(report[0]);
    if (received == static_cast<ssize_t>(sizeof failure)) {
        ::waitpid(pid_, nullptr, 0);
        exit_ = ChildExit{kStartFailureExitCode, 0.0, 0};
        throw std::runtime_error(describe_start_failure(spawn, failure));
    }
}

ChildProcess::~ChildProcess() {
    try {
        terminate();
    } catch (...) {
        // Destructors run while a failing test unwinds; the original failure
        // is the one worth reporting.
    }
}

bool ChildProcess::has_exited() {
    if (exit_) {
        return true;
    }
    int raw_status = 0;
    rusage usage{};
    pid_t reaped = 0;
    do {
        reaped = ::wait4(pid_, &raw_status, WNOHANG, &usage);
    } while (reaped < 0 && errno == EINTR);
    if (reaped == 0) {
        return false;
    }
    if (reaped < 0) {
        throw std::runtime_error("cannot wait for process " + std::to_string(pid_) + ": " +
                                 std::strerror(errno) + " (is SIGCHLD ignored in the test?)");
    }
    exit_ = ChildExit{decode_wait_status(raw_status),
                      seconds_of(usage.ru_utime) + seconds_of(usage.ru_stime), usage.ru_maxrss};
    return true;
}

std::optional<ChildExit> ChildProcess::wait_for_exit(std::chrono::milliseconds timeout) {
    wait_until([this] { return has_exited(); }, timeout, kReapPollInterval);
    return exit_;
}

void ChildProcess::send_signal(int signal_number) const {
    if (!exit_) {
        ::kill(pid_, signal_number);
    }
}

void ChildProcess::signal_group(int signal_number) const {
    // Until the child is reaped its pid, and so its group id, cannot be
    // reused, so this never hits an unrelated process group.
    if (::kill(-pid_, signal_number) != 0) {
        ::kill(pid_, signal_number);
    }
}

ChildExit ChildProcess::terminate() {
    if (has_exited()) {
        return *exit_;
    }
    signal_group(termination_signal_);
    const bool ended_politely = termination_signal_ != SIGKILL && termination_grace_.count() > 0 &&
                                wait_for_exit(termination_grace_);
    if (!ended_politely) {
        signal_group(SIGKILL);
        if (!wait_for_exit(kKilledChildReapTimeout)) {
            throw std::runtime_error("process " + std::to_string(pid_) + " survived SIGKILL");
        }
    }
    reap_orphaned_group_members();
    return *exit_;
}

void ChildProcess::reap_orphaned_group_members() const {
    // Only after the child itself has been reaped, or this would consume its
    // status. Members that were signalled with the group come back to us as
    // orphans (see adopt_orphaned_descendants); none left means ECHILD.
    wait_until(
        [this] {
            pid_t reaped = 0;
            while ((reaped = ::waitpid(-pid_, nullptr, WNOHANG)) > 0) {
            }
            return reaped < 0 && errno != EINTR;
        },
        kOrphanReapTimeout, kReapPollInterval);
}

}  // namespace e2e
