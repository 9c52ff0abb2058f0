#include "app/fatal_report.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string read_all(int fd) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    std::string text;
    char buffer[4096];
    ssize_t got = 0;
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0) {
        text.append(buffer, static_cast<std::size_t>(got));
    }
    return text;
}

TEST(FatalReport, ShowsMessageStackAndPromptAndEndsWithMinusOne) {
    int output[2];
    int input[2];
    ASSERT_EQ(::pipe(output), 0);
    ASSERT_EQ(::pipe(input), 0);

    int exit_code = 0;
    {
        Console console(console_title, output[1], input[0]);
        exit_code = report_exception(Exception("No themes found"), console);
    }
    const std::string text = read_all(output[0]);
    for (const int fd : {output[0], output[1], input[0], input[1]}) {
        ::close(fd);
    }

    EXPECT_EQ(exit_code, -1);
    EXPECT_EQ(static_cast<unsigned char>(exit_code), 255) << "the shell's view of it";
    EXPECT_EQ(text.rfind("Exception caught: No themes found\n    at ", 0), 0U) << text;
    const std::string prompt = "\n(press any key to close this console window)\n";
    ASSERT_GE(text.size(), prompt.size());
    EXPECT_EQ(text.substr(text.size() - prompt.size()), prompt) << text;
}

// Qt's fatal message when it cannot reach a display, and the warnings before
// it, as Qt 6.4's X11 platform gives them.
constexpr const char* no_plugin_advice =
    "This application failed to start because no Qt platform plugin could be initialized. "
    "Reinstalling the application may fix this problem.\n\n"
    "Available platform plugins are: minimal, offscreen, xcb.\n";

struct DisplayCase {
    const char* name;
    DisplayEnvironment environment;
    std::vector<std::string> warnings;
    std::string qt_message;
    std::string expected;
};

class NoDisplayMessage : public ::testing::TestWithParam<DisplayCase> {};

TEST_P(NoDisplayMessage, TheMessageSaysWhichDisplayWasTriedAndGivesNoAdviceThatDoesNotApply) {
    const DisplayCase& c = GetParam();
    EXPECT_EQ(fatal_message_text(c.qt_message, c.warnings, c.environment), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Environments, NoDisplayMessage,
    ::testing::Values(
        DisplayCase{"NoneSet",
                    {},
                    {"could not connect to display "},
                    std::string("could not connect to display \n") + no_plugin_advice,
                    "could not connect to display: none is set (neither DISPLAY nor "
                    "WAYLAND_DISPLAY)"},
        DisplayCase{"Unreachable",
                    {.display = ":9987"},
                    {"could not connect to display :9987"},
                    std::string("could not connect to display :9987\n") + no_plugin_advice,
                    "could not connect to display \":9987\" (DISPLAY)"},
        DisplayCase{
            "WaylandOnly",
            {.wayland_display = "wayland-9"},
            {"could not connect to display "},
            std::string("could not connect to display \n") + no_plugin_advice,
            "could not connect to display \"wayland-9\" (WAYLAND_DISPLAY; DISPLAY is not set)"},
        DisplayCase{"Both",
                    {.display = ":1", .wayland_display = "wayland-0"},
                    {"could not connect to display :1"},
                    std::string("could not connect to display :1\n") + no_plugin_advice,
                    "could not connect to display \":1\" (DISPLAY) nor \"wayland-0\" "
                    "(WAYLAND_DISPLAY)"},
        // A platform chosen by name: what Qt says of it, and the plugins
        // there are to choose from.
        DisplayCase{"ChosenPlatformMissing",
                    {.platform = "wayland"},
                    {"Could not find the Qt platform plugin \"wayland\" in \"\""},
                    std::string("Could not find the Qt platform plugin \"wayland\" in \"\"\n") +
                        no_plugin_advice,
                    "could not connect to display: none is set (neither DISPLAY nor "
                    "WAYLAND_DISPLAY) with Qt's platform \"wayland\" (QT_QPA_PLATFORM)\n"
                    "Could not find the Qt platform plugin \"wayland\" in \"\"\n"
                    "Available platform plugins are: minimal, offscreen, xcb."},
        // Without the warnings (a logging rule may silence them), Qt's own
        // reason still shows.
        DisplayCase{"WarningsSilenced",
                    {.display = ":0", .platform = "xcb"},
                    {},
                    std::string("xcb: no screens\n") + no_plugin_advice,
                    "could not connect to display \":0\" (DISPLAY) with Qt's platform \"xcb\" "
                    "(QT_QPA_PLATFORM)\nxcb: no screens\n"
                    "Available platform plugins are: minimal, offscreen, xcb."},
        // Any other fatal message is reported as Qt gives it.
        DisplayCase{"OtherFatalMessage",
                    {.display = ":0"},
                    {"a platform warning"},
                    "QWidget: Must construct a QApplication before a QWidget",
                    "a platform warning\nQWidget: Must construct a QApplication before a QWidget"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DisplayEnvironment, ReadsTheThreeVariables) {
    ::setenv("DISPLAY", ":42", 1);
    ::unsetenv("WAYLAND_DISPLAY");
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const DisplayEnvironment environment = DisplayEnvironment::current();
    EXPECT_EQ(environment.display, ":42");
    EXPECT_EQ(environment.wayland_display, "");
    EXPECT_EQ(environment.platform, "offscreen");
}

// Qt's widgets throw std::bad_alloc when memory runs out (as under a limit
// on the address space), and such an exception passes no handler of ours
// on its way out. It is a fatal error like any other: reported on standard
// output with the stack it was thrown from, and status 255, not an abort.
struct UncaughtCase {
    const char* name;
    void (*escape)();
    const char* report;  // a regular expression
};

class UncaughtException : public ::testing::TestWithParam<UncaughtCase> {};

TEST_P(UncaughtException, IsReportedLikeAnyFatalErrorAndEndsWith255) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            // The death test reads standard error; the report goes to standard output.
            ::dup2(STDERR_FILENO, STDOUT_FILENO);
            install_uncaught_exception_report();
            // Nothing catches what leaves a thread's function.
            std::thread(GetParam().escape).join();
        },
        ::testing::ExitedWithCode(255), GetParam().report);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UncaughtException,
    ::testing::Values(
        UncaughtCase{"OutOfMemory", [] { throw std::bad_alloc(); },
                     "Exception caught: std::bad_alloc\n    at .*\n[(]press any key to close"},
        UncaughtCase{"StandardException", [] { throw std::runtime_error("Broken pipe"); },
                     "Exception caught: Broken pipe\n    at "},
        UncaughtCase{"OurOwn", [] { throw Exception("No themes found"); },
                     "Exception caught: No themes found\n    at "},
        UncaughtCase{"AnythingElse", [] { throw 42; },
                     "Exception caught: an exception of an unknown type\n    at "}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
