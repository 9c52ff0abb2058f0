#pragma once

#include "options_fixture.h"
#include "plain_forest.h"
#include "platform/instruction_set.h"
#include "platform/random_generator.h"
#include "simulation/field.h"
#include "simulation/generation.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <random>

// One run of the program's step beside the plain rule.
struct LockstepCase {
    const char* name;
    // The instruction set that computes each generation on its own; none:
    // the component steps, as the main loop makes it, in the fastest one.
    std::optional<InstructionSet> instruction_set;
    bool four_neighbourhood;
    int generations;

    friend void PrintTo(const LockstepCase& c, std::ostream* out) { *out << c.name; }
};

// The program's step and the plain rule side by side, generation after
// generation, while the probabilities change, every seventh generation runs
// in the other neighbourhood, fires are set and some cells hold states the
// rule does not know. Through the component the user moves its sliders,
// picks from its box and presses the mouse over it; an instruction set gets
// its probabilities directly, among them values no slider position gives.
class Lockstep : public OptionsFixture, public ::testing::WithParamInterface<LockstepCase> {
protected:
    void SetUp() override;

    // What happens before the generation `generation` is computed.
    void prepare(int generation);
    // One generation of the step under test and of the plain rule.
    void step();

    const Field& grid() const;
    const Field& previous() const;
    std::uint32_t generator_state() const;

    std::unique_ptr<PlainForest> plain = std::make_unique<PlainForest>();

private:
    static constexpr unsigned seed = 2024;

    bool through_component() const { return !GetParam().instruction_set.has_value(); }
    void change_probabilities(int change);
    void choose_neighbourhood(bool four);
    void set_cells();
    void press_the_mouse(int presses);
    int next_slider_position();

    // What the plain rule reads. Nothing changes it while a generation is
    // computed, so the plain rule reads it once per change instead of
    // asking the sliders at every draw, which would take most of the time.
    float growth = 0;
    float lightning = 0;

    // When an instruction set steps directly: its fields, its draws and what
    // a generation depends on.
    std::unique_ptr<Field> direct_previous = std::make_unique<Field>();
    std::unique_ptr<Field> direct_grid = std::make_unique<Field>();
    RandomGenerator direct_generator;
    GenerationSettings direct_settings;

    std::size_t listed_positions_used = 0;
    std::mt19937 user{seed};
};
