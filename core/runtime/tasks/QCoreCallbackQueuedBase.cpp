/*
 * Gives the queued callbacks their task side: the interface query answers IfTask with this object,
 * and post hands it to the queue.
 */
#include "QCoreCallbackQueuedBase.h"

#include "IfTaskQueue.h"
#include "QueryAnswer.h"

QCoreCallbackQueuedBase::QCoreCallbackQueuedBase(IfNotify* notifier, IfTaskQueue* queue)
    : QCoreCallbackBase(notifier)
    , m_queue(queue)
{
}

QCoreCallbackQueuedBase::~QCoreCallbackQueuedBase() = default;

bool QCoreCallbackQueuedBase::_query(const Uuid& id, void** out)
{
    if (out && id == IfTask::IID)
        return QueryAnswer::giveCounted<IfTask>(out, this);
    return QCoreCallbackBase::_query(id, out);
}

void QCoreCallbackQueuedBase::post()
{
    // Without a queue nothing is posted, so execute never runs.
    if (m_queue)
        m_queue->post(this);
}
