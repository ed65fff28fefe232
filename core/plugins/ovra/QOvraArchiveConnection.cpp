/*
 * Drives one archive connection. The archive reader's change notifications open a socket to the
 * server's port + 1, or close it. Socket states and records arrive through onState and onData, and
 * the stream's seek and frame requests arrive through the object proxy. On connect a login record
 * is sent and guarded by a time-out; a good reply marks the stream connected and sends start and
 * refresh records. Errors and time-outs close the socket into m_closed and rebuild it after the
 * reconnect delay. Archive frames are rewritten into live video headers and parsed into frames for
 * the stream.
 */
#include "QOvraArchiveConnection.h"

#include "IfApp.h"
#include "IfAppLog.h"
#include "IfArchiveReader.h"
#include "IfDeviceInfo.h"
#include "IfFrame.h"
#include "IfMsgSocket.h"
#include "IfMsgSocketFactory.h"
#include "IfTaskScheduler.h"
#include "IfOvraArchiveMessages.h"
#include "QCoreTime.h"
#include "QObjectProxyObserver.h"
#include "QOvraArchive.h"
#include "QOvraArchiveRecords.h"
#include "QOvraLinkLimits.h"
#include "QOvraArchiveStream.h"
#include "QOvraPackets.h"
#include "QOvraRecords.h"

#include <QDateTime>
#include <QtEndian>

#include <cstring>


namespace {

// The flags of the video header for the kinds of archive frames.
quint16 videoFlags(qint32 kind)
{
    // Unknown kinds give 0, so the header then carries neither frame-type flag nor the text flag.
    switch (kind) {
    case QOvraArchiveRecords::kKindKey: return QOvraPackets::kFlagFrameType0;
    case QOvraArchiveRecords::kKindDelta: return QOvraPackets::kFlagFrameType1;
    case QOvraArchiveRecords::kKindText: return QOvraPackets::kFlagText;
    default: return 0;
    }
}

} // namespace

QOvraArchiveConnection::QOvraArchiveConnection(QOvraArchive* archive, int streamIndex)
    : m_streamIndex(streamIndex)
    , m_archive(archive)
    , m_reconnect(archive->scheduler())
    , m_loginTimeout(archive->scheduler())
    , m_stallTimeoutMs(QOvraLinkLimits::stallTimeoutMs(archive->app()))
    , m_callbacks(archive->scheduler())
{
    // A missing device leaves its part of the name empty: reader 2, stream 1 gives
    // "object.ovraArchiveReader..2.1", and with device "a" it gives
    // "object.ovraArchiveReader.a.2.1".
    const QString device = archive->device() ? archive->device()->name() : QString();
    m_objectName = QStringLiteral("object.ovraArchiveReader.%1.%2.%3")
                       .arg(device)
                       .arg(archive->readerNumber())
                       .arg(streamIndex);
    m_proxyObserver = std::make_unique<QObjectProxyObserver>(archive->scheduler(), streamIndex);
    m_proxyObserver->addHandler(this, &QOvraArchiveConnection::onSeek);
    m_proxyObserver->addHandler(this, &QOvraArchiveConnection::onGetFrames);
    m_stream = std::make_unique<QOvraArchiveStream>(archive, streamIndex, m_objectName);
    // Without a reader the stream is not registered and no notification can reopen the connection.
    if (IfArchiveReader* reader = archive->reader()) {
        reader->addPrimary(m_stream.get());
        m_callbacks.connect(reader->changeNotify(), this, &QOvraArchiveConnection::onReaderChanged);
    }
    // Called once directly so that a reader that already has a map range connects at once, without
    // waiting for its next change.
    onReaderChanged();
}

QOvraArchiveConnection::~QOvraArchiveConnection()
{
    // The stream leaves the reader, and the proxy that feeds it is dropped, before the stream
    // itself is destroyed.
    if (IfArchiveReader* reader = m_archive->reader())
        reader->removePrimary(m_stream.get());
    m_proxyObserver.reset();
    m_stream.reset();
    if (m_socket) {
        QIfPtr<IfMsgSocket> socket = std::move(m_socket);
        socket->close();
    }
    m_closed.reset();
    // The timers are stopped and the callbacks cut so that none of them runs on the destroyed
    // object.
    m_reconnect.stop();
    m_loginTimeout.stop();
    m_callbacks.disconnectAll();
}

