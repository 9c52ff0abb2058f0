#include "app/application.h"

#include "app/key_state.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

Application* Application::instance() {
    return qobject_cast<Application*>(QCoreApplication::instance());
}

bool Application::notify(QObject* receiver, QEvent* event) {
    // Only what comes from the window system counts; Qt's widgets also pass
    // events on to each other with sendEvent(), which is not spontaneous.
    if (receiver->isWidgetType() && event->spontaneous()) {
        switch (event->type()) {
            case QEvent::KeyRelease: {
                const auto* key_event = static_cast<QKeyEvent*>(event);
                // An X server repeats a held key as a release and a press.
                // Qt marks such a release as a repeat only if the press has
                // already been read, which on a busy machine it may not
                // have been; the key's state tells for certain.
                if (!key_event->isAutoRepeat() && !is_key_held(key_event->nativeScanCode())) {
                    emit key_released(key_event->key());
                }
                break;
            }
            case QEvent::MouseButtonPress:
                emit mouse_pressed(static_cast<QMouseEvent*>(event)->globalPosition());
                break;
            case QEvent::Wheel:
                emit mouse_pressed(static_cast<QWheelEvent*>(event)->globalPosition());
                break;
            default:
                break;
        }
    }
    return QApplication::notify(receiver, event);
}
