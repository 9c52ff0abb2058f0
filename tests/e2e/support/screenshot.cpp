#include "support/screenshot.h"

#include <QImage>
#include <QString>

#include <algorithm>
#include <stdexcept>

namespace e2e {
namespace {

// QImage::Format_RGB32 requires the unused top byte to be 0xff.
constexpr std::uint32_t kOpaqueAlpha = 0xff000000u;

}  // namespace

Screenshot::Screenshot(int width, int height, std::vector<std::uint32_t> pixels)
    : width_(width), height_(height), pixels_(std::move(pixels)) {
    if (width < 0 || height < 0 ||
        pixels_.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
        throw std::invalid_argument("screenshot pixel count does not match its size");
    }
}

std::uint32_t Screenshot::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        throw std::out_of_range("pixel (" + std::to_string(x) + ", " + std::to_string(y) +
                                ") outside screenshot of " + std::to_string(width_) + "x" +
                                std::to_string(height_));
    }
    return pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                   static_cast<std::size_t>(x)];
}

std::size_t Screenshot::count_pixels(std::uint32_t rgb) const {
    return static_cast<std::size_t>(std::count(pixels_.begin(), pixels_.end(), rgb));
}

bool Screenshot::save_png(const std::string& path) const {
    if (width_ == 0 || height_ == 0) {
        return false;
    }
    QImage image(width_, height_, QImage::Format_RGB32);
    for (int y = 0; y < height_; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width_; ++x) {
            line[x] = kOpaqueAlpha | pixel(x, y);
        }
    }
    return image.save(QString::fromStdString(path), "PNG");
}

}  // namespace e2e
