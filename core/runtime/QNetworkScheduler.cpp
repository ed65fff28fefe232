#include "QNetworkScheduler.h"

#include "IfTask.h"
#include "QCoreClock.h"
#include "QueryAnswer.h"

#include <boost/asio/post.hpp>

#include <chrono>

namespace {

// Runs one task taken from the queue and releases the queue's reference.
void runTaken(IfTask* task)
{
    task->execute();
    task->decRef();
}

} // namespace

QNetworkScheduler::QNetworkScheduler(boost::asio::io_context& context)
    : m_context(context)
    , m_timer(context)
{
}

QNetworkScheduler::~QNetworkScheduler()
{
    clear();
}

bool QNetworkScheduler::_query(const Uuid& id, void** out)
{
    if (!out)
        return false;
    if (id == IfUnknownInterface::IID || id == IfTaskScheduler::IID)
        return QueryAnswer::give<IfTaskScheduler>(out, this);
    return QueryAnswer::refuse(out);
}

bool QNetworkScheduler::post(IfTask* task)
{
    QMutexLocker lock(&m_mutex);
    m_queue.post(task);
    boost::asio::post(m_context, [this] { runPosted(); });
    return true;
}

void QNetworkScheduler::runPosted()
{
    // One handler per post; each empties the whole immediate list, so later
    // ones may find nothing to do.
    for (;;) {
        IfTask* task = nullptr;
        {
            QMutexLocker lock(&m_mutex);
            if (!m_queue.takeImmediate(&task))
                return;
        }
        runTaken(task);
    }
}

bool QNetworkScheduler::postDelayed(qint64 delayMs, IfTask* task)
{
    QMutexLocker lock(&m_mutex);
    if (m_queue.postAt(QCoreClock::now() + delayMs, task))
        armTimer();
    return true;
}

void QNetworkScheduler::armTimer()
{
    // Re-arming cancels the earlier wait, whose handler then sees the abort.
    m_timer.expires_after(std::chrono::milliseconds(m_queue.nextDelay()));
    m_timer.async_wait([this](const boost::system::error_code& error) { onTimer(error); });
}

void QNetworkScheduler::onTimer(const boost::system::error_code& error)
{
    if (error == boost::asio::error::operation_aborted)
        return;
    for (;;) {
        IfTask* task = nullptr;
        {
            QMutexLocker lock(&m_mutex);
            if (!m_queue.takeDue(QCoreClock::now(), &task))
                break;
        }
        runTaken(task);
    }
    QMutexLocker lock(&m_mutex);
    if (m_queue.hasTimed())
        armTimer();
}

void QNetworkScheduler::runDueAndClear()
{
    for (;;) {
        IfTask* task = nullptr;
        {
            QMutexLocker lock(&m_mutex);
            if (!m_queue.takeNext(QCoreClock::now(), &task))
                break;
        }
        runTaken(task);
    }
    clear();
}

void QNetworkScheduler::clear()
{
    QCoreTaskQueue dropped;
    {
        QMutexLocker lock(&m_mutex);
        m_queue.swap(dropped);
        m_timer.cancel();
    }
    // `dropped` releases its tasks here, outside the lock.
}
