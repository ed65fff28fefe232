/*
 * Builds message sockets for the network thread and hands each out after one incRef; a null output
 * pointer, or TLS asked without a TLS context, returns false.
 */
#include "QMsgSocketFactory.h"

#include "QNetworkThreadCheck.h"

QMsgSocketFactory::QMsgSocketFactory(boost::asio::io_context& context)
    : m_context(context)
{
}

bool QMsgSocketFactory::create(int id, IfMsgSocketObserver* observer, IfMsgSocket** out, bool tls)
{
    KOV_ASSERT_NETWORK_THREAD(m_context, "QMsgSocketFactory::create");
    if (!out || (tls && !m_tlsContext))
        return false;
    auto* socket = new QMsgSocket(m_context, id, observer, tls ? m_tlsContext : nullptr, m_maxFrameLength);
    socket->incRef();
    *out = socket;
    return true;
}
