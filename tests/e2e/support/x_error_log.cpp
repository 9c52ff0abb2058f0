#include "support/x_error_log.h"

#include <X11/Xlib.h>

#include <array>
#include <cstdio>
#include <mutex>

namespace e2e {
namespace {

constexpr std::size_t kErrorTextCapacity = 256;

struct Record {
    std::mutex mutex;
    std::size_t errors = 0;
    std::size_t connection_losses = 0;
    std::string last_error;
};

Record& record() {
    static Record instance;
    return instance;
}

std::string hexadecimal(unsigned long value) {
    std::array<char, 2 * sizeof(unsigned long) + 3> text{};
    std::snprintf(text.data(), text.size(), "0x%lx", value);
    return text.data();
}

int record_protocol_error(Display* connection, XErrorEvent* event) {
    // XGetErrorText only consults the local error database; it sends no
    // request, which Xlib forbids inside an error handler.
    std::array<char, kErrorTextCapacity> text{};
    XGetErrorText(connection, event->error_code, text.data(), static_cast<int>(text.size()));
    auto& log = record();
    const std::lock_guard lock(log.mutex);
    ++log.errors;
    log.last_error = std::string(text.data()) + " (request " +
                     std::to_string(static_cast<int>(event->request_code)) + "." +
                     std::to_string(static_cast<int>(event->minor_code)) + ", resource " +
                     hexadecimal(event->resourceid) + ")";
    return 0;
}

int record_connection_loss(Display* /*connection*/) {
    auto& log = record();
    const std::lock_guard lock(log.mutex);
    ++log.connection_losses;
    log.last_error = "connection to the X server lost";
    return 0;
}

void keep_running_after_connection_loss(Display* /*connection*/, void* /*user_data*/) {
    // Returning (instead of exiting, as the default does) leaves the
    // connection marked dead; Xlib then fails further calls on it.
}

}  // namespace

void XErrorLog::install() {
    static std::once_flag installed;
    std::call_once(installed, [] {
        XSetErrorHandler(record_protocol_error);
        XSetIOErrorHandler(record_connection_loss);
    });
}

void XErrorLog::survive_connection_loss(Display* connection) {
    install();
    XSetIOErrorExitHandler(connection, keep_running_after_connection_loss, nullptr);
}

std::size_t XErrorLog::error_count() {
    auto& log = record();
    const std::lock_guard lock(log.mutex);
    return log.errors;
}

std::size_t XErrorLog::connection_loss_count() {
    auto& log = record();
    const std::lock_guard lock(log.mutex);
    return log.connection_losses;
}

std::string XErrorLog::last_error() {
    auto& log = record();
    const std::lock_guard lock(log.mutex);
    return log.last_error;
}

}  // namespace e2e
