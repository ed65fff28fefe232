#include "QTaskEvent.h"

QTaskEvent::QTaskEvent(qint64 due)
    : QEvent(eventType())
    , m_due(due)
{
}

QTaskEvent::~QTaskEvent() = default;

QEvent::Type QTaskEvent::eventType()
{
    // Without a hint Qt hands out the highest user type still free.
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}
