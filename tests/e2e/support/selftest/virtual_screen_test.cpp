/*
 * Checks VirtualScreen itself. Each server must come up at the requested size, and that size is
 * read both from the server's screen data and from a whole-screen grab. Several servers started
 * together must get distinct display names and keep their windows apart. A server's socket file
 * must go away with the object. Each test builds its own servers, so nothing is shared between
 * tests.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>
#include <optional>
#include <ostream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "support/screen_grab.h"
#include "support/virtual_screen.h"
#include "support/x_windows.h"
#include "test_client_window.h"

namespace e2e {
namespace {

using std::chrono::milliseconds;

// Short because the window is expected to be absent: the wait only has to run out, and its length
// is paid on every screen that lacks the window.
constexpr milliseconds absent_window_timeout{200};
constexpr milliseconds window_timeout{5000};

struct ScreenSizeCase {
    const char* name;
    int width;
    int height;
};

// Lets gtest print a case by its name instead of dumping the struct's bytes.
void PrintTo(const ScreenSizeCase& c, std::ostream* out) {
    *out << c.name;
}

class VirtualScreenSize : public testing::TestWithParam<ScreenSizeCase> {};

TEST_P(VirtualScreenSize, TheServerHasTheRequestedSize) {
    const ScreenSizeCase& c = GetParam();
    const VirtualScreen screen(c.width, c.height);
    // A display name is a colon followed by digits only; on failure the name is streamed to show
    // what came back.
    EXPECT_TRUE(std::regex_match(screen.display_name(), std::regex(":[0-9]+")))
        << screen.display_name();
    const int number = DefaultScreen(screen.connection());
    EXPECT_EQ(DisplayWidth(screen.connection(), number), c.width);
    EXPECT_EQ(DisplayHeight(screen.connection(), number), c.height);

    // A grab measures the framebuffer apart from the size the server reports, so both must agree
    // with the request.
    const Screenshot shot = grab_screen(screen.connection());
    EXPECT_EQ(shot.width(), c.width);
    EXPECT_EQ(shot.height(), c.height);
}

INSTANTIATE_TEST_SUITE_P(Cases, VirtualScreenSize,
                         testing::Values(ScreenSizeCase{"FullHd", 1920, 1080},
                                         ScreenSizeCase{"Portrait", 600, 800}),
                         [](const auto& info) { return std::string(info.param.name); });

// -displayfd lets each server claim a free number by itself.
TEST(VirtualScreen, ServersRunningAtOnceAreIndependent) {
    constexpr int server_count = 3;
    // Index of the screen that gets the window; the other two must not see it.
    constexpr int middle = 1;
    std::vector<std::unique_ptr<VirtualScreen>> screens;
    std::set<std::string> names;
    for (int index = 0; index < server_count; ++index) {
        screens.push_back(std::make_unique<VirtualScreen>(320, 240));
        names.insert(screens.back()->display_name());
    }
    // A set drops duplicates, so any display number shared by two servers would bring the count
    // below three.
    EXPECT_EQ(names.size(), static_cast<std::size_t>(server_count));

    const std::string title = "only on the middle screen";
    selftest::TestClientWindow client(screens[middle]->display_name(),
                                      {.geometry = {10, 10, 50, 50}, .net_wm_name = title});
    for (int index = 0; index < server_count; ++index) {
        const auto found =
            wait_for_window(screens[index]->connection(), title,
                            index == middle ? window_timeout : absent_window_timeout);
        EXPECT_EQ(found.has_value(), index == middle) << "screen " << index;
    }
}

// Returns the inode number of the file at path, or nullopt when stat fails, for instance when the
// file does not exist.
std::optional<ino_t> inode_of(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        return std::nullopt;
    }
    return status.st_ino;
}

// The server ends politely: it removes its socket file, so that stale files
// do not pile up in /tmp/.X11-unix run after run. (Another test's server may
// have taken the number since: then the file is a new one.)
TEST(VirtualScreen, AServerThatGoesRemovesItsSocket) {
    std::string socket;
    std::optional<ino_t> while_up;
    {
        const VirtualScreen screen(320, 240);
        // display_name() is ":N", so substr(1) leaves N; for example ":7" gives /tmp/.X11-unix/X7.
        socket = "/tmp/.X11-unix/X" + screen.display_name().substr(1);
        while_up = inode_of(socket);
        ASSERT_TRUE(while_up.has_value()) << socket;
    }
    // Passes both when the file is gone (nullopt) and when another server has since made a new
    // socket under that name (a different inode).
    EXPECT_NE(inode_of(socket), while_up) << socket;
}

}  // namespace
}  // namespace e2e
