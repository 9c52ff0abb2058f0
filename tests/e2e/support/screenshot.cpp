/*
 * Keeps a grid of 0xRRGGBB values in row-major order. The constructor enforces that the value
 * count equals width times height. pixel() checks bounds before indexing, and save_png copies
 * every value into an RGB32 QImage and writes it as PNG.
 */
#include "support/screenshot.h"

#include <QImage>
#include <QString>

#include <algorithm>
#include <stdexcept>

namespace e2e {
namespace {

// QImage::Format_RGB32 requires the unused top byte to be 0xff.
constexpr std::uint32_t opaque_alpha = 0xff000000U;

}  // namespace

Screenshot::Screenshot(int width, int height, std::vector<std::uint32_t> rgb)
    : columns(width), rows(height), rgb_values(std::move(rgb)) {
    // Negative sizes are rejected before the size_t casts would turn them into huge counts; 2x2
    // with three values throws.
    if (width < 0 || height < 0 ||
        rgb_values.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
        throw std::invalid_argument("a screenshot's pixel count does not match its size");
    }
}

std::uint32_t Screenshot::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= columns || y >= rows) {
        throw std::out_of_range("pixel (" + std::to_string(x) + ", " + std::to_string(y) +
                                ") outside a screenshot of " + std::to_string(columns) + "x" +
                                std::to_string(rows));
    }
    // Row-major index: in a 3-wide image, (1, 1) is 1 * 3 + 1 = 4.
    return rgb_values[static_cast<std::size_t>(y) * static_cast<std::size_t>(columns) +
                      static_cast<std::size_t>(x)];
}

std::size_t Screenshot::count_pixels(std::uint32_t rgb) const {
    return static_cast<std::size_t>(std::count(rgb_values.begin(), rgb_values.end(), rgb));
}

bool Screenshot::save_png(const std::string& path) const {
    QImage image(columns, rows, QImage::Format_RGB32);
    for (int y = 0; y < rows; ++y) {
        // Each row is written through its own scanLine pointer, so nothing depends on the QImage's
        // row stride.
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < columns; ++x) {
            line[x] = opaque_alpha | pixel(x, y);
        }
    }
    // Returns QImage::save's result, which is false when the file cannot be written, for example
    // when its directory does not exist.
    return image.save(QString::fromStdString(path), "PNG");
}

}  // namespace e2e
