#include "plain_forest.h"
#include "program_fixture.h"

#include <memory>
#include <optional>

namespace glutheide_e2e {
namespace {

constexpr float start_probability = static_cast<float>(19 / 199.0);

// Advances `field` without chance: both probabilities at 0, so every draw
// fails and the result depends on the field alone.
void advance_without_chance(Field& field, bool four_neighbourhood = true) {
    auto forest = std::make_unique<PlainForest>();
    forest->grid = field;
    forest->four_neighbourhood = four_neighbourhood;
    forest->step();
    field = forest->grid;
}

// The number of chance-free generations that lead from `from` to `to`.
std::optional<int> generations_without_chance(Field from, const Field& to, int limit) {
    for (int generation = 1; generation <= limit; ++generation) {
        advance_without_chance(from);
        if (from == to) {
            return generation;
        }
    }
    return std::nullopt;
}

bool grew_a_tree(const Field& before, const Field& after) {
    for (int i = 0; i < field_size; ++i) {
        for (int j = 0; j < field_size; ++j) {
            if (after[i][j] == cell::tree && before[i][j] != cell::tree) {
                return true;
            }
        }
    }
    return false;
}

// Without chance a forest in which no fire burns stays as it is.
bool fire_is_out(const Field& field) {
    for (const FieldColumn& column : field) {
        for (const CellState state : column) {
            if (state == cell::burning) {
                return false;
            }
        }
    }
    return true;
}

// The next picture that differs from `shown`: a frame has come. Null if none
// came in time.
std::unique_ptr<Field> next_picture(e2e::Display* display, const Field& shown) {
    std::unique_ptr<Field> next;
    const bool came = e2e::wait_until(
        [&] {
            next = field_on_screen(display);
            return *next != shown;
        },
        10s);
    return came ? std::move(next) : nullptr;
}

// The labels right of the sliders show their probabilities.
constexpr int label_left_x = 1079;
constexpr int label_width = 400;
constexpr int label_height = 17;
constexpr int label_above_track = 10;

// Presses a slider's track left of its thumb, and waits until the label
// beside it shows the new probability: every generation after the picture
// then on screen is computed with it.
bool press_track(e2e::Display* display, int track_y) {
    const e2e::Rectangle label{label_left_x, track_y - label_above_track, label_width,
                               label_height};
    const e2e::Screenshot before = e2e::grab_screen(display, label);
    e2e::click(display, track_left_x, track_y);
    return e2e::wait_until(
        [&] { return e2e::grab_screen(display, label).pixels() != before.pixels(); }, 10s);
}

using SimulationTest = ProgramTest;

TEST_F(SimulationTest, TheScreenShowsExactlyAGenerationOfTheRule) {
    start_and_wait_for_window();
    const auto shown = field_on_screen(display());
    const auto background = e2e::grab_screen(display(), e2e::Rectangle{0, 0, 675, 680});
    quit_with_escape();

    auto forest = std::make_unique<PlainForest>();
    forest->growth_probability = forest->lightning_probability = [] { return start_probability; };
    forest->fill_random();
    std::optional<int> generation;
    constexpr int search_limit = 3000;
    for (int k = 1; k <= search_limit && !generation; ++k) {
        forest->step();
        if (forest->grid == *shown) {
            generation = k;
        }
    }
    EXPECT_TRUE(generation.has_value()) << "the picture is no generation up to " << search_limit;

    // Around the field only the background shows.
    for (int y = 0; y < background.height(); ++y) {
        for (int x = 0; x < background.width(); ++x) {
            const bool in_field = x >= field_origin && x < field_origin + field_size &&
                                  y >= field_origin && y < field_origin + field_size;
            if (!in_field) {
                ASSERT_EQ(background.pixel(x, y), background_rgb) << x << "," << y;
            }
        }
    }
}

TEST_F(SimulationTest, TrackPressesLeftOfTheThumbsBringBothProbabilitiesToZero) {
    start_and_wait_for_window();
    const auto at_start = field_on_screen(display());
    EXPECT_TRUE(
        e2e::wait_until([&] { return grew_a_tree(*at_start, *field_on_screen(display())); }, 10s))
        << "at the start position trees grow";

    ASSERT_TRUE(press_track(display(), growth_track_y)) << "the growth label did not change";
    const auto without_growth = field_on_screen(display());
    const auto next = next_picture(display(), *without_growth);
    ASSERT_NE(next, nullptr) << "no frame came";
    EXPECT_FALSE(grew_a_tree(*without_growth, *next))
        << "with the growth probability at 0 no tree grows";

    // With lightning at 0 too, chance plays no part any more: each picture
    // follows from the one before by the rule alone, and a forest at rest
    // stays as it is.
    ASSERT_TRUE(press_track(display(), fire_track_y)) << "the fire label did not change";
    const auto without_chance = field_on_screen(display());
    const auto after = fire_is_out(*without_chance) ? std::make_unique<Field>(*without_chance)
                                                    : next_picture(display(), *without_chance);
    ASSERT_NE(after, nullptr) << "no frame came";
    EXPECT_TRUE(generations_without_chance(*without_chance, *after, 1000).has_value());
    quit_with_escape();
}

TEST_F(SimulationTest, APressOnATreeBurnsItsTreeNeighboursInTheNextFrame) {
    start_and_wait_for_window();
    e2e::click(display(), track_left_x, growth_track_y);
    e2e::click(display(), track_left_x, fire_track_y);

    // Without chance the fires burn out and the picture comes to rest.
    std::unique_ptr<Field> still;
    ASSERT_TRUE(e2e::wait_until(
        [&] {
            still = field_on_screen(display());
            return fire_is_out(*still);
        },
        90s));

    // A tree with trees to its left and below: pressing it leaves it empty
    // and sets those neighbours on fire in the next generation.
    int tree_i = -1;
    int tree_j = -1;
    for (int i = 100; i < 600 && tree_i < 0; ++i) {
        for (int j = 100; j < 600; ++j) {
            const Field& f = *still;
            if (f[i][j] == cell::tree && f[i - 1][j] == cell::tree && f[i][j + 1] == cell::tree) {
                tree_i = i;
                tree_j = j;
                break;
            }
        }
    }
    ASSERT_GE(tree_i, 0) << "no tree with tree neighbours at rest";
    e2e::click(display(), field_origin + tree_i, field_origin + tree_j);

    Field pressed = *still;
    pressed[tree_i][tree_j] = cell::burning;
    Field next = pressed;
    advance_without_chance(next);
    EXPECT_EQ(next[tree_i][tree_j], cell::empty);
    EXPECT_EQ(next[tree_i - 1][tree_j], cell::burning);
    EXPECT_EQ(next[tree_i][tree_j + 1], cell::burning);

    std::unique_ptr<Field> shown;
    ASSERT_TRUE(e2e::wait_until(
        [&] {
            shown = field_on_screen(display());
            return *shown != *still;
        },
        10s));
    EXPECT_TRUE(generations_without_chance(pressed, *shown, 1000).has_value())
        << "the picture after the press follows from the pressed field";
    EXPECT_EQ((*shown)[tree_i][tree_j], cell::empty);
    quit_with_escape();
}

}  // namespace
}  // namespace glutheide_e2e
