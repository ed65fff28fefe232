#pragma once

#include "IfMsgSocketFactory.h"
#include "QMsgSocket.h"

namespace boost { namespace asio { class io_context; } }

// Creates message sockets over the network thread's socket service. No TLS
// context is configured, so every request for TLS fails.
class QMsgSocketFactory final : public IfMsgSocketFactory
{
    Q_DISABLE_COPY(QMsgSocketFactory)

public:
    explicit QMsgSocketFactory(boost::asio::io_context& context);

    bool create(int id, IfMsgSocketObserver* observer, IfMsgSocket** out, bool tls) override;

    // The largest payload a received frame may announce, for sockets created
    // from now on. Set before the network thread starts.
    void setMaxFrameLength(quint32 bytes) { m_maxFrameLength = bytes; }
    quint32 maxFrameLength() const { return m_maxFrameLength; }

private:
    boost::asio::io_context& m_context;
    boost::asio::ssl::context* m_tlsContext = nullptr;
    quint32 m_maxFrameLength = QMsgSocket::kDefaultMaxFrameLength;
};
