/*
 * Runs posted and delayed tasks on its own thread: post and postDelayed add to the queue under the
 * mutex and wake the thread, and run takes one task at a time, executing and releasing it with the
 * mutex unlocked. stop sets the flag under the mutex and joins the thread.
 */
#include "QCoreTaskScheduler.h"

#include "IfTask.h"
#include "IfTaskSchedulerObserver.h"
#include "QCoreClock.h"
#include "QueryAnswer.h"

QCoreTaskScheduler::QCoreTaskScheduler(IfTaskSchedulerObserver* observer)
    : m_observer(observer)
{
}

QCoreTaskScheduler::~QCoreTaskScheduler()
{
    if (isRunning())
        stop();
    clear();
}

bool QCoreTaskScheduler::_query(const Uuid& id, void** out)
{
    if (!out)
        return false;
    if (id == IfUnknownInterface::IID || id == IfTaskScheduler::IID)
        return QueryAnswer::give<IfTaskScheduler>(out, this);
    return QueryAnswer::refuse(out);
}

bool QCoreTaskScheduler::post(IfTask* task)
{
    {
        QMutexLocker lock(&m_mutex);
        m_queue.post(task);
    }
    m_wake.wakeOne();
    return true;
}

bool QCoreTaskScheduler::postDelayed(qint64 delayMs, IfTask* task)
{
    bool first;
    {
        QMutexLocker lock(&m_mutex);
        first = m_queue.postAt(QCoreClock::now() + delayMs, task);
    }
    // Waking only for a new first entry is enough: a later entry is reached after the sleep
    // already bounded by the earlier one.
    if (first)
        m_wake.wakeOne();
    return true;
}

void QCoreTaskScheduler::stop()
{
    // From the scheduler's own thread, wait() would wait for itself.
    Q_ASSERT(QThread::currentThread() != this);
    {
        QMutexLocker lock(&m_mutex);
        m_stop = true;
    }
    m_wake.wakeOne();
    wait();
}

void QCoreTaskScheduler::clear()
{
    QCoreTaskQueue dropped;
    {
        QMutexLocker lock(&m_mutex);
        m_queue.swap(dropped);
    }
    // A caller waiting for a dropped call gets its fallback rather than
    // waiting for ever; `dropped` releases its tasks here, outside the lock.
    dropped.cancelAll();
}

void QCoreTaskScheduler::run()
{
    if (m_observer)
        m_observer->onStarted();

    IfTask* task = nullptr;
    QMutexLocker lock(&m_mutex);
    while (!m_stop) {
        if (m_queue.takeNext(QCoreClock::now(), &task)) {
            lock.unlock();
            task->execute();
            // Released before locking again: the last release may run a
            // destructor that posts to this scheduler.
            IfTask* done = task;
            task = nullptr;
            done->decRef();
            lock.relock();
        } else {
            // Sleeps until the first timed entry is due, at most 30 s when nothing is timed; a
            // post or stop wakes it sooner.
            m_wake.wait(&m_mutex, static_cast<unsigned long>(m_queue.nextDelay()));
        }
    }
    lock.unlock();

    if (m_observer)
        m_observer->onStopped();
}
