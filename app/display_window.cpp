#include "app/display_window.h"

#include "platform/device_mapping.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QTransform>

DisplayWindow::DisplayWindow(const QString& title) {
    setWindowTitle(title);
    // Our paintEvent covers every pixel, whatever a style sheet says.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void DisplayWindow::show_full_screen() {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        setGeometry(screen->geometry());
    }
    showFullScreen();
}

bool DisplayWindow::event(QEvent* event) {
    // A style sheet's minimum or maximum size would resize the window the
    // moment the style polishes it, on the screen, before anything could put
    // it back. The window draws nothing of a style (it is black under the
    // component), so it is never polished: Qt then leaves it out also when a
    // style sheet is set while it is shown.
    if (event->type() == QEvent::Polish) {
        return true;
    }
    return QWidget::event(event);
}

QPoint DisplayWindow::pixel_at(const QPointF& global_position) const {
    // Qt gives the pointer's device pixel divided by the device pixel ratio.
    const QPointF position = mapFromGlobal(global_position);
    const qreal ratio = devicePixelRatio();
    const QPoint device(qRound(position.x() * ratio), qRound(position.y() * ratio));
    return DeviceMapping(QTransform::fromScale(ratio, ratio)).point_holding(device);
}

void DisplayWindow::closeEvent(QCloseEvent* event) {
    event->ignore();
    emit close_requested();
}

void DisplayWindow::paintEvent(QPaintEvent* event) {
    QPainter(this).fillRect(event->rect(), Qt::black);
}
