#include "app/display_window.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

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

void DisplayWindow::closeEvent(QCloseEvent* event) {
    event->ignore();
    emit close_requested();
}

void DisplayWindow::paintEvent(QPaintEvent* event) {
    QPainter(this).fillRect(event->rect(), Qt::black);
}
