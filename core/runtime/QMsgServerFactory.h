#pragma once

#include "IfMsgServerFactory.h"
#include "QMsgSocket.h"

namespace boost { namespace asio { class io_context; } }

// Creates message servers over the network thread's socket service. No TLS
// context is configured, so every request for TLS fails.
class QMsgServerFactory final : public IfMsgServerFactory
{
    Q_DISABLE_COPY(QMsgServerFactory)

public:
    explicit QMsgServerFactory(boost::asio::io_context& context);

    bool create(int id, IfMsgServerObserver* serverObserver, IfMsgSocketObserver* socketObserver,
                IfMsgServer** out, bool tls) override;

    // The largest payload a frame received by an accepted socket may
    // announce, for servers created from now on. Set before the network
    // thread starts.
    void setMaxFrameLength(quint32 bytes) { m_maxFrameLength = bytes; }
    quint32 maxFrameLength() const { return m_maxFrameLength; }

private:
    boost::asio::io_context& m_context;
    boost::asio::ssl::context* m_tlsContext = nullptr;
    quint32 m_maxFrameLength = QMsgSocket::kDefaultMaxFrameLength;
};
