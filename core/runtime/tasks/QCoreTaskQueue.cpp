/*
 * Keeps counted task pointers in a first-in-first-out list and in a multimap keyed by due time and
 * address; each post adds a reference that a take moves to the caller, clear releases and
 * cancelAll leaves in place. nextDelay tells a waiting owner how long it may sleep.
 */
#include "QCoreTaskQueue.h"

#include "IfTask.h"
#include "IfTaskCancellable.h"
#include "QCoreClock.h"
#include "QIfPtr.h"

namespace {

// Moves the queue's reference on `task` into *out, releasing what *out held.
void handOver(IfTask* task, IfTask** out)
{
    IfTask* previous = *out;
    *out = task;
    if (previous)
        previous->decRef();
}

} // namespace

QCoreTaskQueue::QCoreTaskQueue()
{
    QCoreClock::init();
}

QCoreTaskQueue::~QCoreTaskQueue()
{
    clear();
}

void QCoreTaskQueue::post(IfTask* task)
{
    task->incRef();
    m_immediate.push_back(task);
}

bool QCoreTaskQueue::postAt(qint64 due, IfTask* task)
{
    task->incRef();
    // multimap::insert places an equal key after the existing equal ones.
    auto it = m_timed.insert({TimedKey(due, reinterpret_cast<quintptr>(task)), task});
    // The scheduler wakes its thread only on true, since only a new first entry shortens its wait.
    return it == m_timed.begin();
}

bool QCoreTaskQueue::takeNext(qint64 now, IfTask** out)
{
    // Example: with A immediate and B due, the first take gives A and sets the flag, the next
    // skips the preference and gives B; when nothing is due, immediate tasks keep coming back to
    // back.
    const bool preferImmediate = !m_lastWasImmediate && !m_immediate.empty();
    if (!preferImmediate && takeDue(now, out)) {
        m_lastWasImmediate = 0;
        return true;
    }
    if (takeImmediate(out)) {
        m_lastWasImmediate = 1;
        return true;
    }
    return false;
}

bool QCoreTaskQueue::takeDue(qint64 now, IfTask** out)
{
    if (m_timed.empty())
        return false;
    auto first = m_timed.begin();
    // Only the earliest entry is checked: if it is not due, none is.
    if (first->first.first > now)
        return false;
    IfTask* task = first->second;
    m_timed.erase(first);
    handOver(task, out);
    return true;
}

bool QCoreTaskQueue::takeImmediate(IfTask** out)
{
    if (m_immediate.empty())
        return false;
    IfTask* task = m_immediate.front();
    m_immediate.pop_front();
    handOver(task, out);
    return true;
}

qint64 QCoreTaskQueue::nextDelay() const
{
    if (m_timed.empty())
        return kIdleDelayMsecs;
    // Example: first entry due at 1500 with now at 1000 gives 500; due at 900 gives 0.
    const qint64 delay = m_timed.begin()->first.first - QCoreClock::now();
    return delay < 0 ? 0 : delay;
}

void QCoreTaskQueue::swap(QCoreTaskQueue& other)
{
    std::swap(m_lastWasImmediate, other.m_lastWasImmediate);
    m_immediate.swap(other.m_immediate);
    m_timed.swap(other.m_timed);
}

void QCoreTaskQueue::cancelAll()
{
    const auto cancel = [](IfTask* task) {
        if (const auto cancellable = QIfPtr<IfTaskCancellable>::queryFrom(task))
            cancellable->cancel();
    };
    for (IfTask* task : m_immediate)
        cancel(task);
    for (auto& entry : m_timed)
        cancel(entry.second);
}

void QCoreTaskQueue::clear()
{
    // Empty the containers before releasing: a release may run destructors.
    std::deque<IfTask*> immediate;
    immediate.swap(m_immediate);
    std::multimap<TimedKey, IfTask*> timed;
    timed.swap(m_timed);
    for (IfTask* task : immediate)
        task->decRef();
    for (auto& entry : timed)
        entry.second->decRef();
}
