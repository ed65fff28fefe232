/*
 * Runs one camera stream over its own connection. start opens a socket or reuses one, onState
 * sends the login record once connected and arms the login timeout, and onLoginReply sends the
 * stored video state once the server accepts. Video frame records are checked, parsed into frames
 * and handed to the observer, and each state change becomes a status text shown to viewers and
 * written to the log. stop does not close at once but arms the close task, which start cancels; a
 * socket error or a failed login arms the retry task while the stream is started.
 */
#include "QOvraVideoDirectStream.h"

#include "IfApp.h"
#include "IfAppLog.h"
#include "IfCmdLine.h"
#include "IfFrame.h"
#include "IfMsgSocket.h"
#include "IfMsgSocketFactory.h"
#include "IfOvraMessages.h"
#include "QOvraLinkLimits.h"
#include "QOvraPackets.h"
#include "QOvraRecords.h"
#include "QVideoChannelObserver1.h"


QOvraVideoDirectStream::QOvraVideoDirectStream(IfApp* app, IfTaskScheduler* scheduler, IfMsgSocketFactory* sockets,
                                               const QOvraServerItem& loginItem, int camera,
                                               QVideoChannelObserver1* observer, int stream)
    : m_sockets(sockets)
    , m_observer(observer)
    , m_app(app)
    , m_camera(camera)
    , m_stream(stream)
    , m_loginItem(loginItem)
    , m_closeDelayMs(10000)
    , m_closeTask(scheduler)
    , m_retryTask(scheduler)
    , m_loginTimeout(scheduler)
    , m_stallTimeoutMs(QOvraLinkLimits::stallTimeoutMs(app))
{
    // The close delay is ten seconds unless the command line gives another count of seconds.
    // Example: streamCloseDelay 3 gives 3000 ms, -5 gives 0, and text that is no number keeps
    // 10000.
    if (IfCmdLine* cmdLine = m_app ? m_app->cmdLine() : nullptr) {
        bool ok = false;
        const qint64 seconds = cmdLine->value(QStringLiteral("streamCloseDelay"), 10).toLongLong(&ok);
        if (ok)
            m_closeDelayMs = qMax<qint64>(0, seconds) * 1000;
    }
    // Both tasks are bound here; stop and scheduleRetry bind them again before each start.
    m_closeTask.setMethod(this, &QOvraVideoDirectStream::close);
    m_retryTask.setMethod(this, &QOvraVideoDirectStream::retry);
}

QOvraVideoDirectStream::~QOvraVideoDirectStream()
{
    // The tasks stop before the socket goes, so none of them runs on a destroyed stream.
    m_closeTask.stop();
    m_retryTask.stop();
    m_loginTimeout.stop();
    m_closePending = false;
    dropSocket();
}

int QOvraVideoDirectStream::framesPerSecond(int code)
{
    switch (code) {
    case 0: return 25;
    case 1: return 12;
    case 2: return 6;
    case 3: return 3;
    default: return 0;
    }
}

void QOvraVideoDirectStream::start()
{
    // Set before anything else, so a login reply that comes later sends video on.
    m_started = true;
    if (m_closePending) {
        m_closeTask.stop();
        m_closePending = false;
        // A connection not yet logged in sends nothing here: its login reply sends video on
        // itself, since m_started is now true.
        if (m_loggedIn)
            send(QOvraRecords::kVideoOn, QOvraRecords::u32Record(1));
    }
    // A connection that failed is rebuilt now, not once more when its retry
    // comes due.
    if (m_socket && m_socket->state() == IfMsgSocket::Error)
        dropSocket();
    // The connection made here replaces whatever the pending retry would have built.
    if (!m_socket) {
        m_retryTask.stop();
        connectSocket();
    }
}

void QOvraVideoDirectStream::stop()
{
    m_started = false;
    // A stopped stream is not rebuilt, and retry checks m_started as well.
    m_retryTask.stop();
    m_closeTask.setMethod(this, &QOvraVideoDirectStream::close);
    m_closeTask.start(m_closeDelayMs);
    m_closePending = true;
    // The connection stays logged in while the close delay runs, so a start within it needs no new
    // login.
    if (m_loggedIn)
        send(QOvraRecords::kVideoOn, QOvraRecords::u32Record(0));
}

