#pragma once

#include "IfTask.h"
#include "QCoreCallbackBase.h"

#include <QMutex>

class IfTaskQueue;

// The part shared by the queued callbacks: a task that posts itself to the
// owner's queue and runs the owner's member there. The mutex guards what the
// callback keeps between the notifying thread and the queue's thread.
class QCoreCallbackQueuedBase : public QCoreCallbackBase, public IfTask
{
    Q_DISABLE_COPY(QCoreCallbackQueuedBase)

public:
    bool query(const Uuid& id, void** out) override { return _query(id, out); }
    int incRef() override { return QCoreCallbackBase::incRef(); }
    int decRef() override { return QCoreCallbackBase::decRef(); }

    bool _query(const Uuid& id, void** out) override;

protected:
    QCoreCallbackQueuedBase(IfNotify* notifier, IfTaskQueue* queue);
    ~QCoreCallbackQueuedBase() override;

    // Posts this callback's task once; the queue holds a reference until it ran.
    void post();

    QMutex m_mutex;

private:
    IfTaskQueue* m_queue;
};
