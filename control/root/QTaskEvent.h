#pragma once

#include <QEvent>
#include <QtGlobal>

// The wake-up of the GUI-thread task scheduler. It carries a due time of the
// task library's clock; 0 or less asks for the posted tasks to run.
class QTaskEvent : public QEvent
{
public:
    explicit QTaskEvent(qint64 due);
    ~QTaskEvent() override;

    qint64 due() const { return m_due; }

    // The event type, registered with Qt once per process on first use.
    static QEvent::Type eventType();

private:
    qint64 m_due;
};