void QOvraArchiveConnection::onReaderChanged()
{
    IfArchiveReader* reader = m_archive->reader();
    if (!reader)
        return;
    if (reader->mapBegin() == 0 && reader->mapEnd() == 0) {
        // No range, no connection; a pending reconnect must not bring it back.
        m_reconnect.stop();
        closeSocket();
        return;
    }
    // A change while a socket exists, even one still logging in, leaves that socket alone.
    if (!m_socket)
        connectSocket();
}

void QOvraArchiveConnection::connectSocket()
{
    // A reconnect that finds the connection rebuilt already leaves it alone.
    if (m_socket)
        return;
    // The socket closed last time is released here, outside its own calls.
    m_closed.reset();
    IfMsgSocketFactory* sockets = m_archive->sockets();
    IfMsgSocket* socket = nullptr;
    if (sockets && sockets->create(0, this, &socket, false) && socket) {
        m_socket.adopt(socket);
        QOvraLinkLimits::guard(socket, m_stallTimeoutMs);
        const QOvraServerItem& login = m_archive->loginItem();
        // Port 8000 gives 8001; the sum is cut to 16 bits, so port 65535 gives 0.
        const quint16 port = quint16(quint16(login.port) + 1);
        m_socket->connect(login.address.toLocal8Bit().constData(), port);
    }
    // The proxy is attached even when no socket could be made; onSeek and onGetFrames then return
    // early for lack of a socket.
    if (IfApp* app = m_archive->app())
        m_proxyObserver->attach(app->objectManager(), m_objectName);
}

void QOvraArchiveConnection::closeSocket()
{
    m_loginTimeout.stop();
    m_proxyObserver->detach();
    m_loggedIn = false;
    // A closed connection delivers nothing: the stream says so, and seeks
    // again once a new login succeeds.
    m_stream->setConnected(false);
    if (m_socket) {
        // An error may be reported from inside one of the socket's own calls,
        // so the socket is released only when the next one is made.
        m_closed = std::move(m_socket);
        m_closed->close();
    }
}

bool QOvraArchiveConnection::send(quint32 type, const QByteArray& record)
{
    if (!m_socket)
        return false;
    return m_socket->send(type, record.constData(), quint32(record.size()));
}

void QOvraArchiveConnection::sendStreamSize(int camera, int width, int height)
{
    send(QOvraArchiveRecords::kStreamSize, QOvraRecords::streamSizeRecord(camera, width, height));
}

void QOvraArchiveConnection::showStatus()
{
    m_archive->textToChannels(m_streamIndex, m_statusText);
}

void QOvraArchiveConnection::addLog()
{
    IfApp* app = m_archive->app();
    if (IfAppLog* log = app ? app->log() : nullptr)
        log->add(m_statusText, logId(), m_archive->loginItem().address);
}

QString QOvraArchiveConnection::logId() const
{
    return QStringLiteral("ovra archive connection %1").arg(m_streamIndex);
}

void QOvraArchiveConnection::scheduleReconnect()
{
    closeSocket();
    // Stopping first replaces any pending reconnect, so only one runs, 3 s after the latest
    // failure.
    m_reconnect.stop();
    m_reconnect.setMethod(this, &QOvraArchiveConnection::connectSocket);
    m_reconnect.start(QOvraArchive::kReconnectDelayMs);
}

