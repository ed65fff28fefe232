#pragma once

#include "IfTaskCancellable.h"
#include "QueryAnswer.h"

#include <QDeadlineTimer>
#include <QMutex>
#include <QWaitCondition>

#include <atomic>
#include <limits>

// The shared part of a synchronous cross-thread call: the queue's thread runs
// the call under the task's mutex and stores the result; the caller waits for
// it. Cancelled before it runs, the task calls nothing and the caller gets its
// fallback.
template <class R>
class QCoreFunctionTaskBase : public IfTaskCancellable
{
    Q_DISABLE_COPY(QCoreFunctionTaskBase)

public:
    // A wait with this time-out has no limit.
    static constexpr unsigned long kForever = std::numeric_limits<unsigned long>::max();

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

    void cancel() override
    {
        QMutexLocker lock(&m_mutex);
        m_cancelled = true;
        // A caller already waiting takes its fallback now.
        m_condition.wakeAll();
    }

    ~QCoreFunctionTaskBase() override = default;

    // The result once the call ran; the fallback when the task was cancelled
    // or `timeoutMs` ran out first. Wake-ups that find neither done nor
    // cancelled go back to waiting for what is left of the time.
    virtual R wait(unsigned long timeoutMs, const R& fallback)
    {
        QMutexLocker lock(&m_mutex);
        const QDeadlineTimer deadline = timeoutMs == kForever
            ? QDeadlineTimer(QDeadlineTimer::Forever)
            : QDeadlineTimer(qint64(timeoutMs));
        while (!m_cancelled && !m_done) {
            if (!m_condition.wait(&m_mutex, deadline))
                break;
        }
        if (m_cancelled)
            return fallback;
        return m_done ? m_result : fallback;
    }

    virtual bool isDone()
    {
        QMutexLocker lock(&m_mutex);
        return m_done;
    }

    virtual bool _query(const Uuid& id, void** out)
    {
        if (!out)
            return false;
        if (id == IfUnknownObject::IID || id == IfTaskCancellable::IID)
            return QueryAnswer::giveCounted<IfTaskCancellable>(out, this);
        return QueryAnswer::refuse(out);
    }

protected:
    QCoreFunctionTaskBase() = default;

    // The body of each task's execute: runs `call` under the mutex unless
    // cancelled, then marks the task done and wakes every waiter.
    template <class Call>
    void executeCall(Call&& call)
    {
        QMutexLocker lock(&m_mutex);
        if (!m_cancelled)
            m_result = call();
        m_done = true;
        m_condition.wakeAll();
    }

    std::atomic<int> m_refCount{0};
    QMutex m_mutex;
    bool m_done = false;
    bool m_cancelled = false;
    QWaitCondition m_condition;
    R m_result{};
};
