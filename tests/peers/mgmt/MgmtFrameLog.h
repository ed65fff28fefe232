#pragma once

#include "MgmtLogEntry.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

namespace mgmtsim {

// The server's log of connections and frames, safe to read from any thread
// while the server adds to it. Tests wait on it instead of sleeping.
class MgmtFrameLog
{
public:
    using Condition = std::function<bool(const std::vector<MgmtLogEntry>&)>;
    using Listener = std::function<void(const MgmtLogEntry&)>;

    MgmtFrameLog() = default;
    MgmtFrameLog(const MgmtFrameLog&) = delete;
    MgmtFrameLog& operator=(const MgmtFrameLog&) = delete;

    // Called for every entry, on the server's thread, after it was added.
    void setListener(Listener listener);
    void add(MgmtLogEntry entry);

    std::vector<MgmtLogEntry> entries() const;
    void clear();
    // True as soon as condition holds for the entries, false when timeout
    // passes first. The condition runs under the log's lock: it must not
    // call back into the log.
    bool waitFor(const Condition& condition, std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::vector<MgmtLogEntry> m_entries;
    Listener m_listener;
};

} // namespace mgmtsim
