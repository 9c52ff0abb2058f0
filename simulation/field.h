#pragma once

#include <array>
#include <cstdint>

// A cell is empty, holds a tree or burns.
using CellState = std::int32_t;

namespace cell {
inline constexpr CellState empty = 0;
inline constexpr CellState tree = 1;
inline constexpr CellState burning = 2;
}  // namespace cell

inline constexpr int field_size = 650;

// field[i][j]: i is the screen column, j the screen row. The field does not
// wrap around at its borders.
using FieldColumn = std::array<CellState, field_size>;
using Field = std::array<FieldColumn, field_size>;
