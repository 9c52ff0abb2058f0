#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <type_traits>

#include "support/e2e_support.h"
#include "test_client_window.h"

#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace e2e {
namespace {

// The public headers spell Xlib's types without including Xlib; they must
// stay the very same types, or passing connections around would not compile.
static_assert(std::is_same_v<e2e::Display, ::Display>);
static_assert(std::is_same_v<e2e::Window, ::Window>);
static_assert(std::is_same_v<e2e::KeySym, ::KeySym>);

using std::chrono::milliseconds;

constexpr milliseconds kEventTimeout{5000};
constexpr milliseconds kAbsentTimeout{200};
constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;

constexpr Rectangle kWindowGeometry{100, 80, 240, 160};
constexpr Rectangle kPatchInWindow{150, 30, 60, 40};
constexpr std::uint32_t kBackground = 0x3366cc;  // distinct channels catch swaps
constexpr std::uint32_t kPatchColour = 0xe05010;
constexpr const char* kTitle = "Glutheide harness client";
// A window id no client has: ids are allocated from the client's base upwards.
constexpr e2e::Window kNonexistentWindow = 0x3ffffff;

// One server for all cases here; every test makes its own client window, as
// each end-to-end test would start its own program.
class XWindowTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        screen_ = std::make_unique<VirtualScreen>(kScreenWidth, kScreenHeight);
    }
    static void TearDownTestSuite() { screen_.reset(); }

    static ::Display* harness() { return screen_->connection(); }

    static std::unique_ptr<selftest::TestClientWindow> make_client(
        selftest::ClientWindowSetup setup = standard_setup()) {
        return std::make_unique<selftest::TestClientWindow>(screen_->display_name(), setup);
    }

    static selftest::ClientWindowSetup standard_setup() {
        return {.geometry = kWindowGeometry,
                .background_rgb = kBackground,
                .utf8_title = kTitle,
                .patch = kPatchInWindow,
                .patch_rgb = kPatchColour};
    }

    static inline std::unique_ptr<VirtualScreen> screen_;
};

// --- finding windows --------------------------------------------------------

struct TitleCase {
    const char* name;
    std::string utf8_title;
    std::string latin1_title;
    std::string searched_title;
    std::string expected_window_title;
};

void PrintTo(const TitleCase& scenario, std::ostream* out) {
    *out << scenario.name;
}

class WindowTitleTest : public XWindowTest, public testing::WithParamInterface<TitleCase> {};

TEST_P(WindowTitleTest, FindsViewableWindowByEitherTitleProperty) {
    const auto& scenario = GetParam();
    auto setup = standard_setup();
    setup.utf8_title = scenario.utf8_title;
    setup.latin1_title = scenario.latin1_title;
    const auto client = make_client(setup);

    const auto found = wait_for_window(harness(), scenario.searched_title, kEventTimeout);
    ASSERT_TRUE(found.has_value()) << testing::PrintToString(viewable_window_titles(harness()));
    EXPECT_EQ(*found, client->window());
    EXPECT_EQ(window_title(harness(), *found), scenario.expected_window_title);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WindowTitleTest,
    testing::Values(TitleCase{"utf8_net_wm_name", "Glutheide – Prüfstand ✓", "",
                              "Glutheide – Prüfstand ✓", "Glutheide – Prüfstand ✓"},
                    TitleCase{"latin1_wm_name", "",
                              "Pr\xfc"
                              "fstand",
                              "Prüfstand", "Prüfstand"},
                    TitleCase{"wm_name_when_both_set", "Unicode name", "Plain name", "Plain name",
                              "Unicode name"}),
    [](const testing::TestParamInfo<TitleCase>& info) { return std::string(info.param.name); });

