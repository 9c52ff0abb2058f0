#include "lockstep.h"
#include "options_fixture.h"
#include "plain_forest.h"

#include <gtest/gtest.h>

#include <QSlider>

#include <array>
#include <memory>
#include <random>
#include <string>

namespace {

// The program's step, through the real component, against the plain rule
// over a long run in one neighbourhood mode: the user sets fires now and
// then and moves the sliders, to their ends too. Fields and generator must
// agree after every single generation; the first divergence is reported
// with the generation it happened in.
struct LongRunCase {
    const char* name;
    bool four_neighbourhood;
};

class LongRun : public OptionsFixture, public ::testing::WithParamInterface<LongRunCase> {
protected:
    static constexpr int generations = 20'000;
    // The sliders move every so many generations; fires are set in between.
    static constexpr int slider_interval = 250;
    static constexpr int ignition_interval = 7;
    static constexpr unsigned seed = 4711;

    // The positions a slider is moved to: both ends, the steps beside them,
    // the middle, the start, and any other.
    int next_position() {
        static constexpr std::array<int, 8> listed = {1, 2, 20, 100, 101, 199, 200, 57};
        const std::size_t pick = std::uniform_int_distribution<std::size_t>(0, listed.size())(user);
        return pick < listed.size() ? listed[pick]
                                    : std::uniform_int_distribution<int>(1, 200)(user);
    }

    std::mt19937 user{seed};
};

TEST_P(LongRun, TheStepMatchesThePlainRuleInEveryGeneration) {
    const bool four = GetParam().four_neighbourhood;
    options->on_neighbourhood_selected(four ? Options::four_neighbourhood_id
                                            : Options::eight_neighbourhood_id);
    auto plain = std::make_unique<PlainForest>();
    plain->fill_random();
    plain->four_neighbourhood = four;
    // The sliders move only between generations here, so the plain rule may
    // read their probabilities once per move instead of at every draw,
    // which would take most of the run's time.
    float growth = Options::slider_probability(growth_slider);
    float lightning = Options::slider_probability(fire_slider);
    plain->growth_probability = [&growth] { return growth; };
    plain->lightning_probability = [&lightning] { return lightning; };
    ASSERT_TRUE(plain->grid == options->grid());

    std::uniform_int_distribution<int> anywhere(-20, 700);
    for (int generation = 1; generation <= generations; ++generation) {
        if (generation % slider_interval == 0) {
            fire_slider->setValue(next_position());
            growth_slider->setValue(next_position());
            lightning = Options::slider_probability(fire_slider);
            growth = Options::slider_probability(growth_slider);
        }
        if (generation % ignition_interval == 0) {
            const int x = anywhere(user);
            const int y = anywhere(user);
            ignite_both(*options, *plain, QPoint(x, y));
        }
        step_both(*options, *plain);
        ASSERT_EQ(RandomGenerator::shared().current_state(), plain->generator.current_state())
            << "generation " << generation;
        ASSERT_TRUE(options->grid() == plain->grid) << "generation " << generation;
    }
    EXPECT_TRUE(options->previous() == plain->previous);
}

INSTANTIATE_TEST_SUITE_P(Modes, LongRun,
                         ::testing::Values(LongRunCase{"FourCells", true},
                                           LongRunCase{"EightCells", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
