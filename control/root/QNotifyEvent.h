#pragma once

#include <QEvent>

// The posted event that carries a settings handle's deferred reload to its
// notifier. It carries nothing; its type is one of the application's own.
class QNotifyEvent : public QEvent
{
public:
    QNotifyEvent();

    static QEvent::Type eventType();
};
