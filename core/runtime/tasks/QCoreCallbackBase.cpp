/*
 * Counts references for callback objects and answers their interface queries; the count starts at
 * zero, so the first holder's incRef makes it one, and the decRef that ends the last reference
 * deletes the object.
 */
#include "QCoreCallbackBase.h"

#include "IfNotify.h"
#include "QueryAnswer.h"

QCoreCallbackBase::QCoreCallbackBase(IfNotify* notifier)
    : m_notifier(notifier)
{
}

QCoreCallbackBase::~QCoreCallbackBase() = default;

int QCoreCallbackBase::incRef()
{
    m_refCount.fetch_add(1, std::memory_order_relaxed);
    // The fixed result is what IfUnknownObject asks for; it is not the count.
    return 1;
}

int QCoreCallbackBase::decRef()
{
    if (m_refCount.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        delete static_cast<IfCallback*>(this);
        return 0;
    }
    return 1;
}

bool QCoreCallbackBase::_query(const Uuid& id, void** out)
{
    // A null out returns false without writing, as query's contract requires.
    if (!out)
        return false;
    if (id == IfUnknownObject::IID || id == IfCallback::IID)
        return QueryAnswer::giveCounted<IfCallback>(out, this);
    if (id == IfCallbackProxy::IID)
        return QueryAnswer::giveCounted<IfCallbackProxy>(out, this);
    return QueryAnswer::refuse(out);
}

void QCoreCallbackBase::subscribe()
{
    if (m_notifier)
        m_notifier->subscribe(this, 0);
}

void QCoreCallbackBase::unsubscribe()
{
    if (m_notifier)
        m_notifier->unsubscribe(this, 0);
}
