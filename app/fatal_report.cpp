#include "app/fatal_report.h"

#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <exception>
#include <mutex>
#include <string>

int report_exception(const Exception& exception, Console& console) {
    console.write_line(std::string(report_prefix) + exception.message_and_stack_trace());
    console.display_close_message();
    return fatal_exit_code;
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
    std::string text;
    {
        const std::lock_guard lock(platform_warnings_mutex);
        for (const std::string& warning : platform_warnings) {
            text += warning + "\n";
        }
    }
    text += message.toStdString();
    report_and_exit(Exception(text));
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
