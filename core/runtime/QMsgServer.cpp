/*
 * Listens on a TCP port through a boost::asio acceptor and keeps one accept pending at a time.
 * Each accepted QMsgSocket is started and handed to the server observer, and a fresh socket then
 * waits for the next connection. State changes go through setState, which tells the observer only
 * when the state really changes. Errors are kept as text and reported as the Error state. The
 * public calls assert that they run on the network thread of the io_context.
 */
#include "QMsgServer.h"

#include "IfMsgServerObserver.h"
#include "QIfPtr.h"
#include "QNetworkThreadCheck.h"
#include "QueryAnswer.h"

using boost::asio::ip::tcp;
using boost::system::error_code;

QMsgServer::QMsgServer(boost::asio::io_context& context, int id, IfMsgServerObserver* serverObserver,
                       IfMsgSocketObserver* socketObserver, boost::asio::ssl::context* tls,
                       quint32 maxFrameLength)
    : m_context(context)
    , m_id(id)
    , m_serverObserver(serverObserver)
    , m_socketObserver(socketObserver)
    , m_acceptor(context)
    , m_tlsContext(tls)
    , m_maxFrameLength(maxFrameLength)
{
}

QMsgServer::~QMsgServer() = default;

bool QMsgServer::_query(const Uuid& id, void** out)
{
    if (!out)
        return false;
    // Only IfUnknownObject and IfMsgServer are answered; any other identifier is refused.
    if (id == IfUnknownObject::IID || id == IfMsgServer::IID)
        return QueryAnswer::giveCounted<IfMsgServer>(out, this);
    return QueryAnswer::refuse(out);
}

bool QMsgServer::listen(quint16 port)
{
    KOV_ASSERT_NETWORK_THREAD(m_context, "QMsgServer::listen");
    // The port is stored first so that listenOn can bind it for either form of address.
    m_port = port;
    return listenOn(boost::asio::ip::address_v4::any());
}

bool QMsgServer::listen(const char* address, quint16 port)
{
    KOV_ASSERT_NETWORK_THREAD(m_context, "QMsgServer::listen");
    m_port = port;
    error_code error;
    // A null address is passed to the parser as an empty string; a parse error is reported and
    // nothing is opened.
    const boost::asio::ip::address parsed = boost::asio::ip::make_address(address ? address : "", error);
    if (error) {
        serverError(error);
        return false;
    }
    return listenOn(parsed);
}

bool QMsgServer::listenOn(const boost::asio::ip::address& address)
{
    error_code error;
    // The protocol follows the parsed address, so an IPv6 address gets an IPv6 acceptor.
    m_acceptor.open(address.is_v4() ? tcp::v4() : tcp::v6(), error);
    if (error) {
        // Also when it is open already: a running listener stays as it is.
        serverError(error);
        return false;
    }
    m_acceptor.bind(tcp::endpoint(address, m_port), error);
    if (!error)
        m_acceptor.set_option(tcp::acceptor::reuse_address(true), error);
    if (!error) {
        // Listening is reported before the listen call; if that call fails, serverError moves the
        // state on to Error.
        if (m_state != Listening)
            setState(Listening);
        m_acceptor.listen(boost::asio::socket_base::max_listen_connections, error);
    }
    if (error) {
        serverError(error);
        // What this call opened is closed again, so a later listen can retry.
        error_code ignored;
        m_acceptor.close(ignored);
        return false;
    }
    startAccept();
    return true;
}

void QMsgServer::startAccept()
{
    // Each socket gets the next id along with the server's socket observer, TLS context and frame
    // limit.
    QIfPtr<QMsgSocket> socket(new QMsgSocket(m_context, m_nextSocketId++, m_socketObserver, m_tlsContext,
                                             m_maxFrameLength));
    QMsgSocket* raw = socket.get();
    // The handler holds counted references to the server and the socket, which keeps both alive
    // until the accept completes.
    m_acceptor.async_accept(raw->tcpSocket(), [self = QIfPtr<QMsgServer>(this), socket = std::move(socket)](
                                                  const error_code& error) {
        self->onAccepted(error, socket.get());
    });
}

void QMsgServer::onAccepted(const error_code& error, QMsgSocket* socket)
{
    // An accept error ends the accept loop, because no further accept is started.
    if (error) {
        serverError(error);
        return;
    }
    // The socket is started before the observer sees it, and the next accept is queued only after
    // the observer returns.
    socket->startAccepted();
    if (m_serverObserver)
        m_serverObserver->onConnection(m_id, socket);
    startAccept();
}

void QMsgServer::close()
{
    KOV_ASSERT_NETWORK_THREAD(m_context, "QMsgServer::close");
    error_code error;
    m_acceptor.close(error);
    if (error)
        serverError(error);
    else if (m_state != Closed)
        setState(Closed);
    // With the observers cleared, an accept that completes after the close notifies nobody.
    m_serverObserver = nullptr;
    m_socketObserver = nullptr;
}

void QMsgServer::serverError(const error_code& error)
{
    m_errorText = error.message();
    if (m_state != Error)
        setState(Error);
}

void QMsgServer::setState(int state)
{
    // A repeated state is not reported again.
    if (m_state == state)
        return;
    m_state = state;
    if (m_serverObserver)
        m_serverObserver->onState(m_id, state);
}
