#include "app/fatal_report.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>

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

}  // namespace
