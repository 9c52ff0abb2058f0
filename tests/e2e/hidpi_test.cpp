#include "device_field.h"
#include "plain_forest.h"
#include "program_fixture.h"

#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace glutheide_e2e {
namespace {

constexpr float start_probability = static_cast<float>(19 / 199.0);
constexpr int search_limit = 3000;
// Where the panel begins, in logical pixels: left of it and above the
// field's bottom edge only the field and the background show.
constexpr int panel_left = 675;

// Which generation of the plain rule, counted from the initial forest, the
// picture is.
std::optional<int> generation_shown(const Field& picture) {
    auto forest = std::make_unique<PlainForest>();
    forest->growth_probability = forest->lightning_probability = [] { return start_probability; };
    forest->fill_random();
    for (int k = 1; k <= search_limit; ++k) {
        forest->step();
        if (forest->grid == picture) {
            return k;
        }
    }
    return std::nullopt;
}

// The real program on a screen that Qt scales by a device pixel ratio, as a
// desktop at 150 or 200 % does.
class ScaledScreenTest : public ProgramTest {
protected:
    ScaledScreenTest(int width, int height, double ratio)
        : ProgramTest(width, height), ratio(ratio) {}

    void start_scaled() {
        start_and_wait_for_window(
            {.environment_overrides = {{"QT_SCALE_FACTOR", std::to_string(ratio)}}});
    }

    // Around the field, up to the panel, only the background shows.
    void expect_background_around_the_field() {
        const int end = device_edge(panel_left, ratio) - 1;
        const int field_first = device_edge(field_origin, ratio);
        const int field_end = device_edge(field_origin + field_size, ratio);
        const e2e::Screenshot shot = e2e::grab_screen(display(), e2e::Rectangle{0, 0, end, end});
        for (int y = 0; y < end; ++y) {
            for (int x = 0; x < end; ++x) {
                const bool in_field =
                    x >= field_first && x < field_end && y >= field_first && y < field_end;
                if (!in_field) {
                    ASSERT_EQ(shot.pixel(x, y), background_rgb) << x << "," << y;
                }
            }
        }
    }

    const double ratio;
};

class At200Percent : public ScaledScreenTest {
protected:
    At200Percent() : ScaledScreenTest(2560, 1440, 2.0) {}
};

TEST_F(At200Percent, EachCellIsATwoByTwoBlockAndThePictureIsAGeneration) {
    start_scaled();
    ASSERT_EQ(device_edge(field_origin, ratio), 30) << "the field starts at device pixel 30";
    // Every cell reads as a state only when all four pixels of its block
    // from (30 + 2i, 30 + 2j) show that state's colour.
    const auto shown = field_on_scaled_screen(display(), ratio);
    expect_background_around_the_field();
    quit_with_escape();
    EXPECT_TRUE(generation_shown(*shown).has_value())
        << "the picture is no generation up to " << search_limit;
}

// The mouse still works in logical pixels: a press on a device pixel of a
// cell's block sets that cell on fire.
TEST_F(At200Percent, APressIgnitesTheCellWhoseBlockItHits) {
    start_scaled();
    const auto device = [this](int logical) { return device_edge(logical, ratio); };
    // Both probabilities to 0: without chance the fires burn out.
    e2e::click(display(), device(track_left_x), device(growth_track_y));
    e2e::click(display(), device(track_left_x), device(fire_track_y));
    std::unique_ptr<Field> still;
    ASSERT_TRUE(e2e::wait_until(
        [&] {
            auto first = field_on_scaled_screen(display(), ratio);
            std::this_thread::sleep_for(100ms);
            still = field_on_scaled_screen(display(), ratio);
            return *first == *still;
        },
        90s, 10ms));

    int tree_i = -1;
    int tree_j = -1;
    for (int i = 100; i < 600 && tree_i < 0; ++i) {
        for (int j = 100; j < 600; ++j) {
            if ((*still)[i][j] == cell::tree) {
                tree_i = i;
                tree_j = j;
                break;
            }
        }
    }
    ASSERT_GE(tree_i, 0) << "no tree left at rest";
    // The lower right pixel of the block: logical (15 + i, 15 + j) still.
    e2e::click(display(), device(field_origin + tree_i) + 1, device(field_origin + tree_j) + 1);

    std::unique_ptr<Field> shown;
    ASSERT_TRUE(e2e::wait_until(
        [&] {
            shown = field_on_scaled_screen(display(), ratio);
            return *shown != *still;
        },
        10s));
    quit_with_escape();
    auto pressed = std::make_unique<PlainForest>();
    pressed->grid = *still;
    pressed->grid[tree_i][tree_j] = cell::burning;
    pressed->step();
    EXPECT_EQ(*shown, pressed->grid) << "the frame after the press burns the pressed cell out";
}

class At150Percent : public ScaledScreenTest {
protected:
    At150Percent() : ScaledScreenTest(1920, 1080, 1.5) {}
};

TEST_F(At150Percent, EveryDevicePixelShowsItsCellAndThePictureIsAGeneration) {
    start_scaled();
    const auto shown = field_on_scaled_screen(display(), ratio);
    expect_background_around_the_field();
    quit_with_escape();
    for (int i = 0; i < field_size; ++i) {
        for (int j = 0; j < field_size; ++j) {
            ASSERT_NE((*shown)[i][j], -1)
                << "cell " << i << "," << j << ": its device pixels show no one cell colour";
        }
    }
    EXPECT_TRUE(generation_shown(*shown).has_value())
        << "the picture is no generation up to " << search_limit;
}

}  // namespace
}  // namespace glutheide_e2e
