#pragma once

#include <QWidget>

// The program's display window: full screen on the first screen, resizable,
// black wherever no component covers it. A close request does not close it:
// it becomes close_requested(), and the main loop ends the program after the
// frame it is drawing. It takes no style: a style sheet neither sizes nor
// moves it.
class DisplayWindow : public QWidget {
    Q_OBJECT

public:
    explicit DisplayWindow(const QString& title);

    // Covers the primary screen. Without a window manager (Xvfb) the
    // full-screen request alone leaves the window at its default size, so the
    // window takes the screen's geometry first.
    void show_full_screen();

signals:
    void close_requested();

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};
