#pragma once

#include "IfTask.h"
#include "IfTaskScheduler.h"

#include <QtGlobal>

#include <map>
#include <utility>

// A task scheduler for tests with a clock that only the test moves: tasks
// run, in due order, when advance() passes their time, on the test's thread.
class ClockedTaskScheduler final : public IfTaskScheduler
{
public:
    ClockedTaskScheduler() = default;
    ClockedTaskScheduler(const ClockedTaskScheduler&) = delete;
    ClockedTaskScheduler& operator=(const ClockedTaskScheduler&) = delete;
    ~ClockedTaskScheduler() { drop(); }

    bool query(const Uuid&, void**) override { return false; }
    bool post(IfTask* task) override { return postDelayed(0, task); }
    bool postDelayed(qint64 delayMs, IfTask* task) override
    {
        task->incRef();
        m_tasks.emplace(std::make_pair(m_now + qMax<qint64>(delayMs, 0), m_sequence++), task);
        return true;
    }

    qint64 now() const { return m_now; }
    int pending() const { return int(m_tasks.size()); }

    // Moves the clock on by `ms`, running every task that falls due on the
    // way (tasks posted meanwhile included) at its own time.
    void advance(qint64 ms)
    {
        const qint64 end = m_now + ms;
        while (!m_tasks.empty() && m_tasks.begin()->first.first <= end) {
            auto first = m_tasks.begin();
            m_now = first->first.first;
            IfTask* task = first->second;
            m_tasks.erase(first);
            task->execute();
            task->decRef();
        }
        m_now = end;
    }

    // Releases every queued task without running it.
    void drop()
    {
        std::multimap<Key, IfTask*> dropped;
        dropped.swap(m_tasks);
        for (auto& entry : dropped)
            entry.second->decRef();
    }

private:
    using Key = std::pair<qint64, quint64>;

    qint64 m_now = 0;
    quint64 m_sequence = 0;
    std::multimap<Key, IfTask*> m_tasks;
};
