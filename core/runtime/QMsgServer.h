#pragma once

#include "IfMsgServer.h"
#include "QCoreRefCounted.h"
#include "QMsgSocket.h"

#include <boost/asio/ip/tcp.hpp>

#include <string>

class IfMsgServerObserver;
class IfMsgSocketObserver;

// Listens on one address and hands every accepted connection over as a
// message socket, numbered 1, 2, 3, ... in the order the accepts started.
// Lives on the network thread and takes no locks; the pending accept holds a
// reference.
class QMsgServer final : public QCoreRefCounted<IfMsgServer>
{
    Q_DISABLE_COPY(QMsgServer)

public:
    // `tls` (may be null: plain TCP) must outlive the server and its sockets.
    QMsgServer(boost::asio::io_context& context, int id, IfMsgServerObserver* serverObserver,
               IfMsgSocketObserver* socketObserver, boost::asio::ssl::context* tls = nullptr,
               quint32 maxFrameLength = QMsgSocket::kDefaultMaxFrameLength);
    ~QMsgServer() override;

    // IfMsgServer
    bool query(const Uuid& id, void** out) override { return _query(id, out); }
    int id() override { return m_id; }
    bool listen(quint16 port) override;
    bool listen(const char* address, quint16 port) override;
    quint16 port() override { return m_port; }
    int state() override { return m_state; }
    void close() override;
    const char* errorText() override { return m_errorText.c_str(); }

    virtual bool _query(const Uuid& id, void** out);

private:
    bool listenOn(const boost::asio::ip::address& address);
    void startAccept();
    void onAccepted(const boost::system::error_code& error, QMsgSocket* socket);
    void serverError(const boost::system::error_code& error);
    void setState(int state);

    boost::asio::io_context& m_context;
    int m_id;
    int m_nextSocketId = 1;
    quint16 m_port = 0;
    int m_state = Idle;
    std::string m_errorText;
    IfMsgServerObserver* m_serverObserver;
    IfMsgSocketObserver* m_socketObserver;
    boost::asio::ip::tcp::acceptor m_acceptor;
    boost::asio::ssl::context* m_tlsContext;
    quint32 m_maxFrameLength;
};
