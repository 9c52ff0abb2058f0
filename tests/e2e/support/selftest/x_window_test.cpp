/*
 * Exercises the X helpers against a shared Xvfb screen: finding windows by title, reading and
 * changing geometry, grabbing pixels, faking pointer and keyboard input, sending close requests,
 * and failing softly on a window that does not exist. Each test makes a fresh client window from a
 * standard setup that parameterised tests change field by field. Results are checked through the
 * helper's return value, through the screen's pixels, or through events the client window
 * receives.
 */
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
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

// Generous, for events that must arrive; absent_timeout only has to expire when nothing should
// come.
constexpr milliseconds event_timeout{5000};
constexpr milliseconds absent_timeout{200};
// Large enough to hold window_geometry, which covers x 100..339 and y 80..239, with room around it
// for the outside probes.
constexpr int screen_width = 800;
constexpr int screen_height = 600;

constexpr Rectangle window_geometry{100, 80, 240, 160};
// Relative to the window, so in root coordinates the patch covers x 250..309 and y 110..149.
constexpr Rectangle patch_in_window{150, 30, 60, 40};
constexpr std::uint32_t background = 0x3366cc;  // distinct channels catch swaps
constexpr std::uint32_t patch_colour = 0xe05010;
// Every client here uses this title; OtherTitlesDoNotMatch checks near misses of it.
constexpr const char* title = "Glutheide harness client";
// A window id no client has: ids are allocated from the client's base upwards.
constexpr e2e::Window nonexistent_window = 0x3ffffff;

// One server for all cases here; every test makes its own client window, as
// each end-to-end test starts its own program.
class XWindowTest : public testing::Test {
protected:
    // gtest calls this once per test suite, and each class derived from this fixture forms a suite
    // of its own, so each of those suites starts a fresh server into the shared static.
    static void SetUpTestSuite() {
        screen = std::make_unique<VirtualScreen>(screen_width, screen_height);
    }
    static void TearDownTestSuite() { screen.reset(); }

    // The fixture's own connection, used for every helper call, while the client window is made
    // from the display name.
    static ::Display* library() { return screen->connection(); }

    static std::unique_ptr<selftest::TestClientWindow> make_client(
        const selftest::ClientWindowSetup& setup = standard_setup()) {
        return std::make_unique<selftest::TestClientWindow>(screen->display_name(), setup);
    }

    // Each field serves a check: the colours for pixel probes, the title for lookups, the patch
    // for counting pixels.
    static selftest::ClientWindowSetup standard_setup() {
        return {.geometry = window_geometry,
                .background_rgb = background,
                .net_wm_name = title,
                .patch = patch_in_window,
                .patch_rgb = patch_colour};
    }

    // inline, so the static member needs no definition outside the class; null outside a suite's
    // run.
    static inline std::unique_ptr<VirtualScreen> screen;
};

// --- finding windows --------------------------------------------------------

struct TitleCase {
    const char* name;
    std::string net_wm_name;
    std::string wm_name;
};

void PrintTo(const TitleCase& c, std::ostream* out) {
    *out << c.name;
}

class WindowTitle : public XWindowTest, public testing::WithParamInterface<TitleCase> {};

// Each case sets one title property and leaves the other empty, so a match shows that this
// property alone is enough.
TEST_P(WindowTitle, FindsTheViewableWindowByEitherTitleProperty) {
    auto setup = standard_setup();
    setup.net_wm_name = GetParam().net_wm_name;
    setup.wm_name = GetParam().wm_name;
    const auto client = make_client(setup);
    EXPECT_EQ(wait_for_window(library(), title, event_timeout), client->window());
}

