/*
 * Runs the whole program with a style sheet that sizes widgets and checks that each named widget
 * keeps the place it has under a sheet without sizes. observe_with writes the sheet as the theme
 * file in a temporary folder and starts the program from that folder. A zero-delay timer then
 * reads the geometries and the size of the box's open list once the event loop runs, and closes
 * the window. The plain layout is first checked against fixed coordinates, and then every hostile
 * sheet must reproduce it.
 */
#include "app/basic2d.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Where everything stands, and how large the open list is.
struct Layout {
    QRect window;
    QRect options;
    QRect fire_slider;
    QRect growth_slider;
    QRect fire_label;
    QRect growth_label;
    QRect neighbourhood_box;

    // The defaulted comparison covers all seven rectangles, so one EXPECT_EQ checks the whole
    // layout; the open list stays outside it because some sheets may legitimately widen it.
    bool operator==(const Layout&) const = default;
};

struct Observation {
    Layout layout;
    QSize open_list;
};

// Prints a rectangle for failure messages as its top-left corner and then its size.
std::ostream& operator<<(std::ostream& out, const QRect& rect) {
    return out << "(" << rect.x() << ", " << rect.y() << ") " << rect.width() << " x "
               << rect.height();
}

std::ostream& operator<<(std::ostream& out, const Layout& layout) {
    return out << "window " << layout.window << ", component " << layout.options << ", sliders "
               << layout.fire_slider << " and " << layout.growth_slider << ", labels "
               << layout.fire_label << " and " << layout.growth_label << ", box "
               << layout.neighbourhood_box;
}

QWidget* program_window() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        // Only a visible top-level window with the program's title counts, and the first match is
        // returned.
        if (widget->windowTitle() == QLatin1String(Basic2D::window_title) && widget->isVisible()) {
            return widget;
        }
    }
    return nullptr;
}

QRect geometry_of(const QWidget* window, const char* name) {
    const auto* widget = window->findChild<QWidget*>(QString::fromLatin1(name));
    // A missing child records a failure but yields an empty rectangle, so the rest of the layout
    // is still read and compared.
    EXPECT_NE(widget, nullptr) << name;
    return widget != nullptr ? widget->geometry() : QRect();
}

// The program's layout, with `sheet` as its theme: started from a folder
// of its own as a user starts it, looked at once its loop runs.
Observation observe_with(const std::string& sheet) {
    QTemporaryDir folder;
    EXPECT_TRUE(folder.isValid());
    const fs::path theme = fs::path(folder.path().toStdString()) / "Resources/GUIThemeAero";
    fs::create_directories(theme);
    std::ofstream(theme / "theme.css") << sheet;

    Observation run;
    // A zero-delay timer fires only once an event loop runs, so the callback sees the window that
    // start() has shown, and fills run by reference before start() returns.
    QTimer::singleShot(0, [&run] {
        Layout& layout = run.layout;
        QWidget* window = program_window();
        if (window == nullptr) {
            ADD_FAILURE() << "the program shows no window";
            return;
        }
        layout.window = window->geometry();
        layout.options = geometry_of(window, "Options");
        layout.fire_slider = geometry_of(window, "fire_slider");
        layout.growth_slider = geometry_of(window, "growth_slider");
        layout.fire_label = geometry_of(window, "fire_label");
        layout.growth_label = geometry_of(window, "growth_label");
        layout.neighbourhood_box = geometry_of(window, "neighbourhood_box");
        if (auto* box = window->findChild<QComboBox*>(QStringLiteral("neighbourhood_box"))) {
            // The list's size is read while it is open, from the window that holds its view.
            box->showPopup();
            run.open_list = box->view()->window()->size();
            box->hidePopup();
        }
        window->close();
    });
    const QString previous = QDir::currentPath();
    // The previous directory is restored afterwards, so later tests do not run inside the folder
    // that QTemporaryDir deletes when it goes out of scope.
    QDir::setCurrent(folder.path());
    Basic2D app;
    EXPECT_EQ(app.start(), 0);
    QDir::setCurrent(previous);
    return run;
}

struct HostileSheet {
    const char* name;
    const char* sheet;
    // Qt widens the open list to the box's size hint, which the box's sizes
    // in a sheet enter; the screen bounds it.
    bool list_follows_the_box = false;
};

class SizingSheet : public ::testing::TestWithParam<HostileSheet> {};

// A style sheet turns sizes into a widget's minimum and maximum size, which
// Qt enforces at once; the program keeps its own geometry all the same.
TEST_P(SizingSheet, LeavesEveryWidgetWhereTheProgramPutsIt) {
    // A sheet without sizes: the same style sheet machinery, nothing sized.
    const Observation plain_observation = observe_with("QWidget { }\n");
    const Layout& plain = plain_observation.layout;
    // Pinning the plain layout to fixed coordinates makes a change in the program's own placement
    // fail here instead of passing unnoticed through the comparison below.
    ASSERT_EQ(plain.window, QGuiApplication::primaryScreen()->geometry());
    ASSERT_EQ(plain.options, QRect(QPoint(0, 0), plain.window.size()));
    ASSERT_EQ(plain.fire_slider, QRect(675, 20, 400, 17));
    ASSERT_EQ(plain.growth_slider, QRect(675, 44, 400, 17));
    ASSERT_EQ(plain.neighbourhood_box, QRect(675, 92, 200, 21));
    ASSERT_EQ(plain.fire_label.topLeft(), QPoint(1079, 18));
    ASSERT_EQ(plain.growth_label.topLeft(), QPoint(1079, 42));

    const Observation run = observe_with(GetParam().sheet);
    EXPECT_EQ(run.layout, plain);
    // For sheets marked this way, the list may widen with the box but must stay within the window
    // and keep the plain height; for any other sheet it must match exactly.
    if (GetParam().list_follows_the_box) {
        EXPECT_LE(run.open_list.width(), plain.window.width());
        EXPECT_EQ(run.open_list.height(), plain_observation.open_list.height());
    } else {
        EXPECT_EQ(run.open_list, plain_observation.open_list);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sheets, SizingSheet,
    ::testing::Values(
        HostileSheet{"EveryWidgetHuge", "QWidget { min-width: 20000px; min-height: 20000px; }",
                     true},
        HostileSheet{"EveryWidgetTiny", "QWidget { max-width: 3px; max-height: 3px; }"},
        HostileSheet{"Sliders", "QSlider { min-width: 2000px; max-height: 2px; }"},
        HostileSheet{"Labels", "QLabel { min-width: 5000px; min-height: 300px; }"},
        HostileSheet{"BoxSmall", "QComboBox { max-width: 20px; max-height: 4px; }"},
        HostileSheet{"BoxLarge", "QComboBox { min-width: 5000px; min-height: 400px; }", true},
        HostileSheet{"ComponentByName", "#Options { max-width: 100px; max-height: 100px; }"},
        HostileSheet{"ComponentByClass", "Options { min-width: 9000px; min-height: 9000px; }"},
        HostileSheet{"ListHuge",
                     "QComboBox QAbstractItemView { min-width: 20000px; min-height: 20000px; }"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
