/*
 * Serves posted tasks from a private QThreadPool, wrapping each in a QCoreRunnable that keeps the
 * task alive until the pool deletes the wrapper after the run. Derived pools tune thread count and
 * idle expiry through the protected setters.
 */
#include "QCoreThreadPool.h"

#include "QCoreRunnable.h"
#include "QueryAnswer.h"

#include <QThreadPool>

namespace {

constexpr int kDefaultExpiryMsecs = 30000;

} // namespace

QCoreThreadPool::QCoreThreadPool()
    : m_pool(std::make_unique<QThreadPool>())
{
    m_pool->setExpiryTimeout(kDefaultExpiryMsecs);
}

QCoreThreadPool::~QCoreThreadPool()
{
    // Every started task finishes before the pool itself is destroyed.
    m_pool->waitForDone();
}

bool QCoreThreadPool::_query(const Uuid& id, void** out)
{
    if (!out)
        return false;
    if (id == IfUnknownInterface::IID || id == IfTaskQueue::IID)
        return QueryAnswer::give<IfTaskQueue>(out, this);
    return QueryAnswer::refuse(out);
}

bool QCoreThreadPool::post(IfTask* task)
{
    return post(task, 0);
}

bool QCoreThreadPool::post(IfTask* task, int priority)
{
    if (!task)
        return false;
    // The pool owns and deletes the wrapper after run, which drops the task reference it took.
    m_pool->start(new QCoreRunnable(task), priority);
    return true;
}

void QCoreThreadPool::waitForDone()
{
    m_pool->waitForDone();
}

int QCoreThreadPool::maxThreadCount() const
{
    return m_pool->maxThreadCount();
}

int QCoreThreadPool::expiryTimeout() const
{
    return m_pool->expiryTimeout();
}

void QCoreThreadPool::setMaxThreadCount(int count)
{
    // A count of 0 or -3 becomes 1.
    m_pool->setMaxThreadCount(qMax(1, count));
}

void QCoreThreadPool::setExpiryTimeout(int msecs)
{
    m_pool->setExpiryTimeout(msecs);
}
