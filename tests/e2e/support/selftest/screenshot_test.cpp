#include <QCoreApplication>
#include <QImage>
#include <QString>

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "support/screenshot.h"

namespace e2e {
namespace {

// The README's picture is written this way, by a program without a Qt
// application; 0xRRGGBB must come out as the same colours.
TEST(ScreenshotPng, KeepsEveryPixelsColourWithoutAQtApplication) {
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
    constexpr int width = 3;
    constexpr int height = 2;
    const Screenshot shot(width, height,
                          {0xff0000, 0x00ff00, 0x0000ff, 0x123456, 0xfedcba, 0x000000});
    const auto path = std::filesystem::temp_directory_path() /
                      ("e2e-selftest-" + std::to_string(::getpid()) + ".png");

    ASSERT_TRUE(shot.save_png(path.string()));
    const QImage loaded(QString::fromStdString(path.string()));
    std::filesystem::remove(path);

    ASSERT_EQ(loaded.width(), width);
    ASSERT_EQ(loaded.height(), height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            EXPECT_EQ(loaded.pixel(x, y) & 0xffffffU, shot.pixel(x, y)) << x << "," << y;
        }
    }
}

}  // namespace
}  // namespace e2e