void QOvraVideoDirectStream::setFrameRate(int code)
{
    // The code is kept either way, so each later login sends it too.
    m_frameRateCode = code;
    if (m_loggedIn)
        send(QOvraRecords::kFrameRate, QOvraRecords::frameRateRecord(m_camera, framesPerSecond(code)));
}

void QOvraVideoDirectStream::connectSocket()
{
    IfMsgSocket* socket = nullptr;
    // When the factory gives no socket, m_socket stays empty and nothing is scheduled: the stream
    // waits for its next start.
    if (!m_sockets || !m_sockets->create(m_camera, this, &socket, false) || !socket)
        return;
    m_socket.adopt(socket);
    QOvraLinkLimits::guard(socket, m_stallTimeoutMs);
    // The address is converted with the local 8-bit encoding, and the port is cut to 16 bits.
    m_socket->connect(m_loginItem.address.toLocal8Bit().constData(), quint16(m_loginItem.port));
}

void QOvraVideoDirectStream::close()
{
    // Run by the close task once the delay after a stop has passed; dropSocket also ends a login
    // and its timeout.
    m_closePending = false;
    dropSocket();
}

void QOvraVideoDirectStream::retry()
{
    // A stop in the meantime leaves the connection to the close delay; a
    // connection rebuilt in the meantime stays.
    if (!m_started || (m_socket && m_socket->state() != IfMsgSocket::Error))
        return;
    // The failed socket goes first, so at most one is held.
    dropSocket();
    connectSocket();
}

void QOvraVideoDirectStream::dropSocket(bool quiet)
{
    // Callers that check m_loggedIn send nothing from here on.
    m_loggedIn = false;
    m_loginTimeout.stop();
    if (!m_socket)
        return;
    // Holding our own reference while closing: close reports its state
    // change to us, and that must not find a half-dropped socket.
    QIfPtr<IfMsgSocket> socket = std::move(m_socket);
    // A quiet drop detaches this observer first, so a Closed state reported by close reaches
    // nobody, and the text that failLogin has just shown stays.
    if (quiet)
        socket->setObserver(nullptr, m_camera);
    socket->close();
}

void QOvraVideoDirectStream::scheduleRetry()
{
    // A stopped stream is not scheduled; its next start rebuilds a failed connection at once.
    if (!m_started)
        return;
    m_retryTask.setMethod(this, &QOvraVideoDirectStream::retry);
    m_retryTask.start(kRetryDelayMs);
}

bool QOvraVideoDirectStream::send(quint32 type, const QByteArray& record)
{
    // Records go out whether or not the login is done, so callers check m_loggedIn where that
    // matters.
    if (!m_socket)
        return false;
    return m_socket->send(type, record.constData(), quint32(record.size()));
}

QString QOvraVideoDirectStream::logId() const
{
    // Camera and stream are counted from 1, with the camera padded to two places: camera 0, stream
    // 1 gives "Video channel  1: stream 2".
    return QStringLiteral("Video channel %1: stream %2").arg(m_camera + 1, 2).arg(m_stream + 1);
}

void QOvraVideoDirectStream::showStatus()
{
    // The same text reaches this stream's viewers through the observer and the application log,
    // together with the server address.
    if (m_observer)
        m_observer->processText(m_stream, m_statusText);
    if (IfAppLog* log = m_app ? m_app->log() : nullptr)
        log->add(m_statusText, logId(), m_loginItem.address);
}

