#pragma once

#include "platform/random_generator.h"
#include "simulation/field.h"

#include <functional>

// The forest-fire rule written down as plainly as it can be: fields swapped
// cell by cell, every test and every draw made literally in the rule's order,
// each probability read afresh at every draw. The program's own step must
// produce exactly what this does, field for field and draw for draw.
// It is 3.4 MB: make it on the heap.
struct PlainForest {
    Field grid{};
    Field previous{};
    bool four_neighbourhood = true;
    std::function<float()> growth_probability = [] { return 0.0F; };
    std::function<float()> lightning_probability = [] { return 0.0F; };
    RandomGenerator generator;

    // Result n of the generator goes to cell [n / 650][n % 650].
    void fill_random();
    void step();
    // The mouse's ignition at window pixel (x, y).
    void ignite(int x, int y);

private:
    bool draw(const std::function<float()>& probability);
};
