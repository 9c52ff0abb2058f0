#pragma once

#include <boost/stacktrace.hpp>

#include <exception>
#include <string>

// The program's own error type. It keeps the stack as it was where the error
// was thrown, so the fatal-error report can show how the program got there.
class Exception : public std::exception {
public:
    explicit Exception(std::string message);

    const char* what() const noexcept override;
    const std::string& message() const noexcept { return text; }

    // The message, then one line per stack frame ("    at <frame>").
    std::string message_and_stack_trace() const;

private:
    std::string text;
    boost::stacktrace::stacktrace stack;
};
