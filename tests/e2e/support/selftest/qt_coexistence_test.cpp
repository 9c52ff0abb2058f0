// Tests include Qt and this library together; Qt comes first here on
// purpose, because Xlib's macros (None, Bool, KeyPress...) would break Qt
// headers included after them if the library leaked <X11/Xlib.h>.
#include <QCoreApplication>
#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "support/e2e_support.h"

namespace e2e {
namespace {

TEST(ScreenshotPngTest, SavesWithoutAQtApplication) {
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
    constexpr int kWidth = 3;
    constexpr int kHeight = 2;
    const std::vector<std::uint32_t> pixels{0xff0000, 0x00ff00, 0x0000ff,
                                            0x123456, 0xfedcba, 0x000000};
    const Screenshot shot(kWidth, kHeight, pixels);
    const auto path = std::filesystem::temp_directory_path() /
                      ("e2e-selftest-" + std::to_string(::getpid()) + ".png");

    ASSERT_TRUE(shot.save_png(path.string()));
    const QImage loaded(QString::fromStdString(path.string()));
    std::filesystem::remove(path);

    ASSERT_EQ(loaded.width(), kWidth);
    ASSERT_EQ(loaded.height(), kHeight);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            EXPECT_EQ(loaded.pixel(x, y) & 0xffffffu, shot.pixel(x, y)) << x << "," << y;
        }
    }
}

TEST(ScreenshotPngTest, ReportsUnwritablePath) {
    const Screenshot shot(1, 1, {0xffffff});
    EXPECT_FALSE(shot.save_png("/nonexistent/e2e-selftest/shot.png"));
}

TEST(ScreenshotTest, RejectsPixelCountNotMatchingSize) {
    EXPECT_THROW(Screenshot(2, 2, {0, 0, 0}), std::invalid_argument);
}

}  // namespace
}  // namespace e2e
