/*
 * Collects log entries under one mutex, wakes every waiter on each add and hands each new entry to
 * an optional listener.
 */
#include "MgmtFrameLog.h"

namespace mgmtsim {

void MgmtFrameLog::setListener(Listener listener)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_listener = std::move(listener);
}

void MgmtFrameLog::add(MgmtLogEntry entry)
{
    // The listener is copied under the lock and called after it is released, so a listener may
    // read the log itself; waiters are also woken outside the lock.
    Listener listener;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_entries.push_back(entry);
        listener = m_listener;
    }
    m_changed.notify_all();
    if (listener)
        listener(entry);
}

std::vector<MgmtLogEntry> MgmtFrameLog::entries() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_entries;
}

void MgmtFrameLog::clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_entries.clear();
}

bool MgmtFrameLog::waitFor(const Condition& condition, std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // wait_for tests the condition before it waits, so a condition already true returns at once.
    return m_changed.wait_for(lock, timeout, [&] { return condition(m_entries); });
}

} // namespace mgmtsim
