/*
 * Keeps the record log behind one mutex and condition variable. add numbers, stores and announces
 * each entry; the queries copy out under the lock; waitFor re-tests a predicate on each wake. A
 * second mutex serialises adds and guards the observer.
 */
#include "OvraSimRecordLog.h"

#include <algorithm>

namespace ovrasim {

void OvraSimRecordLog::add(OvraSimLogEntry entry)
{
    // One add at a time, so that numbers, observer calls and the kept order agree.
    std::lock_guard<std::mutex> adding(m_observerMutex);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // seq comes from m_lastSeq, which only advances after the observer has run. The outer
        // observer mutex keeps a second add from taking the same number meanwhile.
        entry.seq = m_lastSeq + 1;
        entry.time = std::chrono::steady_clock::now();
    }
    // The observer has seen an entry before any waiter can.
    if (m_observer)
        m_observer(entry);
    {
        // The log's mutex is released around the observer call so that the observer can read the
        // log without deadlock.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lastSeq = entry.seq;
        m_entries.push_back(std::move(entry));
    }
    m_changed.notify_all();
}

void OvraSimRecordLog::clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // m_lastSeq is left alone, so numbers keep rising after a clear and an afterSeq taken earlier
    // still works.
    m_entries.clear();
}

OvraSimRecordLog::Entries OvraSimRecordLog::entries() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_entries;
}

OvraSimRecordLog::Entries OvraSimRecordLog::records(int link, uint32_t type) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Entries found;
    for (const OvraSimLogEntry& e : m_entries) {
        if (e.isRecord(link, type))
            found.push_back(e);
    }
    return found;
}

size_t OvraSimRecordLog::count(int link, uint32_t type) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return size_t(std::count_if(m_entries.begin(), m_entries.end(),
                                [&](const OvraSimLogEntry& e) { return e.isRecord(link, type); }));
}

uint64_t OvraSimRecordLog::lastSeq() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lastSeq;
}

bool OvraSimRecordLog::waitFor(const Predicate& predicate, std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // The predicate runs under the lock at once and after every notify or spurious wake; the
    // result is its last value.
    return m_changed.wait_for(lock, timeout, [&] { return predicate(m_entries); });
}

std::optional<OvraSimLogEntry> OvraSimRecordLog::waitForRecord(int link, uint32_t type,
                                                               std::chrono::milliseconds timeout,
                                                               uint64_t afterSeq) const
{
    std::optional<OvraSimLogEntry> found;
    waitFor(
        [&](const Entries& entries) {
            for (const OvraSimLogEntry& e : entries) {
                // Entries are kept in seq order, so the first match is the lowest-numbered one;
                // found stays empty on a time-out.
                if (e.seq > afterSeq && e.isRecord(link, type)) {
                    found = e;
                    return true;
                }
            }
            return false;
        },
        timeout);
    return found;
}

void OvraSimRecordLog::setObserver(Observer observer)
{
    std::lock_guard<std::mutex> lock(m_observerMutex);
    m_observer = std::move(observer);
}

} // namespace ovrasim
