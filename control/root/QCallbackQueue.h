#pragma once

#include "IfCallback.h"
#include "QCallbackArgs.h"
#include "QCoreRefCounted.h"

#include <QElapsedTimer>
#include <QList>
#include <QMutex>

class AppLogInterface;
class QObject;

// The notifiers' side of a QCallback: takes calls in any thread, keeps up to
// a bound of them and wakes its target with one event per kept call. Calls
// beyond the bound are counted and reported to the log at most once every
// five seconds, with the first call after that window. Counted, starting
// at 0; the last release deletes it and the calls still waiting.
class QCallbackQueue final : public QCoreRefCounted<IfCallback>
{
    Q_DISABLE_COPY(QCallbackQueue)

public:
    // QEvent::User + 1; nothing else in the control uses this type.
    static constexpr int kEventType = 1001;

    QCallbackQueue(QObject* target, int maxEvents, AppLogInterface* log);

    // The ids of IfUnknownObject and IfCallback, counted.
    bool query(const Uuid& id, void** out) override;
    void call(int cookie, IfUnknownObject* object, void* data, int value) override;

    // From now on no call wakes the target and none is kept.
    void detach();
    // The oldest waiting call, its reference handed to the caller; false
    // when none waits.
    bool take(QCallbackArgs* out);

    int eventType() const { return kEventType; }

private:
    ~QCallbackQueue() override;

    QObject* m_target;
    QMutex m_mutex;
    const int m_maxEvents;
    int m_rejected = 0;
    QElapsedTimer m_reportClock;
    QList<QCallbackArgs> m_waiting;
    AppLogInterface* const m_log;
};
