/*
 * Holds one counted reference on the bound method task and hands it to the queue or scheduler; the
 * destructor stops it, so an entry still queued finds it cancelled.
 */
#include "QCoreTask.h"

#include "IfTaskScheduler.h"

QCoreTask::QCoreTask(IfTaskScheduler* scheduler)
    : m_queue(scheduler)
    , m_scheduler(scheduler)
{
}

QCoreTask::QCoreTask(IfTaskQueue* queue)
    : m_queue(queue)
{
}

QCoreTask::~QCoreTask()
{
    stop();
}

void QCoreTask::post()
{
    if (m_task && m_queue)
        m_queue->post(m_task);
}

void QCoreTask::start(qint64 delayMs)
{
    if (m_task && m_scheduler)
        m_scheduler->postDelayed(delayMs, m_task);
}

void QCoreTask::stop()
{
    if (!m_task)
        return;
    IfTaskCancellable* task = m_task;
    m_task = nullptr;
    task->cancel();
    task->decRef();
}
