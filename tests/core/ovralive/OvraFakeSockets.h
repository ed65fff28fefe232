/*
 * Fake message sockets that record everything the connection sends and let the test push link
 * states and received records into the observer each socket was given, plus a factory that creates
 * them and keeps each one for later lookup by link id. The connection asks the factory for a
 * socket, then calls connect and send on it. The test drives it through setState and deliver and
 * reads back what was sent. After close the socket forgets its observer, so later test input
 * reaches nobody.
 */
#pragma once

// A socket factory and message sockets that stand in for the network layer
// in white-box tests of the Ovra connection: the test drives the link states
// and the received records by hand and reads what the connection sent.

#include "IfMsgSocket.h"
#include "IfMsgSocketFactory.h"
#include "IfMsgSocketObserver.h"
#include "QCoreRefCounted.h"
#include "QIfPtr.h"
#include "QueryAnswer.h"

#include <QByteArray>
#include <QList>

#include <string>
#include <vector>

namespace ovratest {

struct SentRecord
{
    quint32 type;
    QByteArray payload;
};

class FakeSocket final : public QCoreRefCounted<IfMsgSocket>
{
public:
    FakeSocket(int id, IfMsgSocketObserver* observer) : m_id(id), m_observer(observer) {}

    bool query(const Uuid& id, void** out) override
    {
        if (!out)
            return false;
        // Only the unknown-object and socket interfaces are answered; every other id is refused
        // through QueryAnswer.
        if (id == IfUnknownObject::IID || id == IfMsgSocket::IID)
            return QueryAnswer::giveCounted<IfMsgSocket>(out, this);
        return QueryAnswer::refuse(out);
    }
    int id() override { return m_id; }
    int state() override { return m_state; }
    const char* errorText() override { return m_error.c_str(); }
    void setObserver(IfMsgSocketObserver* observer, int id) override
    {
        m_observer = observer;
        m_id = id;
    }
    void setSendBufferSize(int) override {}
    void setReceiveBufferSize(int) override {}
    bool send(quint32 type, const void* data, quint32 length) override
    {
        // The payload bytes are copied, so the caller's buffer may be reused as soon as send
        // returns.
        m_sent.push_back({type, QByteArray(static_cast<const char*>(data), int(length))});
        return true;
    }
    void connect(const char* host, quint16 port) override
    {
        m_host = host;
        m_port = port;
        ++m_connects;
    }
    void disconnect() override {}
    void close() override
    {
        m_closed = true;
        // Dropping the observer makes later setState and deliver calls silent, though setState
        // still stores the state and error.
        m_observer = nullptr;
    }

    // Test side.
    void setState(int state, const std::string& error = std::string())
    {
        m_state = state;
        m_error = error;
        // State and error are stored before the observer is told, so an observer reading state()
        // or errorText() during onState sees the new values.
        if (m_observer)
            m_observer->onState(m_id, state);
    }
    void deliver(quint32 type, const QByteArray& payload)
    {
        if (m_observer)
            m_observer->onData(m_id, type, payload.constData(), quint32(payload.size()));
    }
    std::vector<SentRecord> sent(quint32 type) const
    {
        std::vector<SentRecord> out;
        // Records come back in the order they were sent, filtered by type.
        for (const SentRecord& record : m_sent)
            if (record.type == type)
                out.push_back(record);
        return out;
    }
    const std::vector<SentRecord>& allSent() const { return m_sent; }
    void clearSent() { m_sent.clear(); }
    const std::string& host() const { return m_host; }
    quint16 port() const { return m_port; }
    int connects() const { return m_connects; }
    bool isClosed() const { return m_closed; }

private:
    int m_id;
    IfMsgSocketObserver* m_observer;
    int m_state = IfMsgSocket::Idle;
    std::string m_error;
    std::vector<SentRecord> m_sent;
    std::string m_host;
    quint16 m_port = 0;
    int m_connects = 0;
    bool m_closed = false;
};

// Hands out fake sockets and keeps one reference on each; refuses the first
// `failures` requests.
class FakeSocketFactory final : public IfMsgSocketFactory
{
public:
    bool create(int id, IfMsgSocketObserver* observer, IfMsgSocket** out, bool tls) override
    {
        ++m_requests;
        // TLS requests and a null out are refused but still counted in requests(), and they do not
        // use up a pending failure.
        if (!out || tls)
            return false;
        // For example, after failNext(2) the next two valid requests return false and the third
        // creates a socket.
        if (m_failures > 0) {
            --m_failures;
            return false;
        }
        auto* socket = new FakeSocket(id, observer);
        // The reference taken here is the one handed to the caller through out.
        socket->incRef();
        *out = socket;
        m_sockets.emplace_back(socket);
        return true;
    }

    void failNext(int count) { m_failures = count; }
    int requests() const { return m_requests; }
    int created() const { return int(m_sockets.size()); }
    // The newest socket created for link `id`, or null.
    FakeSocket* last(int id) const
    {
        // Searching newest first means a link that reconnected yields its latest socket. The id is
        // read live, so a socket renamed by setObserver is found under its new id.
        for (auto it = m_sockets.rbegin(); it != m_sockets.rend(); ++it)
            if ((*it)->id() == id)
                return it->get();
        return nullptr;
    }
    // Every socket created so far, oldest first.
    std::vector<FakeSocket*> all() const
    {
        std::vector<FakeSocket*> out;
        for (const auto& socket : m_sockets)
            out.push_back(socket.get());
        return out;
    }
    // The number of sockets created for one link, which shows how often it was rebuilt.
    int count(int id) const
    {
        int n = 0;
        for (const auto& socket : m_sockets)
            n += socket->id() == id ? 1 : 0;
        return n;
    }

private:
    int m_failures = 0;
    int m_requests = 0;
    std::vector<QIfPtr<FakeSocket>> m_sockets;
};

} // namespace ovratest
