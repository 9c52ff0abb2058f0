#pragma once

#include <QMetaObject>
#include <QObject>

// Keeps a signal connected for as long as it lives, like a slot object: the
// handler is disconnected before anything it uses is torn down.
class ScopedConnection {
public:
    explicit ScopedConnection(QMetaObject::Connection connection) : connection(connection) {}
    ~ScopedConnection() { QObject::disconnect(connection); }

    ScopedConnection(const ScopedConnection&) = delete;
    ScopedConnection& operator=(const ScopedConnection&) = delete;

private:
    QMetaObject::Connection connection;
};
