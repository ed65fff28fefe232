#pragma once

#include "IfCallback.h"
#include "IfCallbackProxy.h"

#include <QtGlobal>

#include <atomic>

class IfNotify;

// What every callback object shares: its reference count, the notifier it
// listens to (not counted) and its subscription there with cookie 0. Each
// final class subscribes itself as the last step of its constructor, once it
// can take calls.
class QCoreCallbackBase : public IfCallback, public IfCallbackProxy
{
    Q_DISABLE_COPY(QCoreCallbackBase)

public:
    bool query(const Uuid& id, void** out) override { return _query(id, out); }
    int incRef() override;
    int decRef() override;
    IfNotify* notifier() override { return m_notifier; }

    int refCount() const { return m_refCount.load(std::memory_order_acquire); }

    virtual bool _query(const Uuid& id, void** out);

protected:
    explicit QCoreCallbackBase(IfNotify* notifier);
    ~QCoreCallbackBase() override;

    void subscribe();
    // Ends the subscription; called by disconnect once the callback is inert,
    // outside its own mutex (the notifier may be calling it right now).
    void unsubscribe();

private:
    std::atomic<int> m_refCount{0};
    IfNotify* m_notifier;
};
