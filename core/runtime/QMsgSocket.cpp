#include "QMsgSocket.h"

#include "IfMsgSocketObserver.h"
#include "QIfPtr.h"
#include "QNetworkThreadCheck.h"
#include "QueryAnswer.h"

#include <QtEndian>

#include <boost/asio/read.hpp>
#include <boost/asio/ssl/stream.hpp>
#include <boost/asio/write.hpp>

#include <netinet/in.h>
#include <netinet/tcp.h>

using boost::asio::ip::tcp;
using boost::system::error_code;

namespace {

// Moves the whole buffer, as a plain read or write does, and keeps
// `moved` at the bytes this operation has moved so far, so that a long
// frame shows progress before it is complete. The operation's handler adds
// its total to the socket's count and sets `moved` back to 0. The operation
// is asked before each step but not after its last one.
class PartialTransfer
{
public:
    explicit PartialTransfer(quint64* moved) : m_moved(moved) {}

    size_t operator()(const error_code& error, size_t transferred)
    {
        *m_moved = transferred;
        return boost::asio::transfer_all()(error, transferred);
    }

private:
    quint64* m_moved;
};

// Frames up to this size keep their buffer for the next one; a larger
// frame gets a block of its own, which goes once its frame was handed over,
// so that one large frame does not stay resident for the socket's life.
constexpr size_t kMsgSocketKeptReceiveBuffer = 1024 * 1024;
// The largest frame held in a QByteArray (whose size is an int); a longer
// one, which only a raised frame limit lets in, is read into a plain block.
constexpr size_t kMsgSocketLargestByteArrayFrame = size_t(1) << 30;

using KeepAliveIdle = boost::asio::detail::socket_option::integer<IPPROTO_TCP, TCP_KEEPIDLE>;
using KeepAliveInterval = boost::asio::detail::socket_option::integer<IPPROTO_TCP, TCP_KEEPINTVL>;
using KeepAliveProbes = boost::asio::detail::socket_option::integer<IPPROTO_TCP, TCP_KEEPCNT>;

} // namespace

// PartialTransfer for reads, which also tells the socket that bytes of a
// frame have arrived.
class QMsgSocket::ReceiveProgress
{
public:
    ReceiveProgress(QMsgSocket* socket, unsigned generation) : m_socket(socket), m_generation(generation) {}

    size_t operator()(const error_code& error, size_t transferred)
    {
        m_socket->noteReceiving(m_generation, error, transferred);
        return PartialTransfer(&m_socket->m_receivingBytes)(error, transferred);
    }

private:
    // The operation's handler holds a reference: the socket outlives this.
    QMsgSocket* m_socket;
    unsigned m_generation;
};

QMsgSocket::QMsgSocket(boost::asio::io_context& context, int id, IfMsgSocketObserver* observer,
                       boost::asio::ssl::context* tls, quint32 maxFrameLength)
    : m_context(context)
    , m_id(id)
    , m_observer(observer)
    , m_tlsContext(tls)
    , m_socket(context)
    , m_resolver(context)
    , m_maxFrameLength(maxFrameLength)
    , m_recordTimer(context)
{
}

QMsgSocket::~QMsgSocket() = default;

bool QMsgSocket::_query(const Uuid& id, void** out)
{
    if (!out)
        return false;
    if (id == IfUnknownObject::IID || id == IfMsgSocket::IID)
        return QueryAnswer::giveCounted<IfMsgSocket>(out, this);
    return QueryAnswer::refuse(out);
}

void QMsgSocket::setObserver(IfMsgSocketObserver* observer, int id)
{
    KOV_ASSERT_NETWORK_THREAD(m_context, "QMsgSocket::setObserver");
    m_observer = observer;
    m_id = id;
}

void QMsgSocket::setSendBufferSize(int bytes)
{
    KOV_ASSERT_NETWORK_THREAD(m_context, "QMsgSocket::setSendBufferSize");
    error_code error;
    m_socket.set_option(tcp::socket::send_buffer_size(bytes), error);
    if (error)
        handleError(error);
}

void QMsgSocket::setReceiveBufferSize(int bytes)
{
    KOV_ASSERT_NETWORK_THREAD(m_context, "QMsgSocket::setReceiveBufferSize");
    error_code error;
    m_socket.set_option(tcp::socket::receive_buffer_size(bytes), error);
    if (error)
        handleError(error);
}

