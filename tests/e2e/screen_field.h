#pragma once

#include "simulation/field.h"
#include "support/e2e_support.h"

#include <cstdint>
#include <memory>

namespace glutheide_e2e {

inline constexpr int field_origin = 15;

inline constexpr std::uint32_t background_rgb = 0x9999E5;  // (0.6, 0.6, 0.9)
inline constexpr std::uint32_t empty_rgb = 0x000000;
inline constexpr std::uint32_t tree_rgb = 0x00FF00;
inline constexpr std::uint32_t burning_rgb = 0xFF0000;

// The field as the screen shows it; a pixel of another colour reads as -1.
std::unique_ptr<Field> field_on_screen(e2e::Display* display);

}  // namespace glutheide_e2e