TEST_F(XWindowTest, UnmappedWindowIsNotFound) {
    auto hidden_setup = standard_setup();
    hidden_setup.mapped = false;
    const auto hidden = make_client(hidden_setup);
    EXPECT_EQ(wait_for_window(harness(), kTitle, kAbsentTimeout), std::nullopt);

    const auto shown = make_client();
    EXPECT_EQ(wait_for_window(harness(), kTitle, kEventTimeout), shown->window());
}

TEST_F(XWindowTest, OtherTitlesDoNotMatch) {
    const auto client = make_client();
    EXPECT_EQ(find_window(harness(), std::string(kTitle) + " "), std::nullopt);
    EXPECT_EQ(find_window(harness(), "Glutheide"), std::nullopt);
    const auto titles = viewable_window_titles(harness());
    EXPECT_NE(std::find(titles.begin(), titles.end(), kTitle), titles.end());
}

TEST_F(XWindowTest, DestroyedWindowDisappears) {
    const auto client = make_client();
    ASSERT_TRUE(wait_for_window(harness(), kTitle, kEventTimeout));
    client->destroy();
    EXPECT_TRUE(wait_until([] { return !find_window(harness(), kTitle); }, kEventTimeout));
}

// --- geometry -------------------------------------------------------------

TEST_F(XWindowTest, RectangleIsInRootCoordinates) {
    const auto client = make_client();
    EXPECT_EQ(window_rectangle(harness(), client->window()), kWindowGeometry);
}

TEST_F(XWindowTest, ResizeAndMoveApplyWithoutWindowManager) {
    const auto client = make_client();
    const auto configured_to = [&](int width, int height) {
        return client->wait_for_event(
            [&](const XEvent& event) {
                return event.type == ConfigureNotify && event.xconfigure.width == width &&
                       event.xconfigure.height == height;
            },
            kEventTimeout);
    };

    ASSERT_TRUE(resize_window(harness(), client->window(), 300, 200));
    EXPECT_TRUE(configured_to(300, 200));
    EXPECT_EQ(window_rectangle(harness(), client->window()), (Rectangle{100, 80, 300, 200}));

    constexpr Rectangle kMoved{10, 20, 120, 90};
    ASSERT_TRUE(move_resize_window(harness(), client->window(), kMoved));
    EXPECT_TRUE(configured_to(kMoved.width, kMoved.height));
    EXPECT_EQ(window_rectangle(harness(), client->window()), kMoved);
}

// --- pixels -------------------------------------------------------------

struct PixelProbe {
    const char* name;
    int x;  // root coordinates
    int y;
    std::uint32_t expected;
};

void PrintTo(const PixelProbe& scenario, std::ostream* out) {
    *out << scenario.name;
}

class ScreenPixelTest : public XWindowTest, public testing::WithParamInterface<PixelProbe> {};

TEST_P(ScreenPixelTest, FullScreenGrabShowsWindowColours) {
    const auto client = make_client();
    const auto shot = grab_screen(harness());
    EXPECT_EQ(shot.pixel(GetParam().x, GetParam().y), GetParam().expected)
        << std::hex << "got 0x" << shot.pixel(GetParam().x, GetParam().y);
}

constexpr int kLeft = kWindowGeometry.x;
constexpr int kTop = kWindowGeometry.y;
constexpr int kRight = kWindowGeometry.x + kWindowGeometry.width - 1;
constexpr int kBottom = kWindowGeometry.y + kWindowGeometry.height - 1;
constexpr int kPatchLeft = kLeft + kPatchInWindow.x;
constexpr int kPatchTop = kTop + kPatchInWindow.y;
constexpr int kPatchRight = kPatchLeft + kPatchInWindow.width - 1;
constexpr int kPatchBottom = kPatchTop + kPatchInWindow.height - 1;

