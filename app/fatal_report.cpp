#include "app/fatal_report.h"

#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <exception>
#include <mutex>
#include <sstream>
#include <string>

int report_exception(const Exception& exception, Console& console) {
    console.write_line(std::string(report_prefix) + exception.message_and_stack_trace());
    console.display_close_message();
    return fatal_exit_code;
}

namespace {

// Qt's fatal message when it could start no platform plugin, for want of a
// display; the general advice stands in the same line.
constexpr std::string_view no_platform_plugin = "no Qt platform plugin could be initialized";
constexpr std::string_view available_plugins = "Available platform plugins are:";
// How Qt's X11 platform says what the headline says better: it leaves the
// display's name out when none is set.
constexpr std::string_view not_connected = "could not connect to display";

std::string environment_value(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

// Appends ` "value" (name)`.
void append_variable(std::string& text, const std::string& value, std::string_view name) {
    text.append(" \"").append(value).append("\" (").append(name).append(")");
}

// "could not connect to display ":1" (DISPLAY)", or that none is set.
std::string display_headline(const DisplayEnvironment& environment) {
    std::string headline = "could not connect to display";
    const bool x11 = !environment.display.empty();
    const bool wayland = !environment.wayland_display.empty();
    if (x11) {
        append_variable(headline, environment.display, "DISPLAY");
    }
    if (x11 && wayland) {
        headline.append(" nor");
    }
    if (wayland) {
        // Qt's X11 platform, its default, needs DISPLAY; say so when it is missing.
        append_variable(headline, environment.wayland_display,
                        x11 ? "WAYLAND_DISPLAY" : "WAYLAND_DISPLAY; DISPLAY is not set");
    }
    if (!x11 && !wayland) {
        headline.append(": none is set (neither DISPLAY nor WAYLAND_DISPLAY)");
    }
    if (!environment.platform.empty()) {
        headline.append(" with Qt's platform");
        append_variable(headline, environment.platform, "QT_QPA_PLATFORM");
    }
    return headline;
}

}  // namespace

DisplayEnvironment DisplayEnvironment::current() {
    return {environment_value("DISPLAY"), environment_value("WAYLAND_DISPLAY"),
            environment_value("QT_QPA_PLATFORM")};
}

std::string fatal_message_text(std::string_view message, const std::vector<std::string>& warnings,
                               const DisplayEnvironment& environment) {
    std::string text;
    if (message.find(no_platform_plugin) == std::string_view::npos) {
        for (const std::string& warning : warnings) {
            text += warning + "\n";
        }
        return text + std::string(message);
    }
    // Qt's warnings say what failed; its message repeats them and adds
    // advice for a broken installation.
    text = display_headline(environment);
    for (const std::string& warning : warnings) {
        if (!warning.starts_with(not_connected)) {
            text += "\n" + warning;
        }
    }
    std::istringstream lines{std::string(message)};
    for (std::string line; std::getline(lines, line);) {
        const bool repeated = std::find(warnings.begin(), warnings.end(), line) != warnings.end();
        const bool advice = line.find(no_platform_plugin) != std::string::npos;
        const bool plugin_list = line.starts_with(available_plugins);
        if (line.empty() || repeated || advice || line.starts_with(not_connected) ||
            (plugin_list && environment.platform.empty())) {
            continue;
        }
        text += "\n" + line;
    }
    return text;
}

namespace {

// Qt explains a failed platform start in warnings of these categories before
// its fatal message ("could not connect to display ...").
constexpr std::string_view platform_category = "qt.qpa";
constexpr std::size_t platform_warnings_kept = 8;

QtMessageHandler previous_handler = nullptr;
std::mutex platform_warnings_mutex;
std::deque<std::string> platform_warnings;

bool is_platform_message(const QMessageLogContext& context) {
    return context.category != nullptr &&
           std::string_view(context.category).starts_with(platform_category);
}

void pass_on(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (previous_handler != nullptr) {
        previous_handler(type, context, message);
    } else {
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
    }
}

// Reports and ends the process at once. The fatal paths below may not
// return and cannot be unwound through (Qt's is noexcept, std::terminate's
// has nothing left to unwind to), and a half-made or half-working GUI must
// not be torn down.
[[noreturn]] void report_and_exit(const Exception& exception) {
    Console console(console_title);
    report_exception(exception, console);
    std::fflush(nullptr);
    std::_Exit(static_cast<unsigned char>(fatal_exit_code));
}

[[noreturn]] void report_fatal(const QString& message) {
    std::vector<std::string> warnings;
    {
        const std::lock_guard lock(platform_warnings_mutex);
        warnings.assign(platform_warnings.begin(), platform_warnings.end());
    }
    report_and_exit(Exception(
        fatal_message_text(message.toStdString(), warnings, DisplayEnvironment::current())));
}

// std::terminate runs this where the exception was thrown, before any
// unwinding, so the stack of an Exception made here shows that place.
[[noreturn]] void report_uncaught_exception() {
    const std::exception_ptr current = std::current_exception();
    if (!current) {
        report_and_exit(Exception("std::terminate was called without an exception"));
    }
    try {
        std::rethrow_exception(current);
    } catch (const Exception& exception) {
        report_and_exit(exception);
    } catch (const std::exception& exception) {
        report_and_exit(Exception(exception.what()));
    } catch (...) {
        report_and_exit(Exception("an exception of an unknown type"));
    }
}

void handle_message(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtFatalMsg) {
        report_fatal(message);
    }
    if (type != QtDebugMsg && type != QtInfoMsg && is_platform_message(context)) {
        const std::lock_guard lock(platform_warnings_mutex);
        platform_warnings.push_back(message.toStdString());
        if (platform_warnings.size() > platform_warnings_kept) {
            platform_warnings.pop_front();
        }
    }
    pass_on(type, context, message);
}

}  // namespace

void install_fatal_message_report() {
    const QtMessageHandler previous = qInstallMessageHandler(handle_message);
    if (previous != handle_message) {
        previous_handler = previous;
    }
}

void install_uncaught_exception_report() {
    std::set_terminate(report_uncaught_exception);
}
