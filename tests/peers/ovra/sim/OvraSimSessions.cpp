/*
 * Keeps the open sessions by id and routes outgoing records through send. send cuts each payload
 * to the length set for its type by setTruncation, then hands it to the session. broadcast sends
 * to the logged-in sessions of one role. Session counts are kept in atomics, split into link 0 and
 * all other links.
 */
#include "OvraSimSessions.h"

#include "OvraSimSession.h"

namespace ovrasim {

void OvraSimSessions::add(const SessionPtr& session)
{
    // A duplicate id leaves the existing session and the counts unchanged.
    if (m_sessions.emplace(session->id(), session).second)
        ++m_count[session->link() == 0 ? 0 : 1];
}

void OvraSimSessions::remove(int id)
{
    auto it = m_sessions.find(id);
    if (it == m_sessions.end())
        return;
    // The count drops before the erase, while the entry still holds the session.
    --m_count[it->second->link() == 0 ? 0 : 1];
    m_sessions.erase(it);
}

OvraSimSessions::SessionPtr OvraSimSessions::find(int id) const
{
    auto it = m_sessions.find(id);
    return it == m_sessions.end() ? nullptr : it->second;
}

std::vector<OvraSimSessions::SessionPtr> OvraSimSessions::list() const
{
    std::vector<SessionPtr> sessions;
    sessions.reserve(m_sessions.size());
    for (const auto& entry : m_sessions)
        sessions.push_back(entry.second);
    return sessions;
}

bool OvraSimSessions::send(OvraSimSession& session, uint32_t type, std::vector<uint8_t> payload) const
{
    auto cut = m_truncations.find(type);
    // The payload is a copy, so cutting it leaves the caller's bytes alone; with a limit of 3, a
    // 10-byte payload leaves as 3 bytes with length 3 in its header.
    if (cut != m_truncations.end() && payload.size() > cut->second)
        payload.resize(cut->second);
    return session.send(type, payload);
}

void OvraSimSessions::broadcast(OvraSimRole role, uint32_t type, const std::vector<uint8_t>& payload) const
{
    for (const auto& entry : m_sessions) {
        OvraSimSession& session = *entry.second;
        if (session.state().role == role && session.state().loggedIn)
            send(session, type, payload);
    }
}

void OvraSimSessions::setTruncation(uint32_t type, int length)
{
    if (length < 0)
        m_truncations.erase(type);
    else
        m_truncations[type] = size_t(length);
}

} // namespace ovrasim
