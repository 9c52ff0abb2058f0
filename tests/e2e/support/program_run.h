#pragma once

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "support/program_launch.h"
#include "support/unique_fd.h"

namespace e2e {

class ChildProcess;

// One run of a program under test: stdin is /dev/null, stdout and stderr go
// to anonymous files (never a pipe that could fill up and stall the
// program). A run that is still going when this object dies is killed with
// everything it started and reaped, so a failing test leaves no processes.
class ProgramRun {
public:
    // Throws std::runtime_error if the program cannot be started (not
    // found, not executable, working directory missing).
    explicit ProgramRun(const ProgramLaunch& launch);
    ~ProgramRun();

    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    pid_t pid() const;
    bool is_running();

    // Exit code 0..255, or 128 + signal number if a signal ended it (as a
    // shell reports it); nullopt if still running after the timeout.
    std::optional<int> wait_for_exit(std::chrono::milliseconds timeout);
    // The status if the program has already been seen to end; never waits.
    std::optional<int> exit_status();

    // What was written so far; complete once the program has exited.
    std::string standard_output() const;
    std::string standard_error() const;

    // User plus system CPU time and peak resident memory (VmHWM). Read from
    // /proc while running and from the kernel's final accounting after exit,
    // so both stay meaningful after the program ended.
    double cpu_seconds();
    long peak_resident_kib();

    // To the program only, e.g. SIGTERM to test its own shutdown.
    void send_signal(int signal_number);
    // Kills the program and everything it started; returns its status.
    int kill();

private:
    UniqueFd null_input_;
    UniqueFd output_;
    UniqueFd errors_;
    std::unique_ptr<ChildProcess> child_;
};

}  // namespace e2e