INSTANTIATE_TEST_SUITE_P(Cases, WindowTitle,
                         testing::Values(TitleCase{"NetWmName", title, ""},
                                         TitleCase{"WmName", "", title}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(XWindowTest, AnUnmappedWindowIsNotFound) {
    auto hidden_setup = standard_setup();
    hidden_setup.mapped = false;
    const auto hidden = make_client(hidden_setup);
    // The hidden window carries the same title, so finding nothing shows the lookup skips windows
    // that are not mapped.
    EXPECT_EQ(wait_for_window(library(), title, absent_timeout), std::nullopt);

    const auto shown = make_client();
    // The hidden client is still alive here, so the result must be the shown window and not just
    // any window with that title.
    EXPECT_EQ(wait_for_window(library(), title, event_timeout), shown->window());
}

TEST_F(XWindowTest, OtherTitlesDoNotMatch) {
    const auto client = make_client();
    // Waits for the window first, so the misses below cannot be because it had not appeared yet;
    // find_window then answers without waiting.
    ASSERT_TRUE(wait_for_window(library(), title, event_timeout));
    // A trailing space and a bare prefix both miss: the title must match in full.
    EXPECT_EQ(find_window(library(), std::string(title) + " "), std::nullopt);
    EXPECT_EQ(find_window(library(), "Glutheide"), std::nullopt);
}

// --- geometry -------------------------------------------------------------

TEST_F(XWindowTest, TheRectangleIsInRootCoordinates) {
    const auto client = make_client();
    // The requested geometry comes back unchanged, x and y included, because the rectangle is
    // given relative to the root.
    EXPECT_EQ(window_rectangle(library(), client->window()), window_geometry);
}

TEST_F(XWindowTest, AResizeAppliesWithoutAWindowManager) {
    const auto client = make_client();
    ASSERT_TRUE(resize_window(library(), client->window(), 300, 200));
    // Waits for the client's ConfigureNotify with the new size, so the rectangle read below is the
    // one after the resize.
    EXPECT_TRUE(client->wait_for_event(
        [](const XEvent& event) {
            return event.type == ConfigureNotify && event.xconfigure.width == 300 &&
                   event.xconfigure.height == 200;
        },
        event_timeout));
    // The position stays at 100,80; only the size changes.
    EXPECT_EQ(window_rectangle(library(), client->window()), (Rectangle{100, 80, 300, 200}));
}

// --- pixels -------------------------------------------------------------

struct PixelProbe {
    const char* name;
    int x;  // root coordinates
    int y;
    std::uint32_t expected;
};

void PrintTo(const PixelProbe& c, std::ostream* out) {
    *out << c.name;
}

class ScreenPixel : public XWindowTest, public testing::WithParamInterface<PixelProbe> {};

TEST_P(ScreenPixel, AWholeScreenGrabShowsTheWindowsColours) {
    const auto client = make_client();
    // The grab is taken right after the client is made, with no wait in between.
    const Screenshot shot = grab_screen(library());
    EXPECT_EQ(shot.pixel(GetParam().x, GetParam().y), GetParam().expected)
        << std::hex << "got 0x" << shot.pixel(GetParam().x, GetParam().y);
}

constexpr int left = window_geometry.x;
constexpr int top = window_geometry.y;
// Last pixel inside the window, hence the -1: 100 + 240 - 1 = 339 here, and 80 + 160 - 1 = 239 for
// bottom.
constexpr int right = window_geometry.x + window_geometry.width - 1;
constexpr int bottom = window_geometry.y + window_geometry.height - 1;
// Patch corners in root coordinates: 100 + 150 = 250 and 80 + 30 = 110, with the far corners at
// 309 and 149.
constexpr int patch_left = left + patch_in_window.x;
constexpr int patch_top = top + patch_in_window.y;
constexpr int patch_right = patch_left + patch_in_window.width - 1;
constexpr int patch_bottom = patch_top + patch_in_window.height - 1;

INSTANTIATE_TEST_SUITE_P(
    Probes, ScreenPixel,
    testing::Values(PixelProbe{"WindowTopLeft", left, top, background},
                    PixelProbe{"WindowBottomRight", right, bottom, background},
                    PixelProbe{"PatchTopLeft", patch_left, patch_top, patch_colour},
                    PixelProbe{"PatchBottomRight", patch_right, patch_bottom, patch_colour},
                    PixelProbe{"RightOfPatch", patch_right + 1, patch_top, background},
                    PixelProbe{"BelowPatch", patch_left, patch_bottom + 1, background}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(XWindowTest, PixelsOutsideTheWindowAreNotItsColour) {
    const auto client = make_client();
    const Screenshot shot = grab_screen(library());
    // One pixel beyond each edge of the window, for example (99, 80) and (340, 239), where the
    // window's background must not show.
    for (const auto& [x, y] : {std::pair{left - 1, top}, std::pair{left, top - 1},
                               std::pair{right + 1, bottom}, std::pair{right, bottom + 1}}) {
        EXPECT_NE(shot.pixel(x, y), background) << x << "," << y;
    }
}

TEST_F(XWindowTest, AnAreaGrabCoversExactlyTheWindow) {
    const auto client = make_client();
    const auto area = window_rectangle(library(), client->window());
    ASSERT_TRUE(area);
    // Grabs only the window's area, so coordinates in the shot are relative to the window.
    const Screenshot shot = grab_screen(library(), *area);
    ASSERT_EQ(shot.width(), window_geometry.width);
    ASSERT_EQ(shot.height(), window_geometry.height);
    // 60 × 40 = 2400 patch pixels out of 240 × 160 = 38400, leaving 36000 for the background; a
    // pixel of any other colour in the area breaks the second count.
    const auto patch_pixels =
        static_cast<std::size_t>(patch_in_window.width * patch_in_window.height);
    const auto all_pixels =
        static_cast<std::size_t>(window_geometry.width * window_geometry.height);
    EXPECT_EQ(shot.count_pixels(patch_colour), patch_pixels);
    EXPECT_EQ(shot.count_pixels(background), all_pixels - patch_pixels);
    // The shot starts at the window's corner, so the patch's own offset 150,30 is its top-left
    // pixel.
    EXPECT_EQ(shot.pixel(patch_in_window.x, patch_in_window.y), patch_colour);
}

TEST_F(XWindowTest, AnAreaOffTheScreenIsRejected) {
    // Starts 10 pixels before the right edge but is 20 wide, so 10 columns fall off the 800-pixel
    // screen.
    EXPECT_THROW(grab_screen(library(), Rectangle{screen_width - 10, 0, 20, 20}),
                 std::invalid_argument);
    // An empty area is rejected as well.
    EXPECT_THROW(grab_screen(library(), Rectangle{0, 0, 0, 0}), std::invalid_argument);
    // x = 800 is one past the last column, 799.
    EXPECT_THROW(grab_screen(library()).pixel(screen_width, 0), std::out_of_range);
}

// --- input --------------------------------------------------------------

class ButtonInput : public XWindowTest, public testing::WithParamInterface<unsigned int> {};

TEST_P(ButtonInput, AClickArrivesAsPressAndReleaseAtThePoint) {
    const unsigned int button = GetParam();
    constexpr int offset_x = 30;
    constexpr int offset_y = 40;
    const auto client = make_client();
    click(library(), left + offset_x, top + offset_y, button);

    // The same checks hold for both events of the click, press first; each wait accepts only the
    // given type.
    for (const int type : {ButtonPress, ButtonRelease}) {
        const auto event = client->wait_for_event(
            [&](const XEvent& candidate) { return candidate.type == type; }, event_timeout);
        ASSERT_TRUE(event) << "event type " << type;
        EXPECT_EQ(event->xbutton.button, button);
        EXPECT_EQ(event->xbutton.window, client->window());
        // xbutton.x and y are relative to the window, x_root and y_root to the root: 100 + 30 =
        // 130 and 80 + 40 = 120.
        EXPECT_EQ(event->xbutton.x, offset_x);
        EXPECT_EQ(event->xbutton.y, offset_y);
        EXPECT_EQ(event->xbutton.x_root, left + offset_x);
        EXPECT_EQ(event->xbutton.y_root, top + offset_y);
    }
}

// Wheel buttons are checked as well, since they arrive as ordinary press and release pairs.
INSTANTIATE_TEST_SUITE_P(Buttons, ButtonInput,
                         testing::Values(left_button, wheel_up_button, wheel_down_button));

class KeyInput : public XWindowTest, public testing::WithParamInterface<const char*> {};

TEST_P(KeyInput, ATappedKeyArrivesWithItsKeysym) {
    const KeySym key = keysym_from_name(GetParam());
    const auto client = make_client();
    // No window manager: keyboard focus follows the pointer.
    move_pointer(library(), left + 5, top + 5);
    tap_key(library(), key);

    for (const int type : {KeyPress, KeyRelease}) {
        auto event = client->wait_for_event(
            [&](const XEvent& candidate) { return candidate.type == type; }, event_timeout);
        ASSERT_TRUE(event) << "event type " << type;
        // Index 0 asks for the keycode's unshifted keysym, which matches because tap_key adds no
        // modifiers.
        EXPECT_EQ(XLookupKeysym(&event->xkey, 0), key);
    }
}

// Letters, named keys and a function key, all typed without shift.
INSTANTIATE_TEST_SUITE_P(Keys, KeyInput, testing::Values("a", "Escape", "space", "Return", "F1"),
                         [](const auto& info) { return std::string(info.param); });

TEST_F(XWindowTest, KeysymNamesAreXlibs) {
    EXPECT_EQ(keysym_from_name("Escape"), static_cast<KeySym>(XK_Escape));
    EXPECT_EQ(keysym_from_name("F5"), static_cast<KeySym>(XK_F5));
    // An unknown name throws instead of returning NoSymbol.
    EXPECT_THROW(keysym_from_name("NoSuchKeyName"), std::invalid_argument);
}

// Reads the server's key state: XQueryKeymap fills 32 bytes, one bit per keycode, so keycode k is
// bit k % 8 of byte k / 8; keycode 9, for instance, is bit 1 of byte 1.
bool is_held(::Display* display, KeySym key) {
    char keys[32] = {};
    XQueryKeymap(display, keys);
    const KeyCode code = XKeysymToKeycode(display, key);
    return (keys[code / 8] & (1 << (code % 8))) != 0;
}

// What a client sees of a key that the server repeats while it is held,
// when it reads the release before the paired press.
TEST_F(XWindowTest, ADeliveredKeyReleaseReachesTheWindowWhileTheKeyStaysDown) {
    const KeySym escape = keysym_from_name("Escape");
    const auto client = make_client();
    move_pointer(library(), left + 5, top + 5);
    // The server holds the key down from here until release_key below.
    press_key(library(), escape);
    ASSERT_TRUE(deliver_key_release(library(), client->window(), escape));

    auto release = client->wait_for_event(
        [](const XEvent& event) { return event.type == KeyRelease; }, event_timeout);
    ASSERT_TRUE(release);
    EXPECT_EQ(XLookupKeysym(&release->xkey, 0), escape);
    // send_event is set on events that came through SendEvent and not from the server's own input.
    EXPECT_TRUE(release->xkey.send_event);
    EXPECT_TRUE(is_held(library(), escape)) << "the server still holds the key down";
    // Releases the real key so that it is not left down for later tests on this shared server.
    release_key(library(), escape);
    EXPECT_FALSE(is_held(library(), escape));
}

// --- close requests -------------------------------------------------------

TEST_F(XWindowTest, ACloseRequestArrivesAsAWindowManagersDeleteMessage) {
    const auto client = make_client();
    // The standard setup takes delete requests, so request_close reports that it sent one.
    ASSERT_TRUE(request_close(library(), client->window()));
    const auto message = client->wait_for_event(
        [](const XEvent& event) { return event.type == ClientMessage; }, event_timeout);
    ASSERT_TRUE(message);
    EXPECT_EQ(message->xclient.window, client->window());
    EXPECT_EQ(message->xclient.message_type, client->atom("WM_PROTOCOLS"));
    // Format 32 means the data is read as longs, and l[0] holds the protocol atom.
    EXPECT_EQ(message->xclient.format, 32);
    EXPECT_EQ(static_cast<Atom>(message->xclient.data.l[0]), client->atom("WM_DELETE_WINDOW"));
}

TEST_F(XWindowTest, ACloseRequestIsNotSentToAWindowThatDoesNotTakeIt) {
    auto setup = standard_setup();
    setup.accepts_delete_request = false;
    const auto client = make_client(setup);
    // request_close returns false, and the short wait confirms that no message reached the client.
    EXPECT_FALSE(request_close(library(), client->window()));
    EXPECT_FALSE(client->wait_for_event(
        [](const XEvent& event) { return event.type == ClientMessage; }, absent_timeout));
}

// --- errors -----------------------------------------------------------------

// Xlib's default handler would end the test process at the first BadWindow;
// reaching the expectations at all shows the errors were only counted.
TEST_F(XWindowTest, AMissingWindowFailsSoftly) {
    // Each helper returns its failure value instead of throwing: nullopt for the rectangle, false
    // for the others.
    EXPECT_EQ(window_rectangle(library(), nonexistent_window), std::nullopt);
    EXPECT_FALSE(request_close(library(), nonexistent_window));
    EXPECT_FALSE(resize_window(library(), nonexistent_window, 10, 10));
    EXPECT_FALSE(deliver_key_release(library(), nonexistent_window, keysym_from_name("Escape")));
}

}  // namespace
}  // namespace e2e
