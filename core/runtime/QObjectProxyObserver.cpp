/*
 * Queues the messages that a proxy forwards and hands them one at a time, on the provider's task
 * queue, to a handler chosen by the message's interface id. handle takes a reference and posts the
 * dispatch task. dispatch pops one message, finds its handler under the mutex, calls the handler
 * outside the lock, and then releases the reference. attach hooks into the proxy service first and
 * only then records it, with its own reference, under the mutex. detach unhooks the proxy before
 * it empties the queue, so that from then on the proxy cancels new sends itself.
 */
#include "QObjectProxyObserver.h"

#include "IfCmdBase.h"
#include "IfMsgBase.h"
#include "IfObjectManager.h"
#include "IfObjectProxyService.h"

#include <QString>

QObjectProxyObserver::QObjectProxyObserver(IfTaskQueue* queue, int source)
    : m_source(source)
    , m_dispatchTask(queue)
{
    // handle posts once per queued message, and each dispatch run takes exactly one message.
    m_dispatchTask.setMethod(this, &QObjectProxyObserver::dispatch);
}

QObjectProxyObserver::~QObjectProxyObserver()
{
    // Stopped first, before the handlers that dispatch would call are deleted below.
    m_dispatchTask.stop();
    QObjectProxyObserver::detach();
    // What arrived while detached is cancelled too: its senders would wait
    // for ever otherwise.
    cancelPending();
    for (auto& entry : m_handlers)
        delete entry.second;
}

void QObjectProxyObserver::handle(IfMsgBase* message)
{
    if (!message)
        return;
    {
        QMutexLocker lock(&m_mutex);
        // The queue's reference is released later by dispatch or by cancelPending.
        message->incRef();
        m_pending.push_back(message);
    }
    m_dispatchTask.post();
}

bool QObjectProxyObserver::attach(IfObjectProxyService* service)
{
    // An observer serves one proxy at a time, so a second attach fails.
    if (!service || isAttached())
        return false;
    // Called outside the mutex: the proxy calls handle under its own lock.
    if (!service->attach(this))
        return false;
    // The reference is taken only after the proxy has accepted this observer; detach releases it.
    service->incRef();
    QMutexLocker lock(&m_mutex);
    m_service = service;
    return true;
}

bool QObjectProxyObserver::attach(IfObjectManager* manager, const QString& name)
{
    if (!manager || isAttached())
        return false;
    void* out = nullptr;
    // The reference that queryObject hands back is released below whether or not attach succeeds,
    // because attach takes its own.
    if (!manager->queryObject(name, IfObjectProxyService::IID, &out))
        return false;
    auto* service = static_cast<IfObjectProxyService*>(out);
    const bool attached = attach(service);
    service->decRef();
    return attached;
}

bool QObjectProxyObserver::detach()
{
    IfObjectProxyService* service;
    {
        // The pointer is taken and cleared under the lock, so a second detach finds null and
        // returns false.
        QMutexLocker lock(&m_mutex);
        service = m_service;
        m_service = nullptr;
    }
    if (!service)
        return false;
    // The proxy is unhooked before the queue is emptied, so later sends are cancelled by the proxy
    // instead of refilling the queue.
    service->detach();
    cancelPending();
    // Released last, after the proxy no longer points at this observer.
    service->decRef();
    return true;
}

bool QObjectProxyObserver::isAttached()
{
    QMutexLocker lock(&m_mutex);
    return m_service != nullptr;
}

QIfPtr<IfObjectProxyService> QObjectProxyObserver::attachedService()
{
    QMutexLocker lock(&m_mutex);
    return QIfPtr<IfObjectProxyService>(m_service);
}

void QObjectProxyObserver::cancelPending()
{
    std::deque<IfMsgBase*> dropped;
    {
        QMutexLocker lock(&m_mutex);
        // Swapped out under the lock, so handle can keep queueing while these messages are
        // cancelled.
        dropped.swap(m_pending);
    }
    // Outside the mutex: a cancelled command notifies its sender, who may
    // send again.
    for (IfMsgBase* message : dropped) {
        message->cancel();
        message->decRef();
    }
}

void QObjectProxyObserver::dispatch()
{
    IfMsgBase* message;
    {
        QMutexLocker lock(&m_mutex);
        // A run whose message was already removed by cancelPending finds the queue empty and
        // returns.
        if (m_pending.empty())
            return;
        message = m_pending.front();
        m_pending.pop_front();
    }
    // A command that ended while it waited (its sender cancelled it) is
    // only let go.
    if (message->isPending()) {
        IfObjectProxyObserverHandler* handler = nullptr;
        {
            QMutexLocker lock(&m_mutex);
            const Uuid* iid = message->iid();
            // A message with no interface id, or with no handler filed for its id, falls back to
            // the IfCmdBase handler.
            auto found = iid ? m_handlers.find(*iid) : m_handlers.end();
            if (found == m_handlers.end())
                found = m_handlers.find(IfCmdBase::IID);
            if (found != m_handlers.end())
                handler = found->second;
        }
        // Called outside the mutex, so the handler may send messages or file handlers without
        // blocking on this lock.
        if (handler)
            handler->handle(m_source, message);
        else
            message->cancel();
    }
    // The queue's reference is released whether the message was served, cancelled or skipped.
    message->decRef();
}
