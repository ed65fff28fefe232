#pragma once

#include "IfTaskScheduler.h"
#include "QCoreTaskQueue.h"

#include <QMutex>
#include <QObject>
#include <QTimer>
#include <QtPlugin>

class QEvent;

// Lets Qt's casts (qobject_cast, qt_metacast) find the scheduler part.
Q_DECLARE_INTERFACE(IfTaskScheduler, "IfTaskScheduler")

// The control's task scheduler for the thread its object lives in (the GUI
// thread for the root's instance): any thread posts tasks, which then run in
// that thread, woken by posted events and one single-shot timer instead of a
// thread of its own. Not counted: its owner deletes it.
class QKovTaskScheduler : public QObject, public IfTaskScheduler
{
    Q_OBJECT
    Q_INTERFACES(IfTaskScheduler)
    Q_DISABLE_COPY(QKovTaskScheduler)

public:
    explicit QKovTaskScheduler(QObject* parent = nullptr);
    // Releases the tasks still queued without running them; a caller waiting
    // for one of them (a synchronous call) gets its fallback first.
    ~QKovTaskScheduler() override;

    // The ids of IfUnknownInterface and IfTaskScheduler only, not counted.
    bool query(const Uuid& id, void** out) override;
    bool post(IfTask* task) override;
    bool postDelayed(qint64 delayMs, IfTask* task) override;

    bool event(QEvent* event) override;

private slots:
    void runTimerTask();

private:
    // Runs every posted task, those posted while the loop runs included.
    void runPosted();
    // (Re)starts the timer; only ever from the scheduler's own thread.
    void restartTimer(qint64 delayMs);

    QCoreTaskQueue m_queue;
    QTimer m_timer;
    QMutex m_mutex;
};
