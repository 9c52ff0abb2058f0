#include "program_fixture.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace glutheide_e2e {
namespace {

constexpr int smallest_window = 200;

// Where the panel's widgets stand, in window pixels.
constexpr e2e::Rectangle fire_slider_area{675, 20, 400, 17};
constexpr e2e::Rectangle growth_slider_area{675, 44, 400, 17};
constexpr e2e::Rectangle fire_label_area{1079, 18, 200, 17};
constexpr e2e::Rectangle neighbourhood_box_area{675, 92, 200, 21};
constexpr e2e::Rectangle field_area{field_origin, field_origin, field_size, field_size};
// The panel and a margin around it.
constexpr e2e::Rectangle panel_area{670, 10, 640, 120};

// Keys a user moves through the panel with. Escape is not among them: it
// would end the program.
constexpr std::array<const char*, 9> navigation_keys = {"Left", "Right", "Up",  "Down", "Prior",
                                                        "Next", "Home",  "End", "Tab"};

// Real input of every kind a user can give, drawn from a fixed seed: every
// button (the wheel's two directions are buttons 4 and 5) anywhere on the
// screen, drags from the panel into the field and beyond the window, the
// panel's keys, and resizes of the window down to its smallest and back.
class RandomUser {
public:
    static constexpr unsigned seed = 20240611;

    RandomUser(e2e::Display* display, e2e::Window window) : display(display), window(window) {}

    // One action of a random kind; returns how many X events it made.
    int act() {
        switch (pick(0, 99) / 10) {
            case 0:
            case 1:
            case 2:
                return press_anywhere();
            case 3:
                return press_on_an_edge();
            case 4:
            case 5:
                return press_in(pick(0, 1) == 0 ? field_area : panel_area);
            case 6:
                return drag_from_the_panel();
            case 7:
            case 8:
                return tap_a_key();
            default:
                return pick(0, 2) == 0 ? resize() : tap_a_key();
        }
    }

    // A pause of a few frames at most, so that frames, resizes and presses
    // interleave as they do at a user's pace.
    std::chrono::milliseconds pause() { return std::chrono::milliseconds(pick(0, 8)); }

    // The window as it was before the first action.
    void restore_window() {
        e2e::resize_window(display, window, screen_width, screen_height);
        width = screen_width;
        height = screen_height;
    }

    int resizes_to_the_smallest = 0;

private:
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(chance); }

    e2e::KeySym key(const char* name) const { return e2e::keysym_from_name(name); }

    int press_at(int x, int y) {
        const auto button = static_cast<unsigned>(pick(1, 5));
        e2e::click(display, x, y, button);
        return 3;
    }

    int press_anywhere() { return press_at(pick(0, screen_width - 1), pick(0, screen_height - 1)); }

    int press_on_an_edge() {
        const std::array<int, 4> xs = {0, 1, screen_width - 2, screen_width - 1};
        const std::array<int, 4> ys = {0, 1, screen_height - 2, screen_height - 1};
        const auto corner = [&](const std::array<int, 4>& edges) {
            return edges[static_cast<std::size_t>(pick(0, 3))];
        };
        switch (pick(0, 2)) {
            case 0:
                return press_at(corner(xs), corner(ys));
            case 1:
                return press_at(corner(xs), pick(0, screen_height - 1));
            default:
                return press_at(pick(0, screen_width - 1), corner(ys));
        }
    }

    int press_in(const e2e::Rectangle& area) {
        return press_at(pick(area.x, area.x + area.width - 1),
                        pick(area.y, area.y + area.height - 1));
    }

