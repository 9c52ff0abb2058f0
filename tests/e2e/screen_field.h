#pragma once

#include "simulation/field.h"
#include "support/e2e_support.h"

#include <chrono>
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

// Waits until the program's first frame is up: the screen's corner is then no
// longer the display's black but the component's background. False if no
// frame came in time.
bool wait_for_first_frame(e2e::Display* display, std::chrono::milliseconds timeout,
                          std::chrono::milliseconds poll_interval = e2e::default_poll_interval);

}  // namespace glutheide_e2e
