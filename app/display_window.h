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

    // The window pixel under the pointer at `global_position` (in screen
    // coordinates, fractional on a scaled screen): the one whose device
    // pixels, as the window draws them, hold the device pixel under the
    // pointer.
    QPoint pixel_at(const QPointF& global_position) const;

signals:
    void close_requested();

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};
