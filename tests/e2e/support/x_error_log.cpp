#include "support/x_error_log.h"

#include <X11/Xlib.h>

#include <atomic>
#include <cstddef>
#include <mutex>

namespace e2e {
namespace {

std::atomic<std::size_t> error_count{0};

int count_error(Display* /*display*/, XErrorEvent* /*event*/) {
    ++error_count;
    return 0;
}

}  // namespace

void XErrorLog::install() {
    static std::once_flag installed;
    std::call_once(installed, [] { XSetErrorHandler(count_error); });
}

bool XErrorLog::accepts(Display* display, const std::function<void()>& requests) {
    install();
    // Tests drive X from one thread, so no other thread's errors count here.
    const std::size_t errors_before = error_count;
    requests();
    XSync(display, False);
    return error_count == errors_before;
}

}  // namespace e2e
