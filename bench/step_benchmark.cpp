#include "plain_forest.h"
#include "simulation/generation.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Both sliders at position 20 of 200, as the program starts.
const float start_probability = static_cast<float>(19 / 199.0);

// The forest as the program starts it, and the generator just after.
struct StartConfiguration {
    std::unique_ptr<PlainForest> forest = std::make_unique<PlainForest>();

    StartConfiguration() { forest->fill_random(); }
};

const StartConfiguration& start() {
    static const StartConfiguration configuration;
    return configuration;
}

// Every iteration computes the generation after the initial forest again.
void step(benchmark::State& state, bool four_neighbourhood, InstructionSet instruction_set) {
    if (!is_supported(instruction_set)) {
        state.SkipWithError("this processor lacks the instruction set");
        return;
    }
    const Field& initial = start().forest->grid;
    const RandomGenerator generator_at_start = start().forest->generator;
    auto grid = std::make_unique<Field>();
    const GenerationSettings settings{
        .four_neighbourhood = four_neighbourhood,
        .growth_probability = start_probability,
        .lightning_probability = start_probability,
    };
    for (auto _ : state) {
        RandomGenerator generator = generator_at_start;
        advance_generation(initial, *grid, settings, generator, instruction_set);
        benchmark::DoNotOptimize(grid->data());
        benchmark::DoNotOptimize(generator);
    }
}

// The plain rule swaps its fields in place, so each iteration first puts the
// initial forest back, untimed.
void plain_step(benchmark::State& state, bool four_neighbourhood) {
    auto forest = std::make_unique<PlainForest>();
    forest->four_neighbourhood = four_neighbourhood;
    forest->growth_probability = forest->lightning_probability = [] { return start_probability; };
    for (auto _ : state) {
        state.PauseTiming();
        forest->grid = start().forest->grid;
        forest->generator = start().forest->generator;
        state.ResumeTiming();
        forest->step();
        benchmark::DoNotOptimize(forest->grid.data());
    }
}

BENCHMARK_CAPTURE(plain_step, four, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(plain_step, eight, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(step, four_baseline, true, InstructionSet::baseline)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(step, eight_baseline, false, InstructionSet::baseline)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(step, four_avx2, true, InstructionSet::avx2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(step, eight_avx2, false, InstructionSet::avx2)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