bool QMsgSocket::send(quint32 type, const void* data, quint32 length)
{
    KOV_ASSERT_NETWORK_THREAD(m_context, "QMsgSocket::send");
    constexpr size_t kHeaderSize = 8;
    if (length > m_sendBuffer.capacity() - kHeaderSize || !m_sendBuffer.makeRoom(kHeaderSize + length))
        return false;
    const quint32 header[2] = {qToLittleEndian(type), qToLittleEndian(length)};
    m_sendBuffer.append(header, kHeaderSize);
    if (length > 0)
        m_sendBuffer.append(data, length);
    m_queuedBytes += kHeaderSize + length;
    startWrite();
    return true;
}

void QMsgSocket::connect(const char* host, quint16 port)
{
    KOV_ASSERT_NETWORK_THREAD(m_context, "QMsgSocket::connect");
    dropStream();
    m_recordTimedOut = false;
    const unsigned generation = m_generation;
    if (m_state != Connecting)
        setState(Connecting);
    if (!isCurrent(generation) || m_state != Connecting)
        return;
    m_resolver.async_resolve(host ? host : "", std::to_string(port), tcp::resolver::address_configured,
                             [self = QIfPtr<QMsgSocket>(this), generation](const error_code& error,
                                                                           Results results) {
                                 self->onResolved(generation, error, results);
                             });
}

void QMsgSocket::onResolved(unsigned generation, const error_code& error, const Results& results)
{
    if (!isCurrent(generation) || m_state != Connecting)
        return;
    if (error) {
        handleError(error);
        return;
    }
    m_endpoints = results;
    m_nextEndpoint = m_endpoints.begin();
    if (m_nextEndpoint == m_endpoints.end()) {
        handleError(boost::asio::error::host_not_found);
        return;
    }
    connectNext(generation);
}

void QMsgSocket::connectNext(unsigned generation)
{
    const tcp::endpoint endpoint = m_nextEndpoint->endpoint();
    ++m_nextEndpoint;
    m_socket.async_connect(endpoint, [self = QIfPtr<QMsgSocket>(this), generation](const error_code& error) {
        self->onConnected(generation, error);
    });
}

void QMsgSocket::onConnected(unsigned generation, const error_code& error)
{
    if (!isCurrent(generation) || m_state != Connecting)
        return;
    setReceiveBufferSize(kConnectReceiveBufferSize);
    if (m_state == Error)
        return;
    if (error) {
        if (m_nextEndpoint != m_endpoints.end()) {
            error_code ignored;
            m_socket.close(ignored);
            connectNext(generation);
        } else {
            handleError(error);
        }
        return;
    }
    m_streamUsed = true;
    enableKeepAlive();
    setState(Connected);
    startStream(generation, true);
}

void QMsgSocket::startAccepted()
{
    m_streamUsed = true;
    enableKeepAlive();
    setState(Connected);
    startStream(m_generation, false);
}

void QMsgSocket::enableKeepAlive()
{
    error_code ignored;
    m_socket.set_option(tcp::socket::keep_alive(true), ignored);
    m_socket.set_option(KeepAliveIdle(kKeepAliveIdleSeconds), ignored);
    m_socket.set_option(KeepAliveInterval(kKeepAliveIntervalSeconds), ignored);
    m_socket.set_option(KeepAliveProbes(kKeepAliveProbes), ignored);
}

void QMsgSocket::startStream(unsigned generation, bool client)
{
    // The observer may have closed or reconnected from onState.
    if (!isCurrent(generation) || !m_socket.is_open())
        return;
    if (m_tlsContext) {
        m_tls = std::make_shared<Tls>(m_socket, *m_tlsContext);
        const auto kind = client ? Tls::client : Tls::server;
        m_tls->async_handshake(kind, [self = QIfPtr<QMsgSocket>(this), generation, tls = m_tls](const error_code& error) {
            if (!self->isCurrent(generation))
                return;
            if (error) {
                self->handleError(error);
                self->close();
                return;
            }
            self->m_streamReady = true;
            self->readHeader(generation);
            self->startWrite();
        });
        return;
    }
    m_streamReady = true;
    startWrite();
    readHeader(generation);
}

void QMsgSocket::readHeader(unsigned generation)
{
    if (!m_socket.is_open() && m_state != Connected)
        return;
    auto handler = [self = QIfPtr<QMsgSocket>(this), generation, tls = m_tls](const error_code& error, size_t bytes) {
        self->countReceived(bytes);
        self->onHeader(generation, error);
    };
    const auto buffer = boost::asio::buffer(m_header, sizeof(m_header));
    if (m_tls)
        boost::asio::async_read(*m_tls, buffer, ReceiveProgress(this, generation), std::move(handler));
    else
        boost::asio::async_read(m_socket, buffer, ReceiveProgress(this, generation), std::move(handler));
}

