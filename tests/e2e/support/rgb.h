#pragma once

#include <cstdint>

namespace e2e {

// Colours are handled as 0xRRGGBB so expected values in tests read like the
// hex colours in the program's theme.
constexpr std::uint32_t make_rgb(unsigned red, unsigned green, unsigned blue) {
    return ((red & 0xffu) << 16) | ((green & 0xffu) << 8) | (blue & 0xffu);
}

constexpr unsigned red_of(std::uint32_t rgb) {
    return (rgb >> 16) & 0xffu;
}
constexpr unsigned green_of(std::uint32_t rgb) {
    return (rgb >> 8) & 0xffu;
}
constexpr unsigned blue_of(std::uint32_t rgb) {
    return rgb & 0xffu;
}

}  // namespace e2e
