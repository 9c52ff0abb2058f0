#include "app/fatal_report.h"

#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <deque>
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

[[noreturn]] void report_fatal(const QString& message) {
    std::string text;
    {
        const std::lock_guard lock(platform_warnings_mutex);
        for (const std::string& warning : platform_warnings) {
            text += warning + "\n";
        }
    }
    text += message.toStdString();
    Console console(console_title);
    report_exception(Exception(text), console);
    std::fflush(nullptr);
    // Qt's fatal path may not return and cannot be unwound through (it is
    // noexcept), and the half-made QApplication must not be torn down.
    std::_Exit(static_cast<unsigned char>(fatal_exit_code));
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
