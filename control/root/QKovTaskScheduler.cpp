#include "QKovTaskScheduler.h"

#include "IfTask.h"
#include "QCoreClock.h"
#include "QTaskEvent.h"
#include "QueryAnswer.h"

#include <QCoreApplication>

#include <limits>

QKovTaskScheduler::QKovTaskScheduler(QObject* parent)
    : QObject(parent)
    , m_timer(this)
{
    m_timer.setSingleShot(true);
    // A coarse timer may fire a little early, before the first entry is due.
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &QKovTaskScheduler::runTimerTask);
    // Registered now, so the first post from another thread finds it.
    QTaskEvent::eventType();
}

QKovTaskScheduler::~QKovTaskScheduler()
{
    QCoreTaskQueue dropped;
    {
        QMutexLocker lock(&m_mutex);
        m_queue.swap(dropped);
    }
    // A thread waiting for a call posted here would otherwise wait for ever.
    dropped.cancelAll();
    // `dropped` releases the tasks unrun, outside the lock.
}

bool QKovTaskScheduler::query(const Uuid& id, void** out)
{
    if (!out)
        return false;
    if (id == IfUnknownInterface::IID || id == IfTaskScheduler::IID)
        return QueryAnswer::give<IfTaskScheduler>(out, this);
    return QueryAnswer::refuse(out);
}

bool QKovTaskScheduler::post(IfTask* task)
{
    if (!task)
        return false;
    {
        QMutexLocker lock(&m_mutex);
        m_queue.post(task);
    }
    QCoreApplication::postEvent(this, new QTaskEvent(-1));
    return true;
}

bool QKovTaskScheduler::postDelayed(qint64 delayMs, IfTask* task)
{
    if (!task)
        return false;
    QMutexLocker lock(&m_mutex);
    const qint64 due = QCoreClock::now() + delayMs;
    // Only a new first entry changes when the timer must fire.
    if (m_queue.postAt(due, task))
        QCoreApplication::postEvent(this, new QTaskEvent(due));
    return true;
}

bool QKovTaskScheduler::event(QEvent* event)
{
    if (event->type() != QTaskEvent::eventType())
        return QObject::event(event);

    const qint64 due = static_cast<QTaskEvent*>(event)->due();
    if (due <= 0) {
        runPosted();
        return true;
    }
    const qint64 now = QCoreClock::now();
    if (due <= now)
        runTimerTask();
    else
        restartTimer(due - now);
    return true;
}

void QKovTaskScheduler::runPosted()
{
    for (;;) {
        IfTask* task = nullptr;
        {
            QMutexLocker lock(&m_mutex);
            if (!m_queue.takeImmediate(&task))
                return;
        }
        task->execute();
        task->decRef();
    }
}

void QKovTaskScheduler::runTimerTask()
{
    for (;;) {
        IfTask* task = nullptr;
        {
            QMutexLocker lock(&m_mutex);
            if (!m_queue.takeDue(QCoreClock::now(), &task))
                break;
        }
        task->execute();
        task->decRef();
    }
    QMutexLocker lock(&m_mutex);
    if (m_queue.hasTimed())
        restartTimer(m_queue.nextDelay());
}

void QKovTaskScheduler::restartTimer(qint64 delayMs)
{
    // A start replaces the pending interval.
    const qint64 limit = std::numeric_limits<int>::max();
    m_timer.start(int(delayMs < 0 ? 0 : (delayMs > limit ? limit : delayMs)));
}