void QOvraVideoDirectStream::onState(int socketId, int state)
{
    Q_UNUSED(socketId)
    // Whatever the connection does now, a login it had is over, and so is
    // the wait for one.
    m_loggedIn = false;
    m_loginTimeout.stop();
    switch (state) {
    case IfMsgSocket::Idle:
        m_statusText = QStringLiteral("Ready");
        break;
    case IfMsgSocket::Connecting:
        m_statusText = QStringLiteral("Connecting...");
        break;
    // The login record goes out as soon as the connection is up; the timeout, set to the stall
    // time, fails the login when no reply comes.
    case IfMsgSocket::Connected:
        send(QOvraRecords::kLogin,
             QOvraRecords::loginRecord(m_loginItem.login, m_loginItem.password, QOvraRecords::kLoginStream));
        m_loginTimeout.setMethod(this, &QOvraVideoDirectStream::loginTimedOut);
        m_loginTimeout.start(m_stallTimeoutMs);
        m_statusText = QStringLiteral("Connected");
        break;
    case IfMsgSocket::Closed:
        m_statusText = QStringLiteral("Closed");
        break;
    case IfMsgSocket::Error: {
        // The text is taken only while the socket is still held, and it is decoded with its
        // terminating zero counted in the length.
        const char* error = m_socket ? m_socket->errorText() : nullptr;
        m_statusText = error ? QOvraPackets::decodeServerText(error, int(qstrlen(error)) + 1) : QString();
        // A failed connection would leave the viewers without video for good:
        // rebuild it as the server connection does its links.
        scheduleRetry();
        break;
    }
    default:
        // Unknown states show nothing, though the login has been cleared above.
        return;
    }
    showStatus();
}

void QOvraVideoDirectStream::onData(int socketId, quint32 type, const void* data, quint32 length)
{
    Q_UNUSED(socketId)
    if (!data)
        length = 0;
    if (type == QOvraRecords::kLoginReply)
        onLoginReply(data, length);
    else if (type == QOvraRecords::kVideoFrame)
        onVideoFrame(static_cast<const uchar*>(data), length);
}

void QOvraVideoDirectStream::onLoginReply(const void* data, quint32 length)
{
    m_loginTimeout.stop();
    qint32 result = 0;
    if (!QOvraRecords::readLoginResult(data, length, &result)) {
        // Too short to be a reply: a failed login.
        failLogin(QOvraRecords::invalidLoginReplyText());
        return;
    }
    // Zero is success. Any other result shows its text, or keeps the previous text when the result
    // has none, and the connection is kept without a retry.
    if (result == 0) {
        m_loggedIn = true;
        // The current state: a stream stopped while its connection was being
        // made stays dark until the close delay ends it.
        send(QOvraRecords::kVideoOn, QOvraRecords::u32Record(m_started ? 1 : 0));
        // Only this camera's bit is set: camera 3 gives mask 0x8.
        send(QOvraRecords::kCameraMask, QOvraRecords::u32Record(1u << m_camera));
        // Stream 1 sends the direct-stream record; stream 0 sends none.
        if (m_stream == 1)
            send(QOvraRecords::kDirectStream, QOvraRecords::directStreamRecord(m_camera));
        // At -1 no rate has been set, so no frame-rate record goes out.
        if (m_frameRateCode >= 0)
            send(QOvraRecords::kFrameRate, QOvraRecords::frameRateRecord(m_camera, framesPerSecond(m_frameRateCode)));
        return;
    }
    const QString text = QOvraRecords::loginResultText(result);
    if (!text.isNull())
        m_statusText = text;
    showStatus();
}

void QOvraVideoDirectStream::failLogin(const QString& text)
{
    // The connection is given up without a word more from it, and rebuilt
    // like one that failed.
    m_statusText = text;
    showStatus();
    dropSocket(true);
    scheduleRetry();
}

void QOvraVideoDirectStream::loginTimedOut()
{
    // The timeout may fire after the socket has been dropped; then there is nothing to fail.
    if (m_socket)
        failLogin(QOvraLinkLimits::loginTimedOutText());
}

void QOvraVideoDirectStream::onVideoFrame(const uchar* data, quint32 length)
{
    using namespace QOvraPackets;
    // A record that fails the check, or video too large, is dropped without any status.
    if (!QOvraRecords::checkVideoFrameRecord(data, length, nullptr) || !m_app)
        return;
    if (refuseOversizedVideo(data, m_app, logId(), m_loginItem.address))
        return;
    IfFrame* frame = nullptr;
    // The payload after the header is parsed into a frame from the application's allocator.
    const bool ok = parseVideoPacket(data, data + kVideoHeaderSize, int(length - quint32(kVideoHeaderSize)),
                                     m_app->frameAllocator(), &frame);
    if (ok && frame && m_observer)
        m_observer->processFrame(m_stream, frame, false);
    // The frame is released whenever one came back, also on a false result or when no observer
    // took it.
    if (frame)
        frame->decRef();
}