void QMsgSocket::onHeader(unsigned generation, const error_code& error)
{
    if (!isCurrent(generation))
        return;
    if (error) {
        handleError(error);
        return;
    }
    m_currentType = qFromLittleEndian(m_header[0]);
    const quint32 length = qFromLittleEndian(m_header[1]);
    m_header[0] = m_header[1] = 0;
    // The peer chooses the length: a limit keeps it from making us allocate
    // gigabytes. The stream is out of step from here on; the owner closes it.
    if (length > m_maxFrameLength) {
        handleError("Frame length " + std::to_string(length) + " exceeds the limit of "
                    + std::to_string(m_maxFrameLength) + " bytes");
        return;
    }
    // A block left by a frame that never completed goes first.
    m_largeFrame = QByteArray();
    char* target;
    if (length > kMsgSocketKeptReceiveBuffer && length <= kMsgSocketLargestByteArrayFrame) {
        m_largeFrame = QByteArray(int(length), Qt::Uninitialized);
        target = m_largeFrame.data();
    } else {
        if (length > m_receiveCapacity) {
            m_receive.reset();
            m_receive.reset(new char[length]);
            m_receiveCapacity = length;
        }
        target = m_receive.get();
    }
    m_receiveLength = length;
    if (length == 0) {
        onPayload(generation, error_code());
        return;
    }
    auto handler = [self = QIfPtr<QMsgSocket>(this), generation, tls = m_tls](const error_code& error, size_t bytes) {
        self->countReceived(bytes);
        self->onPayload(generation, error);
    };
    const auto buffer = boost::asio::buffer(target, length);
    if (m_tls)
        boost::asio::async_read(*m_tls, buffer, ReceiveProgress(this, generation), std::move(handler));
    else
        boost::asio::async_read(m_socket, buffer, ReceiveProgress(this, generation), std::move(handler));
}

void QMsgSocket::onPayload(unsigned generation, const error_code& error)
{
    if (!isCurrent(generation))
        return;
    if (error) {
        handleError(error);
        return;
    }
    m_recordInProgress = false;
    if (m_observer) {
        const bool inBlock = !m_largeFrame.isNull();
        m_largeFrameHandedOver = inBlock;
        m_observer->onData(m_id, m_currentType, inBlock ? m_largeFrame.constData() : m_receive.get(),
                           m_receiveLength);
        m_largeFrameHandedOver = false;
    }
    // The frame's own block goes with it, whether the observer took it over
    // or not.
    m_largeFrame = QByteArray();
    m_currentType = 0;
    if (!isCurrent(generation))
        return;
    if (m_receiveCapacity > kMsgSocketKeptReceiveBuffer) {
        m_receive.reset();
        m_receiveCapacity = 0;
    }
    readHeader(generation);
}

void QMsgSocket::setRecordTimeout(qint64 ms)
{
    KOV_ASSERT_NETWORK_THREAD(m_context, "QMsgSocket::setRecordTimeout");
    m_recordTimeoutMs = qMax<qint64>(0, ms);
    // A frame under way keeps the deadline it started with.
}

void QMsgSocket::noteReceiving(unsigned generation, const error_code& error, size_t transferred)
{
    if (error || transferred == 0 || m_recordInProgress || m_recordTimeoutMs <= 0 || !isCurrent(generation))
        return;
    // The first byte of a frame: header and payload must be complete by the
    // deadline.
    m_recordInProgress = true;
    m_recordDue = boost::asio::steady_timer::clock_type::now() + std::chrono::milliseconds(m_recordTimeoutMs);
    if (!m_recordTimerArmed)
        armRecordTimer(m_recordTimeoutMs);
}

void QMsgSocket::armRecordTimer(qint64 delayMs)
{
    m_recordTimerArmed = true;
    m_recordTimer.expires_after(std::chrono::milliseconds(delayMs));
    m_recordTimer.async_wait([self = QIfPtr<QMsgSocket>(this)](const error_code&) { self->onRecordTimer(); });
}

void QMsgSocket::onRecordTimer()
{
    m_recordTimerArmed = false;
    // Nothing under way: the frame completed, or the stream ended.
    if (!m_recordInProgress)
        return;
    const auto now = boost::asio::steady_timer::clock_type::now();
    if (now < m_recordDue) {
        // A later frame, or a wait that was cut short: wait for the rest.
        const auto rest = std::chrono::duration_cast<std::chrono::milliseconds>(m_recordDue - now).count();
        armRecordTimer(qMax<qint64>(1, rest));
        return;
    }
    // The stream is out of step from here on and nothing more of it is
    // read: it is closed at once, and the owner hears of it as an error.
    const std::string text = "No complete frame within " + std::to_string(m_recordTimeoutMs) + " ms";
    dropStream();
    m_recordTimedOut = true;
    handleError(text);
}

