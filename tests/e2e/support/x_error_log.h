#pragma once

#include <cstddef>
#include <string>

#include "support/x_types.h"

namespace e2e {

// Xlib's default handlers print and exit the whole process, which would turn
// an ordinary race (a window vanishing while the tree is walked, the program
// under test closing) into a crashed test binary without a report. These
// handlers record instead, and the helpers report failure through their
// return values.
class XErrorLog {
public:
    // Installs the process-wide protocol error handler; idempotent.
    static void install();

    // Lets the given connection survive the loss of its server (e.g. Xvfb
    // killed): later calls on it fail instead of exiting the test.
    static void survive_connection_loss(Display* connection);

    static std::size_t error_count();
    static std::size_t connection_loss_count();
    static std::string last_error();  // empty if none was recorded
};

}  // namespace e2e
