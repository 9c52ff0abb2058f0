/*
 * Steps the program and the plain rule through the same generations and compares the fields, the
 * previous fields and the generator states after each one. Before every generation, prepare
 * changes the probabilities, picks the neighbourhood, plants cells and, through the component,
 * presses the mouse, making the same change on both sides. Without an instruction set the
 * component steps and draws from the shared generator. With one, advance_generation runs on the
 * test's own fields, settings and generator. All user choices come from an engine with a fixed
 * seed, so each run repeats.
 */
#include "lockstep.h"

#include "first_difference.h"

#include <QPoint>
#include <QSlider>

#include <array>
#include <cmath>
#include <tuple>
#include <utility>

namespace {

// The probabilities change every so many generations.
constexpr int change_interval = 10;
// Every so many generations one runs in the other neighbourhood.
constexpr int other_neighbourhood_interval = 7;
// How many presses a generation gets at most, at window pixels in and
// around the field.
constexpr int most_presses = 3;
// These are inclusive bounds for both coordinates of a press.
constexpr int press_low = -20;
constexpr int press_high = 700;
// States beyond burning that cells are set to.
constexpr CellState lowest_unknown_state = 3;
constexpr CellState highest_unknown_state = 9;
constexpr int slider_steps = 200;

// Slider positions, in turn at first: both ends, the steps beside them,
// the start, the middle and some others. Then any position at random.
constexpr std::array<int, 12> listed_positions = {20,  2,  100, 1,  101, 199,
                                                  200, 57, 120, 99, 150, 3};

// Growth and lightning handed to an instruction set directly: the start's,
// the extremes, and values at and next to a draw's result.
const std::array<std::pair<float, float>, 6> listed_probabilities = {{
    {static_cast<float>(19 / 199.0), static_cast<float>(19 / 199.0)},
    {1.0F, 0.0F},
    {0.0F, 1.0F},
    {0.5F, 1.0F / 32768},
    {std::nextafter(0.5F, 1.0F), 0.001F},
    {0.9F, 0.3F},
}};

}  // namespace

void Lockstep::SetUp() {
    const std::optional<InstructionSet> instruction_set = GetParam().instruction_set;
    if (instruction_set && !is_supported(*instruction_set)) {
        GTEST_SKIP() << "this processor lacks the instruction set";
    }
    OptionsFixture::SetUp();
    plain->fill_random();
    plain->growth_probability = [this] { return growth; };
    plain->lightning_probability = [this] { return lightning; };
    *direct_grid = plain->grid;
    direct_generator = plain->generator;
    ASSERT_EQ(first_difference(grid(), plain->grid), "") << "the initial forest";
}

void Lockstep::prepare(int generation) {
    // Probabilities change at generations 1, 11, 21 and so on, with change index generation / 10;
    // generation 21 gives change 2.
    if (generation % change_interval == 1) {
        change_probabilities(generation / change_interval);
    }
    const bool four = GetParam().four_neighbourhood;
    // Generations 7, 14, 21 and so on run in the neighbourhood the case does not name.
    choose_neighbourhood(generation % other_neighbourhood_interval == 0 ? !four : four);
    set_cells();
    if (through_component()) {
        // The press count cycles 1, 2, 3, 0 from generation 1; generation 6 gets 2 presses.
        press_the_mouse(generation % (most_presses + 1));
    }
}

void Lockstep::step() {
    plain->step();
    if (through_component()) {
        options->step();
        return;
    }
    // The swap makes the last grid the previous one, and advance_generation writes the new
    // generation over the other buffer.
    std::swap(direct_previous, direct_grid);
    advance_generation(*direct_previous, *direct_grid, direct_settings, direct_generator,
                       *GetParam().instruction_set);
}

const Field& Lockstep::grid() const {
    return through_component() ? options->grid() : *direct_grid;
}

const Field& Lockstep::previous() const {
    return through_component() ? options->previous() : *direct_previous;
}

std::uint32_t Lockstep::generator_state() const {
    return through_component() ? RandomGenerator::shared().current_state()
                               : direct_generator.current_state();
}

void Lockstep::change_probabilities(int change) {
    if (through_component()) {
        fire_slider->setValue(next_slider_position());
        growth_slider->setValue(next_slider_position());
        // Lightning follows the fire slider, and the plain rule reads both values through the
        // callbacks set in SetUp.
        lightning = Options::slider_probability(fire_slider);
        growth = Options::slider_probability(growth_slider);
        return;
    }
    // The list cycles by change index; change 7 takes entry 1, which is growth 1 and lightning 0.
    std::tie(growth, lightning) =
        listed_probabilities[static_cast<std::size_t>(change) % listed_probabilities.size()];
    direct_settings.growth_probability = growth;
    direct_settings.lightning_probability = lightning;
}

void Lockstep::choose_neighbourhood(bool four) {
    plain->four_neighbourhood = four;
    direct_settings.four_neighbourhood = four;
    options->on_neighbourhood_selected(four ? Options::four_neighbourhood_id
                                            : Options::eight_neighbourhood_id);
}

// A state the rule does not know and two fires, anywhere on the field,
// borders included.
void Lockstep::set_cells() {
    std::uniform_int_distribution<std::size_t> anywhere(0, field_size - 1);
    std::uniform_int_distribution<CellState> unknown_state(lowest_unknown_state,
                                                           highest_unknown_state);
    Field& field = through_component() ? options->grid() : *direct_grid;
    // One unknown state and two fires go to random cells, and when positions repeat the later
    // write wins. Each value goes to both fields, so they still agree before the step.
    for (const CellState state : {unknown_state(user), cell::burning, cell::burning}) {
        const std::size_t i = anywhere(user);
        const std::size_t j = anywhere(user);
        field[i][j] = plain->grid[i][j] = state;
    }
}

void Lockstep::press_the_mouse(int presses) {
    std::uniform_int_distribution<int> around_the_field(press_low, press_high);
    for (int press = 0; press < presses; ++press) {
        const QPoint at(around_the_field(user), around_the_field(user));
        options->on_mouse_down(at);
        plain->ignite(at.x(), at.y());
    }
}

int Lockstep::next_slider_position() {
    if (listed_positions_used < listed_positions.size()) {
        return listed_positions[listed_positions_used++];
    }
    // After the twelve listed positions, pick runs from 0 to 12. A pick of 12, one chance in
    // thirteen, draws any position from 1 to 200, and every other pick repeats a listed one. Each
    // change takes two positions, so the list lasts six changes.
    const std::size_t pick =
        std::uniform_int_distribution<std::size_t>(0, listed_positions.size())(user);
    return pick < listed_positions.size()
               ? listed_positions[pick]
               : std::uniform_int_distribution<int>(1, slider_steps)(user);
}

TEST_P(Lockstep, KeepsToThePlainRuleFieldForFieldAndDrawForDraw) {
    for (int generation = 1; generation <= GetParam().generations; ++generation) {
        prepare(generation);
        step();
        ASSERT_EQ(first_difference(grid(), plain->grid), "") << "generation " << generation;
        ASSERT_EQ(first_difference(previous(), plain->previous), "") << "generation " << generation;
        // Equal generator states show that both sides drew the same number of times.
        ASSERT_EQ(generator_state(), plain->generator.current_state())
            << "generation " << generation;
    }
}
