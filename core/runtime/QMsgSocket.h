#pragma once

#include "IfMsgSocket.h"
#include "QCoreRefCounted.h"
#include "QMsgSendBuffer.h"

#include <QByteArray>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>

#include <memory>
#include <string>

namespace boost { namespace asio { namespace ssl {
class context;
template <typename Stream> class stream;
} } }

class IfMsgSocketObserver;

// A framed TCP connection: resolves and connects to each address in turn,
// reads an 8-byte header and then the payload into one buffer handed to the
// observer, and drains a 4 MiB send buffer with one write at a time. Lives on
// the network thread and takes no locks; every pending operation holds a
// reference, so the socket lives until its last operation has completed.
class QMsgSocket final : public QCoreRefCounted<IfMsgSocket>
{
    Q_DISABLE_COPY(QMsgSocket)

public:
    // Received frames announcing more payload than this are an error.
    static constexpr quint32 kDefaultMaxFrameLength = 64u * 1024u * 1024u;
    // The system receive buffer of a connecting socket.
    static constexpr int kConnectReceiveBufferSize = 64000;
    // TCP keep-alive on every connection: after this many seconds without
    // traffic the system probes the peer, again after each interval, and
    // ends the connection (an error here) when that many probes went
    // unanswered. A host that died or a network that dropped the link is
    // found in about 11 s, where the connection would otherwise stand for ever.
    static constexpr int kKeepAliveIdleSeconds = 5;
    static constexpr int kKeepAliveIntervalSeconds = 2;
    static constexpr int kKeepAliveProbes = 3;

    // `tls` (may be null: plain TCP) must outlive the socket.
    QMsgSocket(boost::asio::io_context& context, int id, IfMsgSocketObserver* observer,
               boost::asio::ssl::context* tls = nullptr, quint32 maxFrameLength = kDefaultMaxFrameLength);
    ~QMsgSocket() override;

    // IfMsgSocket
    bool query(const Uuid& id, void** out) override { return _query(id, out); }
    int id() override { return m_id; }
    int state() override { return m_state; }
    const char* errorText() override { return m_errorText.c_str(); }
    void setObserver(IfMsgSocketObserver* observer, int id) override;
    void setSendBufferSize(int bytes) override;
    void setReceiveBufferSize(int bytes) override;
    bool send(quint32 type, const void* data, quint32 length) override;
    void connect(const char* host, quint16 port) override;
    void disconnect() override;
    void close() override;

    // Bytes that came in, and bytes that went out, over every stream of this
    // socket so far, counted as they move (also inside a frame still
    // arriving or leaving). On the network thread.
    quint64 receivedBytes() const { return m_receivedBytes + m_receivingBytes; }
    quint64 sentBytes() const { return m_sentBytes + m_sendingBytes; }
    // Where the last frame queued ends, counted as sentBytes counts: once
    // sentBytes reaches it, everything queued so far has gone out. Bytes
    // dropped by a close are no longer counted here.
    quint64 queuedBytes() const { return m_queuedBytes; }

    // While the observer's onData runs for a frame of more than 1 MiB: that
    // frame, whose bytes the observer was given. The observer may take its
    // buffer over (see QMsgBinFrameOffer), leaving it empty; null for
    // smaller frames and outside onData. On the network thread.
    QByteArray* largeFrame() { return m_largeFrameHandedOver ? &m_largeFrame : nullptr; }

    void setMaxFrameLength(quint32 bytes) { m_maxFrameLength = bytes; }
    quint32 maxFrameLength() const { return m_maxFrameLength; }

    // A frame whose first byte has arrived and which is not complete this
    // many milliseconds later ends the connection: a peer that stalls in the
    // middle of a frame, or sends it a byte at a time, would otherwise hold
    // it open for ever. The socket then closes its stream and reports an
    // error (recordTimedOut() is true until the next connect). Silence
    // between whole frames is no fault. 0, the default, waits for ever. On
    // the network thread.
    void setRecordTimeout(qint64 ms);
    qint64 recordTimeout() const { return m_recordTimeoutMs; }
    bool recordTimedOut() const { return m_recordTimedOut; }