void QOvraArchiveConnection::onState(int, int state)
{
    // Whatever the connection does now, the wait for a login reply is over.
    m_loginTimeout.stop();
    switch (state) {
    case IfMsgSocket::Idle:
        m_statusText = QStringLiteral("Ready");
        break;
    case IfMsgSocket::Connecting:
        m_statusText = QStringLiteral("Connecting...");
        break;
    case IfMsgSocket::Connected: {
        const QOvraServerItem& login = m_archive->loginItem();
        // The login waits at most the stall time-out: onLoginReply stops the wait, otherwise
        // loginTimedOut rebuilds the connection.
        send(QOvraArchiveRecords::kLogin, QOvraRecords::eventLoginRecord(login.login, login.password));
        m_loginTimeout.setMethod(this, &QOvraArchiveConnection::loginTimedOut);
        m_loginTimeout.start(m_stallTimeoutMs);
        m_statusText = QStringLiteral("Connected");
        break;
    }
    case IfMsgSocket::Closed:
        m_statusText = QStringLiteral("Closed");
        break;
    case IfMsgSocket::Error: {
        // The error text is read before scheduleReconnect moves m_socket into m_closed, after
        // which it would be null; the length passed counts the terminating zero byte.
        const char* error = m_socket ? m_socket->errorText() : nullptr;
        m_statusText = error ? QOvraPackets::decodeServerText(error, int(qstrlen(error)) + 1) : QString();
        scheduleReconnect();
        break;
    }
    default:
        return;
    }
    showStatus();
    addLog();
}

void QOvraArchiveConnection::loginTimedOut()
{
    // A socket already closed by an error has no login left to time out.
    if (!m_socket)
        return;
    // Closed without a word more from it: the time-out is what it shows.
    m_socket->setObserver(nullptr, 0);
    m_statusText = QOvraLinkLimits::loginTimedOutText();
    scheduleReconnect();
    showStatus();
    addLog();
}

void QOvraArchiveConnection::onData(int, quint32 type, const void* data, quint32 length)
{
    // A null payload counts as empty, so the length check of every handler rejects it.
    const uchar* bytes = data ? static_cast<const uchar*>(data) : nullptr;
    if (!bytes)
        length = 0;
    switch (type) {
    case QOvraArchiveRecords::kLoginReply: onLoginReply(bytes, length); break;
    case QOvraArchiveRecords::kRange: onRange(bytes, length); break;
    case QOvraArchiveRecords::kSeekDone: onSeekDone(bytes, length); break;
    case QOvraArchiveRecords::kFrame: onFrame(bytes, length); break;
    default: break;
    }
}

void QOvraArchiveConnection::onLoginReply(const uchar* data, quint32 length)
{
    // A reply too short to read leaves the wait running: the login times out.
    if (length < quint32(QOvraArchiveRecords::kLoginReplyReadSize))
        return;
    m_loginTimeout.stop();
    const qint32 result = qFromLittleEndian<qint32>(data + QOvraArchiveRecords::kLoginResultOffset);
    if (result == 0) {
        m_statusText = QStringLiteral("Connected");
        m_loggedIn = true;
        // Logged in: the stream learns it may seek again, then the start and refresh records go
        // out in that order.
        m_stream->setConnected(true);
        send(QOvraArchiveRecords::kStart, QOvraArchiveRecords::startRecord());
        send(QOvraArchiveRecords::kRefresh, QOvraArchiveRecords::refreshRecord());
    } else {
        const QString text = QOvraRecords::loginResultText(result);
        // A result without known text keeps the status set before. A refused login leaves the
        // socket open but logged out; the result is logged either way.
        if (!text.isNull())
            m_statusText = text;
    }
    addLog();
}

void QOvraArchiveConnection::onRange(const uchar* data, quint32 length)
{
    if (length < quint32(QOvraArchiveRecords::kRangeSize))
        return;
    // Begin and end are 8-byte file times at offsets 4 and 12, so 20 bytes cover both; they reach
    // the stream in milliseconds.
    m_stream->setRange(QCoreTime::fileTimeToMsecs(qFromLittleEndian<qint64>(data + 4)),
                       QCoreTime::fileTimeToMsecs(qFromLittleEndian<qint64>(data + 12)));
}

void QOvraArchiveConnection::onSeekDone(const uchar* data, quint32 length)
{
    if (length < quint32(QOvraArchiveRecords::kSeekDoneSize))
        return;
    // The request id at offset 32 tells the stream which seek finished; 36 bytes cover it.
    m_stream->seekDone(qFromLittleEndian<qint32>(data + 32));
}

