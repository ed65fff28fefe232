#pragma once

#include "OvraSimLogEntry.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

namespace ovrasim {

// The simulated server's log of connections and received records, for
// assertions. Thread-safe: the server's thread adds, tests read and wait.
class OvraSimRecordLog
{
public:
    using Entries = std::vector<OvraSimLogEntry>;
    using Predicate = std::function<bool(const Entries&)>;
    using Observer = std::function<void(const OvraSimLogEntry&)>;

    OvraSimRecordLog() = default;
    OvraSimRecordLog(const OvraSimRecordLog&) = delete;
    OvraSimRecordLog& operator=(const OvraSimRecordLog&) = delete;

    // Numbers and stamps the entry, keeps it and wakes every waiter.
    void add(OvraSimLogEntry entry);
    // Forgets the entries kept so far; numbering goes on.
    void clear();

    Entries entries() const;
    // Records of one type on one link (-1: either link), in order.
    Entries records(int link, uint32_t type) const;
    size_t count(int link, uint32_t type) const;
    // The number of the last entry added (0 before the first).
    uint64_t lastSeq() const;

    // Waits until the predicate, called with every kept entry under the
    // log's lock, holds; false when the time-out passed first.
    bool waitFor(const Predicate& predicate, std::chrono::milliseconds timeout) const;
    // Waits for the first record of the type on the link (-1: either) whose
    // number is above afterSeq.
    std::optional<OvraSimLogEntry> waitForRecord(int link, uint32_t type,
                                                 std::chrono::milliseconds timeout,
                                                 uint64_t afterSeq = 0) const;

    // Called with each new entry on the server's thread, before waiters see
    // it and outside the log's lock (it may read the log, not set the observer).
    void setObserver(Observer observer);

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    Entries m_entries;
    uint64_t m_lastSeq = 0;
    std::mutex m_observerMutex;
    Observer m_observer;
};

} // namespace ovrasim
