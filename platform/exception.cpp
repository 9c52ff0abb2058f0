#include "platform/exception.h"

#include <sstream>
#include <utility>

namespace {
// The constructor's own frame says nothing about where the error arose.
constexpr std::size_t frames_to_skip = 1;
}  // namespace

Exception::Exception(std::string message)
    : text(std::move(message)), stack(frames_to_skip, static_cast<std::size_t>(-1)) {}

const char* Exception::what() const noexcept {
    return text.c_str();
}

std::string Exception::message_and_stack_trace() const {
    std::ostringstream out;
    out << text;
    for (const auto& frame : stack) {
        out << "\n    at " << boost::stacktrace::to_string(frame);
    }
    return out.str();
}
