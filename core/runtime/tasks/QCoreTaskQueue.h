#pragma once

#include <QtGlobal>

#include <deque>
#include <map>
#include <utility>

class IfTask;

// The due-time queue of a task-scheduler thread. Not thread-safe: its owner
// locks around every call. Each entry holds one reference on its task.
class QCoreTaskQueue
{
    Q_DISABLE_COPY(QCoreTaskQueue)

public:
    QCoreTaskQueue();
    ~QCoreTaskQueue();

    void post(IfTask* task);
    // True when the new entry became the first of the timed list.
    bool postAt(qint64 due, IfTask* task);

    // Immediate and due tasks alternate, starting with an immediate one, so
    // neither kind starves the other. The taken reference moves to *out.
    bool takeNext(qint64 now, IfTask** out);
    bool takeDue(qint64 now, IfTask** out);
    bool takeImmediate(IfTask** out);

    // Milliseconds until the first timed entry is due (0 when overdue),
    // 30000 when nothing is timed.
    qint64 nextDelay() const;
    void clear();
    // Cancels every queued task that can be cancelled (a synchronous call
    // whose caller waits for it), so that no caller waits for a task that
    // will never run. The entries stay queued.
    void cancelAll();
    // Exchanges the contents, so an owner can release tasks outside its lock.
    void swap(QCoreTaskQueue& other);

    bool isEmpty() const { return m_immediate.empty() && m_timed.empty(); }
    bool hasTimed() const { return !m_timed.empty(); }

    static constexpr qint64 kIdleDelayMsecs = 30000;

private:
    // Timed entries sorted by due time, then by task address (unsigned); an
    // entry equal in both keys goes after the existing ones.
    using TimedKey = std::pair<qint64, quintptr>;

    int m_lastWasImmediate = 0;
    std::deque<IfTask*> m_immediate;
    std::multimap<TimedKey, IfTask*> m_timed;
};
