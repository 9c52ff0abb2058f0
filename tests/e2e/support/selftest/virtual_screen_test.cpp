#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <vector>

#include "support/screen_grab.h"
#include "support/virtual_screen.h"
#include "support/x_error_log.h"
#include "support/x_windows.h"
#include "test_client_window.h"

namespace e2e {
namespace {

using std::chrono::milliseconds;

constexpr milliseconds kAbsentWindowTimeout{200};
constexpr milliseconds kWindowTimeout{5000};

struct ScreenSizeCase {
    const char* name;
    std::optional<Rectangle> requested;  // nullopt: default size
    int expected_width;
    int expected_height;
};

void PrintTo(const ScreenSizeCase& scenario, std::ostream* out) {
    *out << scenario.name;
}

class VirtualScreenSizeTest : public testing::TestWithParam<ScreenSizeCase> {};

TEST_P(VirtualScreenSizeTest, ServerHasTheRequestedSize) {
    const auto& scenario = GetParam();
    const auto screen =
        scenario.requested
            ? std::make_unique<VirtualScreen>(scenario.requested->width, scenario.requested->height)
            : std::make_unique<VirtualScreen>();
    EXPECT_TRUE(std::regex_match(screen->display_name(), std::regex(":[0-9]+")))
        << screen->display_name();
    EXPECT_EQ(screen->width(), scenario.expected_width);
    EXPECT_EQ(screen->height(), scenario.expected_height);

    const int number = DefaultScreen(screen->connection());
    EXPECT_EQ(DisplayWidth(screen->connection(), number), scenario.expected_width);
    EXPECT_EQ(DisplayHeight(screen->connection(), number), scenario.expected_height);

    const auto shot = grab_screen(screen->connection());
    EXPECT_EQ(shot.width(), scenario.expected_width);
    EXPECT_EQ(shot.height(), scenario.expected_height);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VirtualScreenSizeTest,
    testing::Values(ScreenSizeCase{"default_full_hd", std::nullopt, 1920, 1080},
                    ScreenSizeCase{"small", Rectangle{0, 0, 640, 480}, 640, 480},
                    ScreenSizeCase{"portrait", Rectangle{0, 0, 600, 800}, 600, 800}),
    [](const testing::TestParamInfo<ScreenSizeCase>& info) {
        return std::string(info.param.name);
    });

TEST(VirtualScreenTest, ServersRunningAtOnceAreIndependent) {
    constexpr int kServerCount = 3;
    constexpr int kMiddle = 1;
    std::vector<std::unique_ptr<VirtualScreen>> screens;
    std::set<std::string> names;
    for (int index = 0; index < kServerCount; ++index) {
        screens.push_back(std::make_unique<VirtualScreen>(320, 240));
        names.insert(screens.back()->display_name());
    }
    EXPECT_EQ(names.size(), static_cast<std::size_t>(kServerCount));

    const std::string title = "only on the middle screen";
    selftest::TestClientWindow client(screens[kMiddle]->display_name(),
                                      {.geometry = {10, 10, 50, 50}, .utf8_title = title});
    for (int index = 0; index < kServerCount; ++index) {
        const auto found =
            wait_for_window(screens[index]->connection(), title,
                            index == kMiddle ? kWindowTimeout : kAbsentWindowTimeout);
        EXPECT_EQ(found.has_value(), index == kMiddle) << "screen " << index;
    }
}

TEST(VirtualScreenTest, DestructionStopsAndReapsTheServer) {
    pid_t server = 0;
    {
        VirtualScreen screen(320, 240);
        server = screen.server_pid();
        ASSERT_TRUE(std::filesystem::exists("/proc/" + std::to_string(server)));
    }
    // Gone entirely: not running, and not left as a zombie either.
    EXPECT_FALSE(std::filesystem::exists("/proc/" + std::to_string(server)));
}

TEST(VirtualScreenTest, LosingTheServerDoesNotEndTheTestProcess) {
    VirtualScreen screen(320, 240);
    const auto losses_before = XErrorLog::connection_loss_count();
    ::kill(screen.server_pid(), SIGKILL);
    EXPECT_EQ(find_window(screen.connection(), "anything"), std::nullopt);
    EXPECT_GT(XErrorLog::connection_loss_count(), losses_before);
    // Getting here, and through the destructor, is the point of this test.
}

}  // namespace
}  // namespace e2e
