#pragma once

#include "IfTaskScheduler.h"
#include "ManualTaskQueue.h"

// A task scheduler for tests: every task, delayed or not, waits in a manual
// queue until the test runs it.
class ManualTaskScheduler final : public IfTaskScheduler
{
public:
    bool query(const Uuid&, void**) override { return false; }
    bool post(IfTask* task) override { return m_queue.post(task); }
    bool postDelayed(qint64, IfTask* task) override { return m_queue.post(task); }

    int size() const { return m_queue.size(); }
    void runAll() { m_queue.runAll(); }
    void drop() { m_queue.drop(); }

private:
    ManualTaskQueue m_queue;
};
