#pragma once

#include "IfObjectProxyObserver.h"
#include "QCoreTask.h"
#include "QIfPtr.h"
#include "QObjectProxyObserverHandler.h"
#include "Uuid.h"
#include "UuidHash.h"

#include <QMutex>
#include <QtGlobal>

#include <deque>
#include <unordered_map>

class IfTaskQueue;

// The provider side of an object proxy: collects the messages that clients
// send to the proxy and, on the provider's own task queue, hands each to the
// handler filed for its interface. Providers derive from it and file their
// handlers with addHandler. The handler filed for IfCmdBase serves every
// message that has no handler of its own; a message that no handler takes
// is cancelled.
//
// attach, detach and addHandler are the provider's own calls, made from one
// thread at a time; handle may come from any thread.
class QObjectProxyObserver : public IfObjectProxyObserver
{
    Q_DISABLE_COPY(QObjectProxyObserver)

public:
    // `source` is passed to every handler.
    QObjectProxyObserver(IfTaskQueue* queue, int source);
    // Stops dispatching, detaches (cancelling what waits) and deletes the
    // handlers.
    ~QObjectProxyObserver() override;

    void handle(IfMsgBase* message) override;
    bool attach(IfObjectProxyService* service) override;
    bool attach(IfObjectManager* manager, const QString& name) override;
    bool detach() override;

    bool isAttached();
    int source() const { return m_source; }

    // Files (owner->*method) for the messages of interface IfX; false when
    // IfX already has a handler.
    template <class Owner, class IfX>
    bool addHandler(Owner* owner, void (Owner::*method)(int, IfX*))
    {
        QMutexLocker lock(&m_mutex);
        if (m_handlers.count(IfX::IID))
            return false;
        m_handlers.emplace(IfX::IID, new QObjectProxyObserverHandler<Owner, IfX>(owner, method));
        return true;
    }

protected:
    // The proxy service attached to, with one reference for the caller;
    // empty while detached.
    QIfPtr<IfObjectProxyService> attachedService();

private:
    // One message per run, in the queue's thread.
    void dispatch();
    // Cancels and releases every waiting message.
    void cancelPending();

    QMutex m_mutex;
    int m_source;
    QCoreTask m_dispatchTask;
    // Owned; deleted with the observer.
    std::unordered_map<Uuid, IfObjectProxyObserverHandler*, UuidHash> m_handlers;
    // One reference each, in arrival order.
    std::deque<IfMsgBase*> m_pending;
    // One reference while attached.
    IfObjectProxyService* m_service = nullptr;
};
