/*
 * Starts the Qt test client on a fresh 800x600 VirtualScreen for each test. It finds the client's
 * window by title, then waits until every pixel of the requested geometry shows the requested
 * colour. The tests then send a click, a key, a resize and a close request through the library.
 * They check the lines the client prints on stdout, and its exit status. The title contains
 * non-ASCII characters, so finding the window depends on matching them exactly.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/e2e_support.h"

namespace e2e {
namespace {

using std::chrono::milliseconds;

constexpr milliseconds kStartTimeout{15000};
constexpr milliseconds kReactionTimeout{5000};
constexpr const char* kTitle = "Harness Qt client – Prüfung";
// Must equal the "2a7f3c" argument passed to the client below.
constexpr std::uint32_t kColour = 0x2a7f3c;
constexpr Rectangle kGeometry{50, 60, 320, 200};
constexpr int kQtLeftButton = 0x1;  // Qt::LeftButton
constexpr int kQtKeyA = 0x41;       // Qt::Key_A

// The whole path the real end-to-end tests take, against a real Qt program:
// Qt's xcb backend must see XTEST input and WM_DELETE_WINDOW exactly as it
// would from a user and a window manager, with no window manager present.
class QtClientTest : public testing::Test {
protected:
    void SetUp() override {
        screen_ = std::make_unique<VirtualScreen>(800, 600);
        run_ = std::make_unique<ProgramRun>(ProgramLaunch{
            .program = E2E_QT_TEST_CLIENT,
            .arguments = {kTitle, "2a7f3c", std::to_string(kGeometry.x),
                          std::to_string(kGeometry.y), std::to_string(kGeometry.width),
                          std::to_string(kGeometry.height)},
            .environment_overrides = screen_->client_environment(),
            .environment_removals = {"QT_SCALE_FACTOR"}});
        window_ = wait_for_window(screen_->connection(), kTitle, kStartTimeout);
        ASSERT_TRUE(window_) << "client stderr:\n" << run_->standard_error();
        // Viewable comes before painted; wait for the content.
        ASSERT_TRUE(wait_until(
            [&] {
                // Painted means all 320 * 200 = 64000 pixels of the area have the client's colour.
                return grab_screen(screen_->connection(), kGeometry).count_pixels(kColour) ==
                       static_cast<std::size_t>(kGeometry.width * kGeometry.height);
            },
            kReactionTimeout));
    }

    // Matching with the trailing newline waits for a complete, flushed line, not a prefix of a
    // longer one.
    bool client_reported(const std::string& line) {
        return wait_until(
            [&] { return run_->standard_output().find(line + "\n") != std::string::npos; },
            kReactionTimeout);
    }

    std::unique_ptr<VirtualScreen> screen_;
    std::unique_ptr<ProgramRun> run_;
    std::optional<Window> window_;
};

TEST_F(QtClientTest, WindowIsWhereTheProgramPutIt) {
    EXPECT_EQ(window_rectangle(screen_->connection(), *window_), kGeometry);
}

TEST_F(QtClientTest, ClickReachesTheWidget) {
    // With no window manager there is no frame, so root (65, 85) is widget (15, 25), which the
    // client reports.
    click(screen_->connection(), kGeometry.x + 15, kGeometry.y + 25);
    EXPECT_TRUE(client_reported("press " + std::to_string(kQtLeftButton) + " 15 25"))
        << run_->standard_output();
}

TEST_F(QtClientTest, KeyReachesTheFocusedWidget) {
    // With no window manager setting focus, the key goes to the window under the pointer, so the
    // pointer is moved inside first.
    move_pointer(screen_->connection(), kGeometry.center_x(), kGeometry.center_y());
    tap_key(screen_->connection(), keysym_from_name("a"));
    EXPECT_TRUE(client_reported("key " + std::to_string(kQtKeyA))) << run_->standard_output();
}

TEST_F(QtClientTest, ResizeReachesTheWidget) {
    // The client reports every resize, so the new size must appear as a line.
    ASSERT_TRUE(resize_window(screen_->connection(), *window_, 300, 150));
    EXPECT_TRUE(client_reported("resized 300 150")) << run_->standard_output();
}

TEST_F(QtClientTest, CloseRequestEndsTheProgramNormally) {
    ASSERT_TRUE(request_close(screen_->connection(), *window_));
    EXPECT_EQ(run_->wait_for_exit(kReactionTimeout), 0) << run_->standard_error();
    // Both lines in this order show that the close request reached closeEvent and that the event
    // loop then ended normally.
    EXPECT_NE(run_->standard_output().find("close requested\nevent loop ended\n"),
              std::string::npos)
        << run_->standard_output();
}

}  // namespace
}  // namespace e2e
