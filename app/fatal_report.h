#pragma once

#include "platform/console.h"
#include "platform/exception.h"

#include <string_view>

inline constexpr std::string_view console_title = "Console";
inline constexpr std::string_view report_prefix = "Exception caught: ";
// What main returns after a fatal error; the shell sees it as 255.
inline constexpr int fatal_exit_code = -1;

// Shows the error, with the stack it was thrown from, and the close prompt
// in the console. Returns the exit code that main hands back.
int report_exception(const Exception& exception, Console& console);

// Qt ends the process with abort() on a fatal message, for instance when it
// cannot reach a display while the QApplication is being made. Once this is
// installed, such a message takes our report path and exit code instead, and
// Qt's platform warnings that led up to it become part of the report.
void install_fatal_message_report();

// An exception that no handler catches ends the process through
// std::terminate, with an abort. Once this is installed, it takes our report
// path and exit code instead, with the stack it was thrown from (the stack
// is not unwound first, so nothing of a half-working GUI is torn down).
void install_uncaught_exception_report();