    // Left button down on the panel (often on a slider, so its thumb may
    // be dragged), through the field, then past the window's edge.
    int drag_from_the_panel() {
        constexpr int steps = 6;
        const int start_x = pick(panel_area.x, panel_area.x + panel_area.width - 1);
        const int start_y = pick(panel_area.y, panel_area.y + panel_area.height - 1);
        const int field_x = pick(field_area.x, field_area.x + field_area.width - 1);
        const int field_y = pick(field_area.y, field_area.y + field_area.height - 1);
        const int beyond_x = std::min(width + pick(1, 300), screen_width - 1);
        const int beyond_y = std::min(height + pick(1, 300), screen_height - 1);
        e2e::move_pointer(display, start_x, start_y);
        e2e::press_button(display, e2e::left_button);
        for (int step = 1; step <= steps; ++step) {
            e2e::move_pointer(display, start_x + (field_x - start_x) * step / steps,
                              start_y + (field_y - start_y) * step / steps);
        }
        e2e::move_pointer(display, beyond_x, beyond_y);
        e2e::release_button(display, e2e::left_button);
        return steps + 4;
    }

    // Without a window manager the keyboard focus follows the pointer, so
    // keys mostly go where the pointer is in the window, now and then
    // somewhere else.
    int tap_a_key() {
        int events = 0;
        if (pick(0, 3) != 0) {
            e2e::move_pointer(display, pick(0, width - 1), pick(0, height - 1));
            ++events;
        }
        const auto name = navigation_keys[static_cast<std::size_t>(
            pick(0, static_cast<int>(navigation_keys.size()) - 1))];
        e2e::tap_key(display, key(name));
        return events + 2;
    }

    int resize() {
        if (pick(0, 3) == 0) {
            width = smallest_window;
            height = smallest_window;
            ++resizes_to_the_smallest;
        } else if (pick(0, 2) == 0) {
            width = screen_width;
            height = screen_height;
        } else {
            width = pick(smallest_window, screen_width);
            height = pick(smallest_window, screen_height);
        }
        e2e::resize_window(display, window, width, height);
        return 1;
    }

    e2e::Display* display;
    e2e::Window window;
    std::mt19937 chance{seed};
    int width = screen_width;
    int height = screen_height;
};

// How many of the area's pixels on screen are not the background.
std::size_t drawn_pixels(e2e::Display* display, const e2e::Rectangle& area) {
    const e2e::Screenshot shot = e2e::grab_screen(display, area);
    return shot.pixels().size() - shot.count_pixels(background_rgb);
}

// Everything the program shows at full size: its background to the far
// corner, a field of cell colours only, and each of the panel's widgets.
void expect_whole_picture(e2e::Display* display) {
    EXPECT_TRUE(e2e::wait_until(
        [&] {
            return e2e::grab_screen(display,
                                    e2e::Rectangle{screen_width - 1, screen_height - 1, 1, 1})
                       .pixel(0, 0) == background_rgb;
        },
        10s))
        << "the background reaches the far corner again";
    const auto field = field_on_screen(display);
    for (int i = 0; i < field_size; ++i) {
        for (int j = 0; j < field_size; ++j) {
            ASSERT_NE((*field)[i][j], -1)
                << "pixel " << field_origin + i << "," << field_origin + j << " is no cell colour";
        }
    }
    for (const e2e::Rectangle& widget :
         {fire_slider_area, growth_slider_area, fire_label_area, neighbourhood_box_area}) {
        EXPECT_GT(drawn_pixels(display, widget), 0U) << "nothing drawn at " << widget;
    }
}

using InputTest = ProgramTest;

TEST_F(InputTest, ThousandsOfRandomEventsLeaveItRunningAndDrawing) {
    const e2e::Window window = start_and_wait_for_window();
    RandomUser user(display(), window);
    constexpr int events = 4000;
    constexpr int check_interval = 250;
    int sent = 0;
    int next_check = check_interval;
    while (sent < events) {
        sent += user.act();
        std::this_thread::sleep_for(user.pause());
        if (sent >= next_check) {
            next_check += check_interval;
            ASSERT_TRUE(program->is_running()) << "after " << sent << " events\n"
                                               << program_output();
        }
    }
    EXPECT_GT(user.resizes_to_the_smallest, 0);

    user.restore_window();
    ASSERT_TRUE(program->is_running()) << program_output();
    // A press on the background closes the neighbourhood list if it is
    // open; presses on the sliders' right ends raise both probabilities to
    // at least a half, so that the forest cannot have come to rest.
    e2e::click(display(), 1500, 800);
    for (int press = 0; press < 2; ++press) {
        e2e::click(display(), 1070, fire_track_y);
        e2e::click(display(), 1070, growth_track_y);
    }
    EXPECT_TRUE(field_keeps_changing(display())) << program_output();
    expect_whole_picture(display());
    quit_with_escape();
}

