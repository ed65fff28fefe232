#pragma once

#include "OvraSimLogEntry.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace ovrasim {

class OvraSimSession;

// The open connections of the simulated server, and the one way out for the
// records it sends (where the short-record fault applies). Used on the
// server's thread; only the counts may be read from anywhere.
class OvraSimSessions
{
public:
    using SessionPtr = std::shared_ptr<OvraSimSession>;

    OvraSimSessions() = default;
    OvraSimSessions(const OvraSimSessions&) = delete;
    OvraSimSessions& operator=(const OvraSimSessions&) = delete;

    void add(const SessionPtr& session);
    void remove(int id);
    SessionPtr find(int id) const;
    // A snapshot, so that closing while walking it is safe.
    std::vector<SessionPtr> list() const;
    int count(int link) const { return m_count[link == 0 ? 0 : 1].load(); }

    // Sends a record, cut to the length set for its type when there is one.
    bool send(OvraSimSession& session, uint32_t type, std::vector<uint8_t> payload) const;
    // Sends a record to every logged-in connection of the role.
    void broadcast(OvraSimRole role, uint32_t type, const std::vector<uint8_t>& payload) const;
    // Records of the type leave with at most `length` bytes; a negative length ends that.
    void setTruncation(uint32_t type, int length);

private:
    std::map<int, SessionPtr> m_sessions;
    std::map<uint32_t, size_t> m_truncations;
    std::atomic<int> m_count[2] = {{0}, {0}};
};

} // namespace ovrasim
