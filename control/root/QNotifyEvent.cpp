/*
 * Registers the event's type once on first use, then reuses it.
 */
#include "QNotifyEvent.h"

QNotifyEvent::QNotifyEvent()
    : QEvent(eventType())
{
}

QEvent::Type QNotifyEvent::eventType()
{
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}
