#pragma once

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "support/program_launch.h"

namespace e2e {

// One run of a program under test. Its standard input is empty; its output
// and errors go to files, never to a pipe that could fill up and stall it.
// It runs in a process group of its own, without the test's open
// descriptors or ignored signals, and the kernel kills it if the test
// process dies first. A run that is still going when this object goes is
// killed with everything it started, so a failing test leaves nothing
// behind.
class ProgramRun {
public:
    // A server starts the same way but for two things: its descriptor 3 is
    // a second copy of its standard output (Xvfb -displayfd 3 writes its
    // display number there), and when this object goes first, the server
    // gets SIGTERM and `shutdown_grace` to clean up (Xvfb removes its socket
    // file) before it is killed.
    struct Server {
        std::chrono::milliseconds shutdown_grace{0};
    };

    // Throws std::runtime_error with the reason if the program cannot be
    // started (not found, not executable, working directory missing).
    explicit ProgramRun(const ProgramLaunch& launch, std::optional<Server> server = std::nullopt);
    ~ProgramRun();

    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    // Also once the program has ended.
    pid_t pid() const { return process_id; }
    bool is_running();

    // Exit code 0..255, or 128 + signal number if a signal ended it (as a
    // shell reports it); nullopt if still running after the timeout.
    std::optional<int> wait_for_exit(std::chrono::milliseconds timeout);

    // What was written so far; complete once the program has ended.
    std::string standard_output() const;
    std::string standard_error() const;

    // User plus system CPU time, and the peak resident memory (VmHWM), of
    // the program alone (not of what it started). Read from /proc while it
    // runs; throw std::runtime_error once it has ended.
    double cpu_seconds();
    long peak_resident_kib();

private:
    struct Child;

    std::unique_ptr<Child> child;
    pid_t process_id = 0;
};

}  // namespace e2e
