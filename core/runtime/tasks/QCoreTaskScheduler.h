#pragma once

#include "IfTaskScheduler.h"
#include "QCoreTaskQueue.h"

#include <QMutex>
#include <QThread>
#include <QWaitCondition>

class IfTaskSchedulerObserver;

// One thread that runs tasks now or after a delay, one at a time, in due
// order. Its owner starts it with QThread::start and ends it with stop().
class QCoreTaskScheduler : public QThread, public IfTaskScheduler
{
    Q_DISABLE_COPY(QCoreTaskScheduler)

public:
    explicit QCoreTaskScheduler(IfTaskSchedulerObserver* observer = nullptr);
    ~QCoreTaskScheduler() override;

    bool query(const Uuid& id, void** out) override { return _query(id, out); }
    bool post(IfTask* task) override;
    bool postDelayed(qint64 delayMs, IfTask* task) override;

    // Lets the current task finish, runs onStopped in the thread and waits
    // for the thread to end. Never call it from the scheduler's own thread.
    void stop();
    // Releases every queued task without running it.
    void clear();

    virtual bool _query(const Uuid& id, void** out);

protected:
    void run() override;

private:
    bool m_stop = false;
    QMutex m_mutex;
    QWaitCondition m_wake;
    QCoreTaskQueue m_queue;
    IfTaskSchedulerObserver* m_observer;
};
