#include "plain_forest.h"
#include "program_fixture.h"

#include <memory>
#include <optional>
#include <thread>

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
    auto before = field_on_screen(display());
    std::this_thread::sleep_for(200ms);
    EXPECT_TRUE(grew_a_tree(*before, *field_on_screen(display())))
        << "at the start position trees grow";

    e2e::click(display(), track_left_x, growth_track_y);
    std::this_thread::sleep_for(200ms);
    before = field_on_screen(display());
    std::this_thread::sleep_for(300ms);
    EXPECT_FALSE(grew_a_tree(*before, *field_on_screen(display())))
        << "with the growth probability at 0 no tree grows";

    // With lightning at 0 too, chance plays no part any more: each picture
    // follows from the one before by the rule alone.
    e2e::click(display(), track_left_x, fire_track_y);
    std::this_thread::sleep_for(200ms);
    before = field_on_screen(display());
    std::this_thread::sleep_for(300ms);
    const auto after = field_on_screen(display());
    EXPECT_TRUE(generations_without_chance(*before, *after, 1000).has_value());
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
            auto first = field_on_screen(display());
            std::this_thread::sleep_for(100ms);
            still = field_on_screen(display());
            return *first == *still;
        },
        90s, 10ms));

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
