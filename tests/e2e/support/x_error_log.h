#pragma once

#include <functional>

#include "support/x_types.h"

namespace e2e {

// Xlib's default handler prints and exits the whole process on the first
// protocol error, which would turn an ordinary race (a window vanishing while
// the tree is walked, the program under test closing) into a crashed test
// program without a report. This one counts the errors instead, and the
// helpers report failure through their results.
class XErrorLog {
public:
    // Installs the handler for the whole process, once.
    static void install();

    // Makes the requests and waits until the server has answered them all:
    // true if it took every one. Requests without a reply report errors
    // only asynchronously, so this is how a helper learns of a failure.
    static bool accepts(Display* display, const std::function<void()>& requests);
};

}  // namespace e2e
