#pragma once

#include <QApplication>
#include <QPointF>

// The program's one QApplication. It also reports every real key release and
// mouse press exactly once, whichever widget receives it. Qt hands such an
// event to a widget and then on to its parents, so an event filter would see
// it once per receiver; notify() sees it once, at its first receiver. The
// second press of a double click reaches widgets as a double-click event and
// so is not reported.
class Application : public QApplication {
    Q_OBJECT

public:
    Application(int& argc, char** argv);

    // The running Application, or nullptr when the QApplication is another.
    static Application* instance();

    bool notify(QObject* receiver, QEvent* event) override;

signals:
    // A key was let go (auto-repeat releases are not reported, nor is a
    // release while the window system still holds the key down).
    void key_released(int key);
    // A mouse button was pressed, or the wheel turned one or more steps: both
    // count as presses at the pointer's position, in screen coordinates
    // (fractional where Qt scales the screen).
    void mouse_pressed(const QPointF& global_position);
};
