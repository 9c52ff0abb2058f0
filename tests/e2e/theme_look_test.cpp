#include "program_fixture.h"

#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

namespace glutheide_e2e {
namespace {

namespace fs = std::filesystem;

// What each shipped theme promises to show, in the colours of its sheet.
struct Look {
    const char* name;
    const char* theme;  // the theme directory the program is to choose
    // Only the control with the keyboard focus shows this colour: the band
    // of a slider's thumb, the box's background.
    std::uint32_t focus;
    // The item picked in the open list: its background and its text.
    std::uint32_t picked_background;
    std::uint32_t picked_text;
};

// Where the controls stand, in window pixels.
constexpr e2e::Rectangle fire_slider_area{675, 20, 400, 17};
constexpr e2e::Rectangle growth_slider_area{675, 44, 400, 17};
constexpr e2e::Rectangle neighbourhood_box_area{675, 92, 200, 21};
// The open list lies over and below the box, as wide as it is.
constexpr e2e::Rectangle open_list_area{675, 60, 200, 120};
constexpr int box_x = 700;
constexpr int box_y = 102;
// Over the field, where the pointer makes nothing of the panel hover.
constexpr int away_x = 300;
constexpr int away_y = 300;

// At least this many pixels make a mark; a thumb's band has more.
constexpr std::size_t mark_pixels = 10;
// A row of the list is the picked item's when most of it has its colour;
// the item is a band of at least so many rows (a line of text).
constexpr int picked_row_pixels = 150;
constexpr int picked_band_rows = 12;
// The picked item's text: at least this many pixels nearer its colour than
// the background's (antialiased glyphs at this size are mostly blends).
constexpr std::size_t text_pixels = 30;

int squared_distance(std::uint32_t one, std::uint32_t other) {
    int sum = 0;
    for (const int shift : {16, 8, 0}) {
        const int difference =
            static_cast<int>((one >> shift) & 0xffu) - static_cast<int>((other >> shift) & 0xffu);
        sum += difference * difference;
    }
    return sum;
}

bool nearer_to_text(std::uint32_t pixel, const Look& look) {
    return squared_distance(pixel, look.picked_text) <
           squared_distance(pixel, look.picked_background);
}

// The program run from a folder of its own, with a copy of the shipped
// themes in which the theme under test is the one chosen.
class ThemeLook : public ProgramTest, public ::testing::WithParamInterface<Look> {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        const fs::path base = folder.path().toStdString();
        fs::copy(fs::path(GLUTHEIDE_SOURCE_DIR) / "Resources", base / "Resources",
                 fs::copy_options::recursive);
        for (const char* theme : {"GUIThemeAero", "GUIThemeBasic"}) {
            if (std::string(theme) != GetParam().theme) {
                fs::remove(base / "Resources" / theme / "theme.css");
            }
        }
        start_and_wait_for_window({.working_directory = base.string()});
        // Keyboard focus follows the pointer when no window manager runs.
        e2e::move_pointer(display(), away_x, away_y);
    }

    // Which of the fire slider, the growth slider and the box show the mark.
    std::array<bool, 3> marked() {
        std::array<bool, 3> marks{};
        const std::array<e2e::Rectangle, 3> areas = {fire_slider_area, growth_slider_area,
                                                     neighbourhood_box_area};
        for (std::size_t control = 0; control < areas.size(); ++control) {
            marks[control] =
                e2e::grab_screen(display(), areas[control]).count_pixels(GetParam().focus) >=
                mark_pixels;
        }
        return marks;
    }

    bool marks_become(const std::array<bool, 3>& expected) {
        return e2e::wait_until([&] { return marked() == expected; }, 10s);
    }

    QTemporaryDir folder;
};

TEST_P(ThemeLook, OnlyTheControlWithTheKeyboardFocusIsMarked) {
    // The fire slider has the focus from the start: one arrow key moves it.
    EXPECT_TRUE(marks_become({true, false, false})) << program_output();
    e2e::tap_key(display(), e2e::keysym_from_name("Tab"));
    EXPECT_TRUE(marks_become({false, true, false}));
    e2e::tap_key(display(), e2e::keysym_from_name("Tab"));
    EXPECT_TRUE(marks_become({false, false, true}));
    quit_with_escape();
}

TEST_P(ThemeLook, TheOpenListShowsThePickedItemInTheSheetsColours) {
    const Look& look = GetParam();
    e2e::click(display(), box_x, box_y);
    e2e::move_pointer(display(), away_x, away_y);
    // The list opens with the chosen item picked: a band of rows in its
    // colour, with its text on them in the picked item's text colour.
    int band_height = 0;
    std::size_t text = 0;
    EXPECT_TRUE(e2e::wait_until(
        [&] {
            const e2e::Screenshot list = e2e::grab_screen(display(), open_list_area);
            int first = list.height();
            int last = -1;
            for (int y = 0; y < list.height(); ++y) {
                int background = 0;
                for (int x = 0; x < list.width(); ++x) {
                    background += list.pixel(x, y) == look.picked_background ? 1 : 0;
                }
                if (background >= picked_row_pixels) {
                    first = std::min(first, y);
                    last = y;
                }
            }
            band_height = last < 0 ? 0 : last - first + 1;
            text = 0;
            for (int y = first; y <= last; ++y) {
                for (int x = 0; x < list.width(); ++x) {
                    text += nearer_to_text(list.pixel(x, y), look) ? 1 : 0;
                }
            }
            return band_height >= picked_band_rows && text >= text_pixels;
        },
        10s))
        << "a band of " << band_height << " rows of the picked item's background, " << text
        << " pixels nearer its text colour on it";
    quit_with_escape();
}

INSTANTIATE_TEST_SUITE_P(
    Themes, ThemeLook,
    ::testing::Values(Look{"Aero", "GUIThemeAero", 0x1f4fb0, 0xcfe0fb, 0x1b2a49},
                      Look{"Basic", "GUIThemeBasic", 0x404080, 0x404080, 0xffffff}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace glutheide_e2e