TEST_F(InputTest, AWindowSmallerThanTheFieldLosesNothing) {
    const e2e::Window window = start_and_wait_for_window();
    ASSERT_TRUE(e2e::resize_window(display(), window, smallest_window, smallest_window));
    ASSERT_TRUE(e2e::wait_until(
        [&] {
            return e2e::window_rectangle(display(), window) ==
                   e2e::Rectangle{0, 0, smallest_window, smallest_window};
        },
        10s));

    // The part of the field the window still shows goes on changing.
    constexpr e2e::Rectangle visible_field{
        field_origin, field_origin, smallest_window - field_origin, smallest_window - field_origin};
    const e2e::Screenshot before = e2e::grab_screen(display(), visible_field);
    EXPECT_TRUE(e2e::wait_until(
        [&] { return e2e::grab_screen(display(), visible_field).pixels() != before.pixels(); },
        10s));

    // Presses of every button inside the small window, on its edges, and
    // where the field and the panel lie hidden beyond it.
    const std::vector<std::pair<int, int>> places = {
        {0, 0},    {16, 16},   {100, 100}, {199, 199}, {199, 0},
        {0, 199},  {200, 200}, {400, 400}, {664, 664}, {665, 300},
        {700, 28}, {700, 102}, {1919, 0},  {0, 1079},  {1919, 1079}};
    for (unsigned button = e2e::left_button; button <= e2e::wheel_down_button; ++button) {
        for (const auto& [x, y] : places) {
            e2e::click(display(), x, y, button);
        }
    }
    e2e::move_pointer(display(), 100, 100);
    for (const char* key : navigation_keys) {
        e2e::tap_key(display(), e2e::keysym_from_name(key));
    }
    ASSERT_TRUE(program->is_running()) << program_output();

    ASSERT_TRUE(e2e::resize_window(display(), window, screen_width, screen_height));
    expect_whole_picture(display());
    EXPECT_TRUE(field_keeps_changing(display()));
    quit_with_escape();
}

// A screen smaller than the field: the window, and the component in it,
// are smaller than the field from the start.
class SmallScreenTest : public ProgramTest {
protected:
    static constexpr int width = 640;
    static constexpr int height = 480;

    SmallScreenTest() : ProgramTest(width, height) {}
};

TEST_F(SmallScreenTest, ShowsWhatFitsAndTakesPressesEverywhere) {
    const e2e::Window window = start_and_wait_for_window();
    EXPECT_EQ(e2e::window_rectangle(display(), window), (e2e::Rectangle{0, 0, width, height}));
    constexpr e2e::Rectangle visible_field{field_origin, field_origin, width - field_origin,
                                           height - field_origin};
    const auto cell_colours_only = [&] {
        const e2e::Screenshot shot = e2e::grab_screen(display(), visible_field);
        return shot.count_pixels(empty_rgb) + shot.count_pixels(tree_rgb) +
                   shot.count_pixels(burning_rgb) ==
               shot.pixels().size();
    };
    EXPECT_TRUE(cell_colours_only());

    for (unsigned button = e2e::left_button; button <= e2e::wheel_down_button; ++button) {
        for (const auto& [x, y] : std::vector<std::pair<int, int>>{
                 {0, 0}, {16, 16}, {320, 240}, {639, 0}, {0, 479}, {639, 479}, {638, 478}}) {
            e2e::click(display(), x, y, button);
        }
    }
    for (const char* key : navigation_keys) {
        e2e::tap_key(display(), e2e::keysym_from_name(key));
    }
    const e2e::Screenshot before = e2e::grab_screen(display(), visible_field);
    EXPECT_TRUE(e2e::wait_until(
        [&] { return e2e::grab_screen(display(), visible_field).pixels() != before.pixels(); },
        10s))
        << program_output();
    EXPECT_TRUE(cell_colours_only());
    quit_with_escape();
}

}  // namespace
}  // namespace glutheide_e2e
