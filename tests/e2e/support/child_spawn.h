#pragma once

#include <signal.h>

#include <chrono>
#include <string>
#include <vector>

namespace e2e {

// Everything needed to start one child process. The descriptors belong to
// the caller; the child gets copies as 0, 1, 2 and (if set) 3.
struct ChildSpawn {
    std::string executable{};                // path as given to execve
    std::vector<std::string> arguments{};    // without argv[0]
    std::vector<std::string> environment{};  // complete, as NAME=value
    std::string working_directory{};         // empty: keep the test's

    int standard_input = -1;
    int standard_output = -1;
    int standard_error = -1;
    int extra_descriptor = -1;  // becomes descriptor 3, e.g. for Xvfb -displayfd 3

    // How the child is stopped when its owner goes away: a server gets a
    // chance to remove its socket file, a program under test is simply killed.
    int termination_signal = SIGKILL;
    std::chrono::milliseconds termination_grace{0};
};

}  // namespace e2e
