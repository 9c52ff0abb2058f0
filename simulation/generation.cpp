#include "simulation/generation.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int last = field_size - 1;

bool burns(CellState state) {
    return state == cell::burning;
}

// A burning cell left of, right of, above or below [i][j].
bool burning_in_cross(const Field& field, int i, int j) {
    return (i > 0 && burns(field[i - 1][j])) || (i < last && burns(field[i + 1][j])) ||
           (j > 0 && burns(field[i][j - 1])) || (j < last && burns(field[i][j + 1]));
}

// A burning cell in the 3 x 3 block around [i][j], as far as it lies on the
// field. The tree at [i][j] itself never burns, so it never matches.
bool burning_in_block(const Field& field, int i, int j) {
    for (int k = std::max(0, i - 1); k <= std::min(last, i + 1); ++k) {
        for (int l = std::max(0, j - 1); l <= std::min(last, j + 1); ++l) {
            if (burns(field[k][l])) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace

int success_threshold(float probability) {
    // 32768 * p is exact in double for every float p, so ceil is exact too.
    const double results_below =
        std::ceil(static_cast<double>(probability) * RandomGenerator::result_range);
    if (!(results_below > 0)) {
        return 0;  // also for NaN: such a probability never succeeds
    }
    return static_cast<int>(std::min(results_below, double{RandomGenerator::result_range}));
}

void advance_generation(const Field& previous, Field& grid, const GenerationSettings& settings,
                        RandomGenerator& generator) {
    const int growth = success_threshold(settings.growth_probability);
    const int lightning = success_threshold(settings.lightning_probability);
    for (int i = 0; i < field_size; ++i) {
        for (int j = 0; j < field_size; ++j) {
            switch (previous[i][j]) {
                case cell::empty:
                    grid[i][j] = generator.next() < growth ? cell::tree : cell::empty;
                    break;
                case cell::burning:
                    grid[i][j] = cell::empty;
                    break;
                case cell::tree: {
                    bool catches_fire = false;
                    if (settings.four_neighbourhood) {
                        catches_fire = burning_in_cross(previous, i, j);
                        // The lightning draw is made even for a tree that
                        // already catches fire from a neighbour.
                        catches_fire = (generator.next() < lightning) || catches_fire;
                    } else {
                        catches_fire =
                            burning_in_block(previous, i, j) || generator.next() < lightning;
                    }
                    grid[i][j] = catches_fire ? cell::burning : cell::tree;
                    break;
                }
                default:
                    break;
            }
        }
    }
}