INSTANTIATE_TEST_SUITE_P(
    Probes, ScreenPixelTest,
    testing::Values(PixelProbe{"window_top_left", kLeft, kTop, kBackground},
                    PixelProbe{"window_bottom_right", kRight, kBottom, kBackground},
                    PixelProbe{"patch_top_left", kPatchLeft, kPatchTop, kPatchColour},
                    PixelProbe{"patch_bottom_right", kPatchRight, kPatchBottom, kPatchColour},
                    PixelProbe{"right_of_patch", kPatchRight + 1, kPatchTop, kBackground},
                    PixelProbe{"below_patch", kPatchLeft, kPatchBottom + 1, kBackground}),
    [](const testing::TestParamInfo<PixelProbe>& info) { return std::string(info.param.name); });

TEST_F(XWindowTest, PixelsOutsideTheWindowAreNotItsColour) {
    const auto client = make_client();
    const auto shot = grab_screen(harness());
    for (const auto& [x, y] : {std::pair{kLeft - 1, kTop}, std::pair{kLeft, kTop - 1},
                               std::pair{kRight + 1, kBottom}, std::pair{kRight, kBottom + 1}}) {
        EXPECT_NE(shot.pixel(x, y), kBackground) << x << "," << y;
    }
}

TEST_F(XWindowTest, AreaGrabCoversExactlyTheWindow) {
    const auto client = make_client();
    const auto area = window_rectangle(harness(), client->window());
    ASSERT_TRUE(area);
    const auto shot = grab_screen(harness(), *area);
    ASSERT_EQ(shot.width(), kWindowGeometry.width);
    ASSERT_EQ(shot.height(), kWindowGeometry.height);
    const auto patch_pixels =
        static_cast<std::size_t>(kPatchInWindow.width * kPatchInWindow.height);
    const auto all_pixels =
        static_cast<std::size_t>(kWindowGeometry.width * kWindowGeometry.height);
    EXPECT_EQ(shot.count_pixels(kPatchColour), patch_pixels);
    EXPECT_EQ(shot.count_pixels(kBackground), all_pixels - patch_pixels);
    EXPECT_EQ(shot.pixel(kPatchInWindow.x, kPatchInWindow.y), kPatchColour);
}

TEST_F(XWindowTest, AreaOffTheScreenIsRejected) {
    EXPECT_THROW(grab_screen(harness(), Rectangle{kScreenWidth - 10, 0, 20, 20}),
                 std::invalid_argument);
    EXPECT_THROW(grab_screen(harness(), Rectangle{0, 0, 0, 0}), std::invalid_argument);
    EXPECT_THROW(grab_screen(harness()).pixel(kScreenWidth, 0), std::out_of_range);
}

// --- input --------------------------------------------------------------

class ButtonInputTest : public XWindowTest, public testing::WithParamInterface<unsigned int> {};

TEST_P(ButtonInputTest, ClickArrivesAsPressAndReleaseAtThePoint) {
    const unsigned int button = GetParam();
    constexpr int kOffsetX = 30;
    constexpr int kOffsetY = 40;
    const auto client = make_client();
    click(harness(), kLeft + kOffsetX, kTop + kOffsetY, button);

    for (const int type : {ButtonPress, ButtonRelease}) {
        const auto event = client->wait_for_event(
            [&](const XEvent& candidate) { return candidate.type == type; }, kEventTimeout);
        ASSERT_TRUE(event) << "event type " << type;
        EXPECT_EQ(event->xbutton.button, button);
        EXPECT_EQ(event->xbutton.window, client->window());
        EXPECT_EQ(event->xbutton.x, kOffsetX);
        EXPECT_EQ(event->xbutton.y, kOffsetY);
        EXPECT_EQ(event->xbutton.x_root, kLeft + kOffsetX);
        EXPECT_EQ(event->xbutton.y_root, kTop + kOffsetY);
    }
}

INSTANTIATE_TEST_SUITE_P(Buttons, ButtonInputTest,
                         testing::Values(kLeftButton, kMiddleButton, kRightButton));

class KeyInputTest : public XWindowTest, public testing::WithParamInterface<const char*> {};

