#pragma once

#include "platform/instruction_set.h"
#include "platform/random_generator.h"
#include "simulation/field.h"

// What a generation depends on besides the field. No handler runs while a
// generation is computed, so these hold for the whole of it.
struct GenerationSettings {
    bool four_neighbourhood = true;
    float growth_probability = 0;     // an empty cell grows a tree
    float lightning_probability = 0;  // a tree without a burning neighbour catches fire
};

// How many of the generator's results let a draw with `probability`
// succeed. A draw succeeds when the probability, widened to double, is
// strictly greater than result / 32768.0, that is for the results below
// ceil(32768 * probability): none at 0, all at 1.
int success_threshold(float probability);

// Computes into `grid` the generation that follows `previous`, drawing from
// `generator` exactly as the plain rule does, cell by cell, column by column:
//  - an empty cell makes one growth draw and holds a tree if it succeeds;
//  - a burning cell burns out, without a draw;
//  - a tree burns when a neighbour burns. With the four-cell neighbourhood
//    it still makes one lightning draw; with the eight-cell neighbourhood it
//    makes one only when no cell of its 3 x 3 block burns. A successful
//    lightning draw sets it on fire;
//  - a cell in any other state is left as `grid` holds it, without a draw.
// The field does not wrap around at its borders.
// The loops run in the fastest instruction set the processor supports.
void advance_generation(const Field& previous, Field& grid, const GenerationSettings& settings,
                        RandomGenerator& generator);

// The same in `instruction_set`, which the processor must support; every
// instruction set gives the same fields and the same draws.
void advance_generation(const Field& previous, Field& grid, const GenerationSettings& settings,
                        RandomGenerator& generator, InstructionSet instruction_set);