void QOvraArchiveConnection::onFrame(const uchar* data, quint32 length)
{
    using namespace QOvraPackets;
    // The same checks as a live frame: the header and the whole payload it
    // announces must have arrived.
    if (length < quint32(QOvraArchiveRecords::kFrameHeaderSize))
        return;
    const qint32 payloadLength = qFromLittleEndian<qint32>(data + QOvraArchiveRecords::kFrameLength);
    // Subtracting the header from the record length, rather than adding to payloadLength, cannot
    // overflow. A 100-byte record holds 36 payload bytes, so an announced 40 is dropped, while an
    // announced 30 passes and all 36 bytes go to the parser.
    if (payloadLength < 0 || length - quint32(QOvraArchiveRecords::kFrameHeaderSize) < quint32(payloadLength))
        return;
    const quint32 camera = qFromLittleEndian<quint32>(data + QOvraArchiveRecords::kFrameCamera);
    // Only cameras 0 to 31 fit the 32 channels; any other camera invalidates the stream instead of
    // delivering a frame.
    if (camera > 31) {
        m_stream->invalidate();
        return;
    }
    const qint32 requestId = qFromLittleEndian<qint32>(data + QOvraArchiveRecords::kFrameRequestId);
    const qint32 number = qFromLittleEndian<qint32>(data + QOvraArchiveRecords::kFrameNumber);

    // Rebuilds a live video header so parseVideoPacket takes archive frames like live ones. It
    // holds the 8-byte time, the frame number cut to 16 bits (70000 becomes 4464), the request id,
    // the camera, the flags of the frame kind and the payload length. Every other byte stays zero.
    uchar header[kVideoHeaderSize] = {};
    std::memcpy(header, data + QOvraArchiveRecords::kFrameTime, 8);
    qToLittleEndian<quint16>(quint16(number), header + 8);
    qToLittleEndian<qint32>(requestId, header + 10);
    header[kVideoChannelOffset] = uchar(camera);
    qToLittleEndian<quint16>(videoFlags(qFromLittleEndian<qint32>(data + QOvraArchiveRecords::kFrameKind)),
                             header + kVideoFlagsOffset);
    qToLittleEndian<qint32>(payloadLength, header + kVideoLengthOffset);

    IfApp* app = m_archive->app();
    // A header announcing too large a video is refused before parsing, and the stream is
    // invalidated as for a bad frame.
    if (refuseOversizedVideo(header, app, logId(), m_archive->loginItem().address)) {
        m_stream->invalidate();
        return;
    }
    IfFrame* frame = nullptr;
    const int headerSize = QOvraArchiveRecords::kFrameHeaderSize;
    // Without an app there is no frame allocator, so nothing is parsed and the stream is
    // invalidated.
    const bool ok = app && parseVideoPacket(header, data + headerSize, int(length - quint32(headerSize)),
                                            app->frameAllocator(), &frame);
    if (ok && frame)
        m_stream->frameArrived(requestId, frame, number);
    else
        m_stream->invalidate();
    // The reference from parseVideoPacket is dropped even when parsing failed, since a frame may
    // come back with ok false.
    if (frame)
        frame->decRef();
}

void QOvraArchiveConnection::onSeek(int, IfOvraSeekMsg* message)
{
    if (!m_socket || !message)
        return;
    const QOvraSeek* body = message->body();
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // m_lastRefresh starts at 0, so the first seek is always preceded by a refresh; later seeks
    // send one at most once an hour.
    if (now - m_lastRefresh > kRefreshIntervalMs) {
        send(QOvraArchiveRecords::kRefresh, QOvraArchiveRecords::refreshRecord());
        m_lastRefresh = now;
    }
    quint32 mask = 0;
    // Cameras past 32 are ignored; set bits 0 and 2 give mask 5.
    for (int i = 0; i < body->cameras.size() && i < 32; ++i)
        if (body->cameras.testBit(i))
            mask |= 1u << i;
    // The time goes out as a file time, and stream index 2 selects 16.
    send(QOvraArchiveRecords::kSeek,
         QOvraArchiveRecords::seekRecord(QCoreTime::msecsToFileTime(body->time), mask,
                                         QOvraArchiveRecords::streamSelector(m_streamIndex), body->requestId));
}

void QOvraArchiveConnection::onGetFrames(int, IfOvraGetFramesMsg* message)
{
    if (!m_socket || !message)
        return;
    send(QOvraArchiveRecords::kGetFrames,
         QOvraArchiveRecords::getFramesRecord(message->body()->count, message->body()->requestId));
}