    // Used by the message server: the TCP socket to accept into, and the
    // start of an accepted connection.
    boost::asio::ip::tcp::socket& tcpSocket() { return m_socket; }
    void startAccepted();

    virtual bool _query(const Uuid& id, void** out);

private:
    class ReceiveProgress;
    using Tls = boost::asio::ssl::stream<boost::asio::ip::tcp::socket&>;
    using Results = boost::asio::ip::tcp::resolver::results_type;

    void onResolved(unsigned generation, const boost::system::error_code& error, const Results& results);
    void connectNext(unsigned generation);
    void onConnected(unsigned generation, const boost::system::error_code& error);
    void startStream(unsigned generation, bool client);
    // Switches TCP keep-alive on for the connection that just stood. A
    // system that refuses is no fault: the link works without it.
    void enableKeepAlive();
    void readHeader(unsigned generation);
    // Called as received bytes arrive: the first byte of a frame starts its
    // deadline.
    void noteReceiving(unsigned generation, const boost::system::error_code& error, size_t transferred);
    void armRecordTimer(qint64 delayMs);
    void onRecordTimer();
    void stopRecordTimer();
    void onHeader(unsigned generation, const boost::system::error_code& error);
    void onPayload(unsigned generation, const boost::system::error_code& error);
    void startWrite();
    void onWritten(unsigned generation, const boost::system::error_code& error, size_t bytes);
    void shutdownTcp();
    // Forgets the previous connection's stream: pending operations of it are
    // ignored when they complete, and bytes queued for it are dropped once it
    // has carried data (a part-written frame would corrupt the next stream).
    void dropStream();
    // The handlers' share of the byte counts: what their operation moved.
    void countReceived(size_t bytes);
    void countSent(size_t bytes);
    void handleError(const boost::system::error_code& error);
    void handleError(const std::string& text);
    void setState(int state);
    bool isCurrent(unsigned generation) const { return generation == m_generation; }

    boost::asio::io_context& m_context;
    int m_id;
    int m_state = Idle;
    std::string m_errorText;
    IfMsgSocketObserver* m_observer;
    boost::asio::ssl::context* m_tlsContext;
    boost::asio::ip::tcp::socket m_socket;
    // Shared with the pending TLS operations, which use it until they end.
    std::shared_ptr<Tls> m_tls;
    boost::asio::ip::tcp::resolver m_resolver;
    Results m_endpoints;
    Results::const_iterator m_nextEndpoint;
    QMsgSendBuffer m_sendBuffer;
    bool m_writeIdle = true;
    // The stream carried data (connected or accepted).
    bool m_streamUsed = false;
    // The loops run (after the TLS handshake, when there is one).
    bool m_streamReady = false;
    unsigned m_generation = 0;
    quint32 m_maxFrameLength;
    quint32 m_header[2] = {0, 0};
    quint32 m_currentType = 0;
    // The payload of the frame being read: frames up to 1 MiB in a buffer
    // that grows to the largest of them, larger ones each in a block of its
    // own, which goes (or is taken over) with its frame.
    std::unique_ptr<char[]> m_receive;
    size_t m_receiveCapacity = 0;
    QByteArray m_largeFrame;
    bool m_largeFrameHandedOver = false;
    quint32 m_receiveLength = 0;
    // Bytes of completed operations, and of the one under way so far.
    quint64 m_receivedBytes = 0;
    quint64 m_receivingBytes = 0;
    quint64 m_sentBytes = 0;
    quint64 m_sendingBytes = 0;
    quint64 m_queuedBytes = 0;
    // The frame deadline: one timer, armed when a frame starts and no wait is
    // under way; when it expires before the frame in progress is due it
    // waits again for the rest.
    boost::asio::steady_timer m_recordTimer;
    qint64 m_recordTimeoutMs = 0;
    bool m_recordTimerArmed = false;
    bool m_recordInProgress = false;
    bool m_recordTimedOut = false;
    boost::asio::steady_timer::time_point m_recordDue;
};
