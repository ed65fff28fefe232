#pragma once

#include "IfTask.h"
#include "IfTaskQueue.h"

#include <deque>

// A task queue for tests: keeps what is posted (one reference each) until the
// test runs or drops it, so the test decides when deliveries happen.
class ManualTaskQueue final : public IfTaskQueue
{
public:
    ManualTaskQueue() = default;
    ManualTaskQueue(const ManualTaskQueue&) = delete;
    ManualTaskQueue& operator=(const ManualTaskQueue&) = delete;
    ~ManualTaskQueue() { drop(); }

    bool query(const Uuid&, void**) override { return false; }
    bool post(IfTask* task) override
    {
        task->incRef();
        m_tasks.push_back(task);
        return true;
    }

    int size() const { return int(m_tasks.size()); }

    void runAll()
    {
        while (!m_tasks.empty()) {
            IfTask* task = m_tasks.front();
            m_tasks.pop_front();
            task->execute();
            task->decRef();
        }
    }

    void drop()
    {
        std::deque<IfTask*> dropped;
        dropped.swap(m_tasks);
        for (IfTask* task : dropped)
            task->decRef();
    }

private:
    std::deque<IfTask*> m_tasks;
};
