/*
 * Implements the notifier side of QCallback. call() takes a reference on the object, appends the
 * call under the mutex and posts one wake-up event per kept call; take() hands the oldest call
 * back to the target's thread. Dropped calls are counted, and a later call writes the count to the
 * log once the report clock has passed the interval.
 */
#include "QCallbackQueue.h"

#include "AppLogInterface.h"
#include "IfUnknownObject.h"
#include "QueryAnswer.h"

#include <QCoreApplication>
#include <QEvent>
#include <QString>

namespace {

// Elapsed must exceed 4999, so each report comes at least 5000 ms after the previous one.
constexpr qint64 kReportIntervalMsecs = 4999;

} // namespace

QCallbackQueue::QCallbackQueue(QObject* target, int maxEvents, AppLogInterface* log)
    : m_target(target)
    , m_maxEvents(maxEvents)
    , m_log(log)
{
    if (m_log)
        m_reportClock.start();
}

QCallbackQueue::~QCallbackQueue()
{
    // Calls still waiting at the last release give back the references that call() took.
    for (const QCallbackArgs& args : qAsConst(m_waiting)) {
        if (args.object)
            args.object->decRef();
    }
}

bool QCallbackQueue::query(const Uuid& id, void** out)
{
    if (!out)
        return false;
    if (id == IfUnknownObject::IID || id == IfCallback::IID)
        return QueryAnswer::giveCounted<IfCallback>(out, this);
    return QueryAnswer::refuse(out);
}

void QCallbackQueue::call(int, IfUnknownObject* object, void* data, int value)
{
    if (object)
        object->incRef();
    bool kept = false;
    int reported = 0;
    {
        QMutexLocker lock(&m_mutex);
        if (m_log && m_rejected > 0 && m_reportClock.elapsed() > kReportIntervalMsecs) {
            reported = m_rejected;
            m_rejected = 0;
            m_reportClock.restart();
        }
        // With maxEvents 100 and 100 calls waiting, the 101st call is counted as rejected; after
        // detach nothing is kept or counted.
        if (m_target && m_waiting.size() < m_maxEvents) {
            m_waiting.append({object, data, value});
            kept = true;
            // Posted under the mutex, so a detached (deleted) target never
            // gets one.
            QCoreApplication::postEvent(m_target, new QEvent(static_cast<QEvent::Type>(kEventType)));
        } else if (m_target) {
            ++m_rejected;
        }
    }
    // Outside the mutex: the log may notify an observer whose callback is
    // this very queue (the log view following the log).
    if (reported > 0)
        m_log->write(QString("QCallbackQueue: %1 events were rejected").arg(reported));
    if (!kept && object)
        object->decRef();
}

void QCallbackQueue::detach()
{
    QMutexLocker lock(&m_mutex);
    m_target = nullptr;
}

bool QCallbackQueue::take(QCallbackArgs* out)
{
    QMutexLocker lock(&m_mutex);
    if (m_waiting.isEmpty())
        return false;
    *out = m_waiting.takeFirst();
    return true;
}
