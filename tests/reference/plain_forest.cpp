/*
 * Computes the forest-fire rule cell by cell as a reference. Each cell holds state 0, 1 or 2, and
 * step derives the new grid from the previous one. Every random choice takes the next result of
 * the one generator, so the order of draws fixes the outcome.
 */
#include "plain_forest.h"

#include <algorithm>
#include <utility>

void PlainForest::fill_random() {
    for (int i = 0; i < field_size; ++i) {
        for (int j = 0; j < field_size; ++j) {
            const int x = generator.next();
            // A result x gives state x * 3 / 32768 rounded down: 20000 gives 60000 / 32768, so
            // state 1.
            grid[i][j] = static_cast<CellState>(x * 3.0 / 32768.0);
        }
    }
}

bool PlainForest::draw(const std::function<float()>& probability) {
    // The random number is taken before the probability is read. A result of 8192 gives r = 0.25,
    // so p = 0.3 draws true and p = 0.25 draws false.
    const double r = generator.next() / 32768.0;
    const float p = probability();
    return static_cast<double>(p) > r;
}

void PlainForest::step() {
    for (int i = 0; i < field_size; ++i) {
        for (int j = 0; j < field_size; ++j) {
            std::swap(grid[i][j], previous[i][j]);
        }
    }
    for (int i = 0; i < field_size; ++i) {
        for (int j = 0; j < field_size; ++j) {
            const CellState v = previous[i][j];
            if (v == 0) {
                grid[i][j] = draw(growth_probability) ? 1 : 0;
            } else if (v == 2) {
                grid[i][j] = 0;
            } else if (v == 1) {
                grid[i][j] = 1;
                if (four_neighbourhood) {
                    if (i > 0 && previous[i - 1][j] == 2)
                        grid[i][j] = 2;
                    if (i < 649 && previous[i + 1][j] == 2)
                        grid[i][j] = 2;
                    if (j > 0 && previous[i][j - 1] == 2)
                        grid[i][j] = 2;
                    if (j < 649 && previous[i][j + 1] == 2)
                        grid[i][j] = 2;
                    // This draw is made for every tree cell, whether or not a neighbour burns,
                    // while the eight-cell case below draws only when no burning neighbour was
                    // found.
                    if (draw(lightning_probability))
                        grid[i][j] = 2;
                } else {
                    bool found = false;
                    for (int k = std::max(0, i - 1); k <= std::min(649, i + 1) && !found; ++k) {
                        for (int l = std::max(0, j - 1); l <= std::min(649, j + 1); ++l) {
                            if (previous[k][l] == 2) {
                                found = true;
                                break;
                            }
                        }
                    }
                    if (found) {
                        grid[i][j] = 2;
                    } else if (draw(lightning_probability)) {
                        grid[i][j] = 2;
                    }
                }
            }
        }
    }
}

void PlainForest::ignite(int x, int y) {
    // The pixel x = 100, y = 200 burns cell [85][185]. Coordinates of 15 or less, or of 665 or
    // more, change nothing.
    if (x <= 15 || y <= 15 || x >= 665 || y >= 665) {
        return;
    }
    grid[x - 15][y - 15] = 2;
}
