#include "app/fatal_report.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <new>
#include <stdexcept>
#include <string>
#include <thread>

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
