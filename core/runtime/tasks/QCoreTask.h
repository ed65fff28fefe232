#pragma once

#include "QCoreTaskMethod.h"

#include <QtGlobal>

class IfTaskQueue;
class IfTaskScheduler;

// A task slot that an object uses to post or schedule one of its own member
// functions. Not locked: the owner uses it from one thread at a time.
class QCoreTask
{
    Q_DISABLE_COPY(QCoreTask)

public:
    // Over a scheduler both post and start work.
    explicit QCoreTask(IfTaskScheduler* scheduler);
    // Over a plain queue only post works; start does nothing.
    explicit QCoreTask(IfTaskQueue* queue);
    virtual ~QCoreTask();

    template <class T>
    void setMethod(T* object, void (T::*member)())
    {
        stop();
        auto* task = new QCoreTaskMethod<T>(object, member);
        task->incRef();
        m_task = task;
    }

    void post();
    // One-shot: a task that must repeat starts itself again when it runs.
    void start(qint64 delayMs);
    // Cancels the bound task: an entry already queued stays but does nothing.
    void stop();

    bool isBound() const { return m_task != nullptr; }

private:
    IfTaskCancellable* m_task = nullptr;
    IfTaskQueue* m_queue = nullptr;
    IfTaskScheduler* m_scheduler = nullptr;
};
