#pragma once

#include "IfTaskScheduler.h"
#include "QCoreTaskQueue.h"

#include <QMutex>

#include <boost/asio/steady_timer.hpp>

// The task scheduler of the network thread: tasks posted or delayed from any
// thread run on the thread that runs the socket service, one at a time, in
// the order of the task queue. Its mutex guards the queue and the timer and
// is never held while a task runs.
class QNetworkScheduler final : public IfTaskScheduler
{
    Q_DISABLE_COPY(QNetworkScheduler)

public:
    explicit QNetworkScheduler(boost::asio::io_context& context);
    ~QNetworkScheduler();

    // IfTaskScheduler
    bool query(const Uuid& id, void** out) override { return _query(id, out); }
    bool post(IfTask* task) override;
    bool postDelayed(qint64 delayMs, IfTask* task) override;

    // Releases every queued task without running it and cancels the timer.
    void clear();
    // Runs what is due now (tasks posted or due meanwhile included), then
    // releases the later tasks and cancels the timer: a closing socket that
    // asked for its close at once still gets it, a task due in minutes does
    // not hold the thread.
    void runDueAndClear();

    virtual bool _query(const Uuid& id, void** out);

private:
    void runPosted();
    void armTimer();
    void onTimer(const boost::system::error_code& error);

    boost::asio::io_context& m_context;
    boost::asio::steady_timer m_timer;
    QCoreTaskQueue m_queue;
    QMutex m_mutex;
};
