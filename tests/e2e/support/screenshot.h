#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace e2e {

// Pixels read back from the screen, as 0xRRGGBB, row by row from the top.
class Screenshot {
public:
    // Throws std::invalid_argument unless pixels.size() == width * height.
    Screenshot(int width, int height, std::vector<std::uint32_t> pixels);

    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<std::uint32_t>& pixels() const { return pixels_; }

    // Throws std::out_of_range outside the image: a probe that misses the
    // window must fail loudly, not read a neighbour.
    std::uint32_t pixel(int x, int y) const;
    std::size_t count_pixels(std::uint32_t rgb) const;

    // Writes a PNG, e.g. next to a failing test's output for a human to look
    // at; returns false if it could not be written. Needs no QGuiApplication.
    bool save_png(const std::string& path) const;

private:
    int width_;
    int height_;
    std::vector<std::uint32_t> pixels_;
};

}  // namespace e2e
