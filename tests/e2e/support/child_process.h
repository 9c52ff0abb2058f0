#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>

#include "support/child_spawn.h"

namespace e2e {

// What is known about a child once it has been reaped. The resource figures
// come from wait4, so they stay available after /proc/<pid> is gone.
struct ChildExit {
    int status = 0;  // exit code 0..255, or 128 + signal number
    double cpu_seconds = 0.0;
    long peak_resident_kib = 0;
};

// Owns one child process from fork to reap. The child runs in its own
// process group (so stopping it also stops what it started) and is killed by
// the kernel if the test process dies first, so even a crashed or timed-out
// test leaves nothing behind. Children must be started from the thread that
// owns them, because the kernel ties that death signal to the parent thread.
class ChildProcess {
public:
    // Throws std::runtime_error if the program cannot be executed, with the
    // reason (missing file, bad working directory...).
    explicit ChildProcess(const ChildSpawn& spawn);
    ~ChildProcess();

    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }

    // Reaps the child if it has ended; never blocks.
    bool has_exited();
    std::optional<ChildExit> wait_for_exit(std::chrono::milliseconds timeout);
    const std::optional<ChildExit>& exit_record() const { return exit_; }

    // Signals only the child itself, e.g. to test its own signal handling.
    void send_signal(int signal_number) const;

    // Sends the termination signal to the whole group, allows the grace
    // period, then kills the group and reaps the child.
    ChildExit terminate();

private:
    void signal_group(int signal_number) const;
    void reap_orphaned_group_members() const;

    pid_t pid_ = -1;
    int termination_signal_;
    std::chrono::milliseconds termination_grace_;
    std::optional<ChildExit> exit_;
};

}  // namespace e2e
