#include "simulation/generation.h"

#include "simulation/column_rule.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// The fire flags of three neighbouring columns, moved across the field one
// column at a time, so each column's flags are made once per generation.
class FireWindow {
public:
    // `spread_vertically`: a cell's flag also says whether the cell above
    // or below it burns, which turns the eight-cell test into three loads.
    FireWindow(const Field& field, bool spread_vertically)
        : field(field), spread_vertically(spread_vertically) {
        mark(0, *east_column);
        move_east();
    }

    const FireFlag* west() const { return west_column->flags(); }
    const FireFlag* centre() const { return centre_column->flags(); }
    const FireFlag* east() const { return east_column->flags(); }

    // Centres the window on the next column.
    void move_east() {
        FireColumn* const reused = west_column;
        west_column = centre_column;
        centre_column = east_column;
        east_column = reused;
        ++centre_index;
        mark(centre_index + 1, *east_column);
    }

private:
    void mark(int index, FireColumn& marks) const {
        if (index >= field_size) {
            marks = FireColumn{};  // beyond the border nothing burns
            return;
        }
        const FieldColumn& cells = field[static_cast<std::size_t>(index)];
        FireFlag* const flags = marks.flags();
        if (!spread_vertically) {
            for (int j = 0; j < field_size; ++j) {
                flags[j] = burning(cells, j);
            }
            return;
        }
        constexpr int last = field_size - 1;
        flags[0] = burning(cells, 0) | burning(cells, 1);
        for (int j = 1; j < last; ++j) {
            flags[j] = burning(cells, j - 1) | burning(cells, j) | burning(cells, j + 1);
        }
        flags[last] = burning(cells, last - 1) | burning(cells, last);
    }

    static FireFlag burning(const FieldColumn& cells, int j) {
        return cells[static_cast<std::size_t>(j)] == cell::burning ? fire_flag : no_fire_flag;
    }

    const Field& field;
    const bool spread_vertically;
    int centre_index = -1;
    // Before the first column the window holds a column without fire.
    std::array<FireColumn, 3> columns{};
    FireColumn* west_column = &columns[0];
    FireColumn* centre_column = &columns[1];
    FireColumn* east_column = &columns[2];
};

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
    advance_generation(previous, grid, settings, generator, fastest_instruction_set());
}

void advance_generation(const Field& previous, Field& grid, const GenerationSettings& settings,
                        RandomGenerator& generator, InstructionSet instruction_set) {
    const bool avx2 = instruction_set == InstructionSet::avx2;
    FireWindow fire(previous, !settings.four_neighbourhood);
    ColumnJob job{
        .previous = nullptr,
        .grid = nullptr,
        .west = nullptr,
        .centre = nullptr,
        .east = nullptr,
        .growth_threshold = success_threshold(settings.growth_probability),
        .lightning_threshold = success_threshold(settings.lightning_probability),
        .four_neighbourhood = settings.four_neighbourhood,
    };
    for (int i = 0; i < field_size; ++i) {
        const auto column = static_cast<std::size_t>(i);
        job.previous = previous[column].data();
        job.grid = grid[column].data();
        job.west = fire.west();
        job.centre = fire.centre();
        job.east = fire.east();
        if (avx2) {
            advance_column_avx2(job, generator);
        } else {
            advance_column_baseline(job, generator);
        }
        if (i + 1 < field_size) {
            fire.move_east();
        }
    }
}
