/*
 * Checks when Basic2D asks to quit: on the release of Qt::Key_Escape alone and on a window close,
 * where a second close changes nothing. The start tests run start()'s event loop with a one-shot
 * timer that finds the shown window by its title and acts on it like a user. They then check the
 * returned status and the window's geometry. A start with no themes must throw and leave no window
 * visible.
 */
#include "app/basic2d.h"
#include "platform/exception.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace {

struct KeyCase {
    const char* name;
    int key;
    bool ends;
};

class KeyRelease : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyRelease, OnlyEscapeEndsTheProgram) {
    Basic2D app;
    app.on_input_up(GetParam().key);
    EXPECT_EQ(app.quit_requested(), GetParam().ends);
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyRelease,
                         ::testing::Values(KeyCase{"Escape", Qt::Key_Escape, true},
                                           KeyCase{"Space", Qt::Key_Space, false},
                                           KeyCase{"Q", Qt::Key_Q, false},
                                           KeyCase{"Return", Qt::Key_Return, false},
                                           KeyCase{"WindowsEscapeCode", 27, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WindowClose, EndsTheProgram) {
    Basic2D app;
    app.on_window_close();
    EXPECT_TRUE(app.quit_requested());
    app.on_window_close();
    EXPECT_TRUE(app.quit_requested()) << "a second request changes nothing";
}

// Returns null when no visible top-level widget has the title, which also lets the tests check
// that the window is gone.
QWidget* display_window() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->windowTitle() == QLatin1String(Basic2D::window_title) && widget->isVisible()) {
            return widget;
        }
    }
    return nullptr;
}

// Runs start() from the project folder, doing `user` to the window once the
// loop runs; returns what start() returned.
int run_with(const std::function<void(QWidget*)>& user) {
    const QString previous = QDir::currentPath();
    // start() looks for its themes from the current folder, as the empty-folder test shows, so it
    // runs from the source folder, and the previous folder is restored afterwards.
    QDir::setCurrent(QStringLiteral(GLUTHEIDE_SOURCE_DIR));
    // The timer fires only once start() runs the event loop. Capturing user by reference holds
    // because run_with waits for start() to return.
    QTimer::singleShot(100, [&] {
        QWidget* window = display_window();
        EXPECT_NE(window, nullptr);
        if (window != nullptr) {
            user(window);
        }
    });
    Basic2D app;
    const int result = app.start();
    QDir::setCurrent(previous);
    return result;
}

TEST(Start, CoversTheScreenAndEndsWithZeroOnACloseRequest) {
    QRect window_geometry;
    const int result = run_with([&](QWidget* window) {
        window_geometry = window->geometry();
        window->close();
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(window_geometry, QGuiApplication::primaryScreen()->geometry());
}

TEST(Start, EndsWhenEscapeIsReleasedNotWhenItIsPressed) {
    bool running_after_press = false;
    const int result = run_with([&](QWidget* window) {
        QTest::keyPress(window->windowHandle(), Qt::Key_Escape);
        // The window is captured by value because this inner timer fires after the outer lambda
        // has returned. The window must still be shown after the press alone.
        QTimer::singleShot(100, [&running_after_press, window] {
            running_after_press = display_window() != nullptr;
            QTest::keyRelease(window->windowHandle(), Qt::Key_Escape);
        });
    });
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(running_after_press);
}

TEST(Start, WithoutThemesThrowsAndClosesTheWindowAgain) {
    QTemporaryDir empty;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(empty.path());
    Basic2D app;
    try {
        app.start();
        ADD_FAILURE() << "start() must not succeed without a theme";
    } catch (const Exception& error) {
        EXPECT_EQ(error.message(), "No themes found");
    }
    QDir::setCurrent(previous);
    EXPECT_EQ(display_window(), nullptr);
}

}  // namespace
