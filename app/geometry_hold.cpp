/*
 * Installed as an event filter on the whole application for as long as it lives, it records each
 * non-window widget's geometry and size limits on its Polish event, before the widget itself
 * handles it. On the ChildPolished event that the parent then gets, it looks the child up, drops
 * the entry and, if the polish changed a limit, restores the limits and the geometry.
 */
#include "app/geometry_hold.h"

#include <QChildEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

GeometryHold::GeometryHold() {
    QCoreApplication::instance()->installEventFilter(this);
}

GeometryHold::~GeometryHold() {
    QCoreApplication::instance()->removeEventFilter(this);
}

bool GeometryHold::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Polish) {
        // The filter sees the event before the widget, so before the polish.
        const auto* widget = qobject_cast<const QWidget*>(watched);
        if (widget != nullptr && !widget->isWindow()) {
            polishing.insert(widget, Sizes{.geometry = widget->geometry(),
                                           .minimum = widget->minimumSize(),
                                           .maximum = widget->maximumSize()});
        }
    } else if (event->type() == QEvent::ChildPolished) {
        // Sent to the parent once the child's polish is done.
        QObject* child = static_cast<QChildEvent*>(event)->child();
        const auto before = polishing.constFind(child);
        if (before != polishing.constEnd()) {
            const Sizes sizes = before.value();
            polishing.erase(before);
            auto* widget = static_cast<QWidget*>(child);
            // The geometry is put back only when a size limit changed; otherwise nothing the
            // polish did is undone.
            if (widget->minimumSize() != sizes.minimum || widget->maximumSize() != sizes.maximum) {
                widget->setMinimumSize(sizes.minimum);
                widget->setMaximumSize(sizes.maximum);
                widget->setGeometry(sizes.geometry);
            }
        }
    }
    // The event always passes on; the filter never stops one.
    return QObject::eventFilter(watched, event);
}
