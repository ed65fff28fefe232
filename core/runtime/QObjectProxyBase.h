#pragma once

#include "IfMsgBase.h"
#include "IfObjectProxy.h"
#include "IfObjectProxyObserver.h"
#include "IfObjectProxyService.h"
#include "QNotify.h"
#include "QueryAnswer.h"

#include <QMutex>
#include <QtGlobal>

#include <atomic>
#include <type_traits>

// A named object with two sides: clients hold it through IfX (an
// IfObjectProxy) and send it messages, a provider attaches through IfXService
// (an IfObjectProxyService) to serve them. One reference count serves both
// sides. A message sent while no provider is attached is cancelled.
template <class IfX, class IfXService>
class QObjectProxyBase : public IfX, public IfXService
{
    static_assert(std::is_base_of_v<IfObjectProxy, IfX>, "the client side is an IfObjectProxy");
    static_assert(std::is_base_of_v<IfObjectProxyService, IfXService>, "the provider side is an IfObjectProxyService");

public:
    bool query(const Uuid& id, void** out) override { return _query(id, out); }

    int incRef() override
    {
        m_refCount.fetch_add(1, std::memory_order_relaxed);
        return 1;
    }

    int decRef() override
    {
        if (m_refCount.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            delete this;
            return 0;
        }
        return 1;
    }

    // Client side.
    bool isAttached() override
    {
        QMutexLocker lock(&m_mutex);
        return m_provider != nullptr;
    }

    IfNotify* stateNotify() override { return &m_stateNotify; }
    IfNotify* dataNotify() override { return &m_dataNotify; }

    void send(IfMsgBase* message) override
    {
        if (!message)
            return;
        QMutexLocker lock(&m_mutex);
        if (m_provider) {
            // The provider only queues it, so holding the lock is brief.
            m_provider->handle(message);
            return;
        }
        lock.unlock();
        // A cancelled command tells its sender at once; the sender may
        // react by sending again.
        message->cancel();
    }

    // Provider side.
    bool attach(IfObjectProxyObserver* provider) override
    {
        {
            QMutexLocker lock(&m_mutex);
            if (!provider || m_provider)
                return false;
            m_provider = provider;
        }
        m_stateNotify.notify();
        return true;
    }

    bool detach() override
    {
        {
            QMutexLocker lock(&m_mutex);
            if (!m_provider)
                return false;
            m_provider = nullptr;
        }
        m_stateNotify.notify();
        return true;
    }

    bool publish(void* data) override
    {
        if (!data)
            return false;
        m_dataNotify.notify(static_cast<IfUnknownObject*>(data), nullptr, 0);
        return true;
    }

    int refCount() const { return m_refCount.load(std::memory_order_acquire); }

    // Client side: IfUnknownObject, IfX and IfObjectProxy; provider side:
    // IfXService and IfObjectProxyService. Each adds a reference.
    virtual bool _query(const Uuid& id, void** out)
    {
        if (!out)
            return false;
        if (id == IfUnknownObject::IID || id == IfX::IID || id == IfObjectProxy::IID)
            return QueryAnswer::giveCounted<IfX>(out, this);
        if (id == IfXService::IID || id == IfObjectProxyService::IID)
            return QueryAnswer::giveCounted<IfXService>(out, this);
        return QueryAnswer::refuse(out);
    }

protected:
    QObjectProxyBase() = default;
    ~QObjectProxyBase() override = default;

    QMutex m_mutex;
    QNotify m_stateNotify;
    QNotify m_dataNotify;
    // Not counted: the provider detaches before it goes.
    IfObjectProxyObserver* m_provider = nullptr;

private:
    Q_DISABLE_COPY(QObjectProxyBase)

    std::atomic<int> m_refCount{0};
};
