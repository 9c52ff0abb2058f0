#include "app/basic2d.h"

#include "app/application.h"
#include "app/display_window.h"
#include "app/frame_pacer.h"
#include "app/geometry_hold.h"
#include "app/scoped_connection.h"
#include "app/theme.h"
#include "platform/exception.h"
#include "simulation/options.h"

#include <QCoreApplication>

int Basic2D::start() {
    quit = false;

    Application* application = Application::instance();
    if (application == nullptr) {
        throw Exception("The program's Application must exist before it starts");
    }

    DisplayWindow window(QString::fromUtf8(window_title));
    window.show_full_screen();
    const ScopedConnection slot_quit(
        QObject::connect(&window, &DisplayWindow::close_requested, [this] { on_window_close(); }));
    const ScopedConnection slot_input_up(QObject::connect(application, &Application::key_released,
                                                          [this](int key) { on_input_up(key); }));

    const std::string theme = choose_theme();
    application->setStyleSheet(load_theme(theme));
    // From before the component is made, so that no widget of it is ever
    // sized by the style sheet.
    const GeometryHold geometry_hold;

    // The window owns the component and deletes it when start returns,
    // after the mouse connection below is gone.
    auto* options = new Options(&window, QRect(QPoint(0, 0), window.size()));
    options->show();
    const ScopedConnection slot_mouse_input_up(
        QObject::connect(application, &Application::mouse_pressed, options,
                         [&window, options](const QPointF& global_position) {
                             options->on_mouse_down(window.pixel_at(global_position));
                         }));

    FramePacer pacer(frame_interval);
    while (!quit) {
        // Only the field changes from frame to frame; the background and the
        // panel are drawn once, and again only where Qt asks (a resize).
        options->request_repaint(Options::field_rect);
        pacer.wait_for_next_frame();
        options->process_repaint();
        // Handles what is pending and returns without waiting for more.
        QCoreApplication::processEvents();
    }
    return 0;
}

void Basic2D::on_input_up(int key) {
    if (key == Qt::Key_Escape) {
        quit = true;
    }
}

void Basic2D::on_window_close() {
    quit = true;
}
