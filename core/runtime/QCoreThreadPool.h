#pragma once

#include "IfTaskQueue.h"

#include <QtGlobal>

#include <memory>

class QThreadPool;

// A task queue served by the threads of a pool of its own. Tasks run
// concurrently, so a task posted here must be safe to run beside the others.
// Owned by its creator, not counted.
class QCoreThreadPool : public IfTaskQueue
{
    Q_DISABLE_COPY(QCoreThreadPool)

public:
    // Idle threads end after 30000 ms unless a derived pool says otherwise.
    QCoreThreadPool();

    bool query(const Uuid& id, void** out) override { return _query(id, out); }
    // As post(task, 0).
    bool post(IfTask* task) override;
    virtual ~QCoreThreadPool();
    // Higher priorities run first while every thread is busy; always true.
    virtual bool post(IfTask* task, int priority);

    // Returns once every task started so far has finished.
    void waitForDone();

    int maxThreadCount() const;
    int expiryTimeout() const;

    virtual bool _query(const Uuid& id, void** out);

protected:
    // A maximum below 1 still runs one thread at a time.
    void setMaxThreadCount(int count);
    // Milliseconds an idle thread waits before it ends; negative: never.
    void setExpiryTimeout(int msecs);

private:
    std::unique_ptr<QThreadPool> m_pool;
};
