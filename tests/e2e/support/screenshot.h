#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace e2e {

// Pixels read back from the screen, as 0xRRGGBB, row by row from the top, so
// that expected values read like the colours in the program's code.
class Screenshot {
public:
    // Throws std::invalid_argument unless rgb.size() == width * height.
    Screenshot(int width, int height, std::vector<std::uint32_t> rgb);

    int width() const { return columns; }
    int height() const { return rows; }
    const std::vector<std::uint32_t>& pixels() const { return rgb_values; }

    // Throws std::out_of_range outside the image: a probe that misses the
    // window must fail loudly, not read a neighbour.
    std::uint32_t pixel(int x, int y) const;
    std::size_t count_pixels(std::uint32_t rgb) const;

    // Writes a PNG for a human to look at; returns false if it could not be
    // written. Needs no QGuiApplication.
    bool save_png(const std::string& path) const;

private:
    int columns = 0;
    int rows = 0;
    std::vector<std::uint32_t> rgb_values;
};

}  // namespace e2e
