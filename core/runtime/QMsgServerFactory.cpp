/*
 * Builds message servers on the network thread, each taking the factory's current frame limit, and
 * hands one to the caller through out; a null out, or TLS asked for while no TLS context is set,
 * yields false.
 */
#include "QMsgServerFactory.h"

#include "QMsgServer.h"
#include "QNetworkThreadCheck.h"

QMsgServerFactory::QMsgServerFactory(boost::asio::io_context& context)
    : m_context(context)
{
}

bool QMsgServerFactory::create(int id, IfMsgServerObserver* serverObserver, IfMsgSocketObserver* socketObserver,
                               IfMsgServer** out, bool tls)
{
    KOV_ASSERT_NETWORK_THREAD(m_context, "QMsgServerFactory::create");
    if (!out || (tls && !m_tlsContext))
        return false;
    auto* server = new QMsgServer(m_context, id, serverObserver, socketObserver, tls ? m_tlsContext : nullptr,
                                  m_maxFrameLength);
    // This reference goes to the caller along with out.
    server->incRef();
    *out = server;
    return true;
}
