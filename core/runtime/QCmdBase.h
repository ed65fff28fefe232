#pragma once

#include "IfCmd.h"
#include "QCoreRefCounted.h"
#include "QNotify.h"
#include "QueryAnswer.h"

#include <QtGlobal>

#include <atomic>
#include <type_traits>

// A command over its own interface IfX: the completion notifier, the state
// and the reference count. The state leaves Pending exactly once, by one
// compare-and-swap, so a complete and a cancel racing on two threads have
// one winner, and only the winner fires the notifier.
template <class IfX>
class QCmdBase : public QCoreRefCounted<IfX>
{
    static_assert(std::is_base_of_v<IfCmdBase, IfX>, "a command implements an IfCmdBase interface");

public:
    using Interface = IfX;

    bool query(const Uuid& id, void** out) override { return _query(id, out); }
    const Uuid* iid() override { return &IfX::IID; }
    const char* name() override { return nullptr; }
    bool isCommand() override { return true; }
    bool isPending() override { return state() == IfCmdBase::Pending; }
    void cancel() override { finish(IfCmdBase::Cancelled); }

    IfNotify* notify() override { return &m_notify; }
    int state() override { return m_state.load(std::memory_order_acquire); }
    bool isDone() override { return state() != IfCmdBase::Pending; }
    bool isSucceeded() override { return state() == IfCmdBase::Succeeded; }
    void complete(bool ok) override { finish(ok ? IfCmdBase::Succeeded : IfCmdBase::Failed); }

    virtual bool _query(const Uuid& id, void** out)
    {
        if (!out)
            return false;
        if (id == IfX::IID || id == IfCmdBase::IID || id == IfMsgBase::IID || id == IfUnknownObject::IID
            || (std::is_base_of_v<IfCmd, IfX> && id == IfCmd::IID))
            return QueryAnswer::giveCounted<IfX>(out, this);
        return QueryAnswer::refuse(out);
    }

protected:
    QCmdBase() = default;
    ~QCmdBase() override = default;

private:
    Q_DISABLE_COPY(QCmdBase)

    void finish(int to)
    {
        int expected = IfCmdBase::Pending;
        if (!m_state.compare_exchange_strong(expected, to, std::memory_order_acq_rel, std::memory_order_acquire))
            return;
        // A subscriber may drop the last reference from within its call:
        // the command stays alive until the notifier is done with it.
        const bool counted = this->refCount() > 0;
        if (counted)
            this->incRef();
        m_notify.notify(nullptr, nullptr, 0);
        if (counted)
            this->decRef();
    }

    QNotify m_notify;
    std::atomic<int> m_state{IfCmdBase::Pending};
};