void QMsgSocket::stopRecordTimer()
{
    m_recordInProgress = false;
    if (m_recordTimerArmed)
        m_recordTimer.cancel();
}

void QMsgSocket::startWrite()
{
    if (m_sendBuffer.readable() == 0 || !m_socket.is_open() || !m_writeIdle || m_state != Connected
        || !m_streamReady)
        return;
    m_writeIdle = false;
    auto handler = [self = QIfPtr<QMsgSocket>(this), generation = m_generation, tls = m_tls](
                       const error_code& error, size_t bytes) {
        self->countSent(bytes);
        self->onWritten(generation, error, bytes);
    };
    const auto buffer = boost::asio::buffer(m_sendBuffer.readData(), m_sendBuffer.readable());
    if (m_tls)
        boost::asio::async_write(*m_tls, buffer, PartialTransfer(&m_sendingBytes), std::move(handler));
    else
        boost::asio::async_write(m_socket, buffer, PartialTransfer(&m_sendingBytes), std::move(handler));
}

void QMsgSocket::onWritten(unsigned generation, const error_code& error, size_t bytes)
{
    if (!isCurrent(generation))
        return;
    if (error) {
        // The write stays marked as under way: nothing more goes out.
        handleError(error);
        return;
    }
    // A close between the completion and this handler has emptied the buffer
    // and marked writing idle: the bytes written are no longer in it.
    if (m_writeIdle)
        return;
    m_sendBuffer.consume(bytes);
    m_writeIdle = true;
    startWrite();
}

void QMsgSocket::disconnect()
{
    KOV_ASSERT_NETWORK_THREAD(m_context, "QMsgSocket::disconnect");
    if (!m_socket.is_open()) {
        m_observer = nullptr;
        return;
    }
    if (m_tls) {
        m_tls->async_shutdown([self = QIfPtr<QMsgSocket>(this), generation = m_generation, tls = m_tls](
                                  const error_code& error) {
            if (!self->isCurrent(generation))
                return;
            if (error)
                self->handleError(error);
            else
                self->shutdownTcp();
            self->close();
        });
        return;
    }
    shutdownTcp();
    close();
}

void QMsgSocket::shutdownTcp()
{
    error_code error;
    m_socket.shutdown(tcp::socket::shutdown_both, error);
    if (error)
        handleError(error);
}

void QMsgSocket::close()
{
    KOV_ASSERT_NETWORK_THREAD(m_context, "QMsgSocket::close");
    error_code error;
    m_socket.close(error);
    if (m_state != Error) {
        if (error)
            handleError(error);
        else if (m_state != Closed)
            setState(Closed);
    }
    m_resolver.cancel();
    stopRecordTimer();
    m_observer = nullptr;
    // Pending operations of the closed stream complete with an abort error
    // (state 4, nobody told). Bytes queued for it must not reach a later one.
    if (m_streamUsed) {
        m_sendBuffer.clear();
        m_queuedBytes = sentBytes();
        m_streamUsed = false;
    }
    m_writeIdle = true;
    m_streamReady = false;
}

void QMsgSocket::dropStream()
{
    ++m_generation;
    stopRecordTimer();
    error_code ignored;
    if (m_socket.is_open())
        m_socket.close(ignored);
    m_resolver.cancel();
    m_tls.reset();
    if (m_streamUsed) {
        m_sendBuffer.clear();
        m_queuedBytes = sentBytes();
        m_streamUsed = false;
    }
    m_writeIdle = true;
    m_streamReady = false;
}

void QMsgSocket::countReceived(size_t bytes)
{
    m_receivedBytes += bytes;
    m_receivingBytes = 0;
}

void QMsgSocket::countSent(size_t bytes)
{
    m_sentBytes += bytes;
    m_sendingBytes = 0;
}

void QMsgSocket::handleError(const error_code& error)
{
    handleError(error.message());
}

void QMsgSocket::handleError(const std::string& text)
{
    // Nothing more of the frame under way is read.
    stopRecordTimer();
    m_errorText = text;
    if (m_state != Error)
        setState(Error);
}

void QMsgSocket::setState(int state)
{
    if (m_state == state)
        return;
    m_state = state;
    if (m_observer)
        m_observer->onState(m_id, state);
}
