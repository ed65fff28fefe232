#include "QCoreCallback.h"

#include "IfCallbackProxy.h"

QCoreCallback::QCoreCallback(IfTaskQueue* queue)
    : m_queue(queue)
{
}

QCoreCallback::~QCoreCallback()
{
    disconnectAll();
}

bool QCoreCallback::keep(IfCallbackProxy* proxy)
{
    proxy->incRef();
    m_proxies.push_back(proxy);
    return true;
}

void QCoreCallback::disconnect(IfNotify* notifier)
{
    // Taken out of the list first: a disconnect may reach the owner's code,
    // which may use this holder again.
    std::vector<IfCallbackProxy*> taken;
    std::vector<IfCallbackProxy*> kept;
    for (IfCallbackProxy* proxy : m_proxies)
        (proxy->notifier() == notifier ? taken : kept).push_back(proxy);
    if (taken.empty())
        return;
    m_proxies.swap(kept);
    for (IfCallbackProxy* proxy : taken) {
        proxy->disconnect();
        proxy->decRef();
    }
}

void QCoreCallback::disconnectAll()
{
    std::vector<IfCallbackProxy*> taken;
    taken.swap(m_proxies);
    for (IfCallbackProxy* proxy : taken) {
        proxy->disconnect();
        proxy->decRef();
    }
}
