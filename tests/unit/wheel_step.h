#pragma once

#include "app/application.h"

#include <QSpontaneKeyEvent>
#include <QWheelEvent>
#include <QWidget>

// One step of the wheel over `widget`, delivered as Qt delivers one from the
// window system: spontaneous, through the application's notify(), where the
// mouse ignition sees it before the widget does.
inline void turn_wheel(QWidget* widget, int angle) {
    const QPoint at = widget->rect().center();
    QWheelEvent step(at, widget->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&step);
    Application::instance()->notify(widget, &step);
}
