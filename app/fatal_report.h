#pragma once

#include "platform/console.h"
#include "platform/exception.h"

#include <string>
#include <string_view>
#include <vector>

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

// Where the program was told to find its display.
struct DisplayEnvironment {
    std::string display{};          // DISPLAY; empty when not set
    std::string wayland_display{};  // WAYLAND_DISPLAY
    std::string platform{};         // QT_QPA_PLATFORM: Qt's platform plugin, if one is chosen

    static DisplayEnvironment current();
};

// The report's message for Qt's fatal `message`, after the platform
// `warnings` that led up to it. When no display could be reached, it says
// which one was tried, or that none is set, and leaves out Qt's general
// advice ("Reinstalling the application may fix this problem."), which does
// not apply; Qt's list of platform plugins stays only when one was chosen.
std::string fatal_message_text(std::string_view message, const std::vector<std::string>& warnings,
                               const DisplayEnvironment& environment);

// An exception that no handler catches ends the process through
// std::terminate, with an abort. Once this is installed, it takes our report
// path and exit code instead, with the stack it was thrown from (the stack
// is not unwound first, so nothing of a half-working GUI is torn down).
void install_uncaught_exception_report();