TEST_P(KeyInputTest, TappedKeyArrivesWithItsKeysym) {
    const KeySym key = keysym_from_name(GetParam());
    const auto client = make_client();
    // No window manager: keyboard focus follows the pointer.
    move_pointer(harness(), kLeft + 5, kTop + 5);
    tap_key(harness(), key);

    for (const int type : {KeyPress, KeyRelease}) {
        auto event = client->wait_for_event(
            [&](const XEvent& candidate) { return candidate.type == type; }, kEventTimeout);
        ASSERT_TRUE(event) << "event type " << type;
        EXPECT_EQ(XLookupKeysym(&event->xkey, 0), key);
    }
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyInputTest,
                         testing::Values("a", "Escape", "space", "Return", "F1"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

TEST_F(XWindowTest, KeysymNamesMatchXlib) {
    EXPECT_EQ(keysym_from_name("Escape"), static_cast<KeySym>(XK_Escape));
    EXPECT_EQ(keysym_from_name("F5"), static_cast<KeySym>(XK_F5));
    EXPECT_THROW(keysym_from_name("NoSuchKeyName"), std::invalid_argument);
}

TEST_F(XWindowTest, PointerMovesToTheGivenPoint) {
    move_pointer(harness(), 123, 45);
    ::Window root = 0;
    ::Window child = 0;
    int root_x = 0;
    int root_y = 0;
    int window_x = 0;
    int window_y = 0;
    unsigned int mask = 0;
    ASSERT_TRUE(XQueryPointer(harness(), DefaultRootWindow(harness()), &root, &child, &root_x,
                              &root_y, &window_x, &window_y, &mask));
    EXPECT_EQ(root_x, 123);
    EXPECT_EQ(root_y, 45);
}

// --- close requests -------------------------------------------------------

TEST_F(XWindowTest, CloseRequestArrivesAsWindowManagerDeleteMessage) {
    const auto client = make_client();
    ASSERT_TRUE(request_close(harness(), client->window()));
    const auto message = client->wait_for_event(
        [](const XEvent& event) { return event.type == ClientMessage; }, kEventTimeout);
    ASSERT_TRUE(message);
    EXPECT_EQ(message->xclient.window, client->window());
    EXPECT_EQ(message->xclient.message_type, client->atom("WM_PROTOCOLS"));
    EXPECT_EQ(message->xclient.format, 32);
    EXPECT_EQ(static_cast<Atom>(message->xclient.data.l[0]), client->atom("WM_DELETE_WINDOW"));
}

TEST_F(XWindowTest, CloseRequestIsNotSentToWindowsThatDoNotAcceptIt) {
    auto setup = standard_setup();
    setup.accepts_delete_request = false;
    const auto client = make_client(setup);
    EXPECT_FALSE(request_close(harness(), client->window()));
    EXPECT_FALSE(client->wait_for_event(
        [](const XEvent& event) { return event.type == ClientMessage; }, kAbsentTimeout));
}

// --- errors -----------------------------------------------------------------

// Xlib's default handler would exit the test process on the first BadWindow;
// reaching the expectations at all shows the errors were recorded instead.
TEST_F(XWindowTest, MissingWindowFailsSoftly) {
    const auto errors_before = XErrorLog::error_count();
    EXPECT_EQ(window_rectangle(harness(), kNonexistentWindow), std::nullopt);
    EXPECT_FALSE(is_window_viewable(harness(), kNonexistentWindow));
    EXPECT_EQ(window_title(harness(), kNonexistentWindow), std::nullopt);
    EXPECT_FALSE(request_close(harness(), kNonexistentWindow));
    EXPECT_FALSE(resize_window(harness(), kNonexistentWindow, 10, 10));
    EXPECT_GT(XErrorLog::error_count(), errors_before);
    EXPECT_NE(XErrorLog::last_error().find("BadWindow"), std::string::npos)
        << XErrorLog::last_error();
}

}  // namespace
}  // namespace e2e
