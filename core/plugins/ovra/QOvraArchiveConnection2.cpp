/*
 * Keeps the archive maps of one reader filled. The reader's change notifications open a socket to
 * the server's port, or close it when the reader has no map range. On connect a map login is sent
 * and guarded by a time-out; a good reply sends the map start, start and map request records. Each
 * map reply is parsed and written, camera by camera, into the map objects that exist for this
 * device and reader. Errors and time-outs close the socket into m_closed and rebuild it after the
 * reconnect delay.
 */
#include "QOvraArchiveConnection2.h"

#include "IfApp.h"
#include "IfAppLog.h"
#include "IfArchiveMapEx.h"
#include "IfArchiveReader.h"
#include "IfDeviceInfo.h"
#include "IfMsgSocket.h"
#include "IfMsgSocketFactory.h"
#include "IfTaskScheduler.h"
#include "IfObjectManager.h"
#include "QCoreTime.h"
#include "QOvraArchive.h"
#include "QOvraArchiveRecords.h"
#include "QOvraLinkLimits.h"
#include "QOvraMapReply.h"
#include "QOvraPackets.h"
#include "QOvraRecords.h"

#include <QtEndian>


namespace {

// Every message of this connection is logged under this single id.
const QString kOvraArchiveConnection2LogId = QStringLiteral("ovra archive connection2");

} // namespace

QOvraArchiveConnection2::QOvraArchiveConnection2(QOvraArchive* archive)
    : m_archive(archive)
    , m_reconnect(archive->scheduler())
    , m_loginTimeout(archive->scheduler())
    , m_stallTimeoutMs(QOvraLinkLimits::stallTimeoutMs(archive->app()))
    , m_callbacks(archive->scheduler())
{
    if (IfArchiveReader* reader = archive->reader())
        m_callbacks.connect(reader->changeNotify(), this, &QOvraArchiveConnection2::onReaderChanged);
    // Called once directly so that a reader that already has a range connects at once.
    onReaderChanged();
}

QOvraArchiveConnection2::~QOvraArchiveConnection2()
{
    if (m_socket) {
        QIfPtr<IfMsgSocket> socket = std::move(m_socket);
        socket->close();
    }
    m_closed.reset();
    m_reconnect.stop();
    m_loginTimeout.stop();
    m_callbacks.disconnectAll();
}

void QOvraArchiveConnection2::onReaderChanged()
{
    IfArchiveReader* reader = m_archive->reader();
    if (!reader)
        return;
    if (reader->mapBegin() == 0 && reader->mapEnd() == 0) {
        m_reconnect.stop();
        closeSocket();
        return;
    }
    if (!m_socket)
        connectSocket();
    // While logged in, each range change asks for the map again; a fresh connection asks only
    // after its login succeeds.
    if (m_loggedIn)
        sendMapRequest();
}

void QOvraArchiveConnection2::connectSocket()
{
    if (m_socket)
        return;
    m_closed.reset();
    IfMsgSocketFactory* sockets = m_archive->sockets();
    IfMsgSocket* socket = nullptr;
    // When no socket can be made, nothing is retried here; the next reader change tries again,
    // since m_socket is still empty.
    if (!sockets || !sockets->create(0, this, &socket, false) || !socket)
        return;
    m_socket.adopt(socket);
    QOvraLinkLimits::guard(socket, m_stallTimeoutMs);
    const QOvraServerItem& login = m_archive->loginItem();
    // Unlike the archive connections, the map connection uses the server's port itself.
    m_socket->connect(login.address.toLocal8Bit().constData(), quint16(login.port));
}

void QOvraArchiveConnection2::closeSocket()
{
    m_loginTimeout.stop();
    m_loggedIn = false;
    if (m_socket) {
        // An error may be reported from inside one of the socket's own calls,
        // so the socket is released only when the next one is made.
        m_closed = std::move(m_socket);
        m_closed->close();
    }
}

bool QOvraArchiveConnection2::send(quint32 type, const QByteArray& record)
{
    if (!m_socket)
        return false;
    return m_socket->send(type, record.constData(), quint32(record.size()));
}

void QOvraArchiveConnection2::sendMapRequest()
{
    IfArchiveReader* reader = m_archive->reader();
    if (!reader)
        return;
    // Asks for the reader's current range, converted from milliseconds to file times; send drops
    // it when there is no socket.
    send(QOvraArchiveRecords::kMapRequest,
         QOvraArchiveRecords::mapRequestRecord(QCoreTime::msecsToFileTime(reader->mapBegin()),
                                               QCoreTime::msecsToFileTime(reader->mapEnd())));
}

void QOvraArchiveConnection2::addLog(const QString& text)
{
    IfApp* app = m_archive->app();
    if (IfAppLog* log = app ? app->log() : nullptr)
        log->add(text, kOvraArchiveConnection2LogId, m_archive->loginItem().address);
}

void QOvraArchiveConnection2::scheduleReconnect()
{
    closeSocket();
    m_reconnect.stop();
    m_reconnect.setMethod(this, &QOvraArchiveConnection2::connectSocket);
    m_reconnect.start(QOvraArchive::kReconnectDelayMs);
}

void QOvraArchiveConnection2::onState(int, int state)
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
        send(QOvraArchiveRecords::kMapLogin, QOvraArchiveRecords::mapLoginRecord(login.login, login.password));
        m_loginTimeout.setMethod(this, &QOvraArchiveConnection2::loginTimedOut);
        m_loginTimeout.start(m_stallTimeoutMs);
        m_statusText = QStringLiteral("Connected");
        break;
    }
    case IfMsgSocket::Closed:
        m_statusText = QStringLiteral("Closed");
        break;
    case IfMsgSocket::Error: {
        const char* error = m_socket ? m_socket->errorText() : nullptr;
        // Read before scheduleReconnect empties m_socket; the length counts the terminating zero
        // byte.
        m_statusText = error ? QOvraPackets::decodeServerText(error, int(qstrlen(error)) + 1) : QString();
        scheduleReconnect();
        break;
    }
    default:
        return;
    }
    // Every state handled above is logged, errors included; this connection shows nothing on the
    // channels.
    addLog(m_statusText);
}

void QOvraArchiveConnection2::loginTimedOut()
{
    // Nothing is left to time out once an error has closed the socket.
    if (!m_socket)
        return;
    // Closed without a word more from it: the time-out is what it shows.
    m_socket->setObserver(nullptr, 0);
    m_statusText = QOvraLinkLimits::loginTimedOutText();
    scheduleReconnect();
    addLog(m_statusText);
}

void QOvraArchiveConnection2::onData(int, quint32 type, const void* data, quint32 length)
{
    const uchar* bytes = data ? static_cast<const uchar*>(data) : nullptr;
    // A null payload counts as empty; every other record type is ignored.
    if (!bytes)
        length = 0;
    if (type == QOvraArchiveRecords::kMapLoginReply)
        onLoginReply(bytes, length);
    else if (type == QOvraArchiveRecords::kMapReply)
        onMapReply(bytes, length);
}

void QOvraArchiveConnection2::onLoginReply(const uchar* data, quint32 length)
{
    // A reply too short to read leaves the wait running: the login times out.
    if (length < quint32(QOvraArchiveRecords::kLoginReplyReadSize))
        return;
    m_loginTimeout.stop();
    const qint32 result = qFromLittleEndian<qint32>(data + QOvraArchiveRecords::kLoginResultOffset);
    // A good login is not logged and keeps "Connected" from onState; the map start record goes
    // before start and before the first map request.
    if (result == 0) {
        m_loggedIn = true;
        send(QOvraArchiveRecords::kMapStart, QOvraArchiveRecords::mapStartRecord());
        send(QOvraArchiveRecords::kStart, QOvraArchiveRecords::startRecord());
        sendMapRequest();
        return;
    }
    // A refused login stays connected but logged out; the result's text is logged when known,
    // otherwise the previous status is.
    const QString text = QOvraRecords::loginResultText(result);
    if (!text.isNull())
        m_statusText = text;
    addLog(m_statusText);
}

void QOvraArchiveConnection2::onMapReply(const uchar* data, quint32 length)
{
    QOvraMapReply reply;
    QString error;
    // A reply that does not parse changes no map; its error is logged only when it has text.
    if (!reply.parse(data, length, &error)) {
        if (!error.isEmpty())
            addLog(error);
        return;
    }
    IfApp* app = m_archive->app();
    IfDeviceInfo* device = m_archive->device();
    IfObjectManager* objects = app ? app->objectManager() : nullptr;
    if (!device || !objects)
        return;
    // The reply's range and span arrive as file times and reach each map in milliseconds.
    const qint64 rangeBegin = QCoreTime::fileTimeToMsecs(reply.rangeBegin());
    const qint64 rangeEnd = QCoreTime::fileTimeToMsecs(reply.rangeEnd());
    const qint64 spanBegin = QCoreTime::fileTimeToMsecs(reply.spanBegin());
    const qint64 spanEnd = QCoreTime::fileTimeToMsecs(reply.spanEnd());
    for (int camera = 0; camera < QOvraArchive::kChannels; ++camera) {
        void* out = nullptr;
        // Each camera's map is looked up by name for this reader; a camera without one is skipped.
        const QString name = device->objectName(QStringLiteral("map"), camera, m_archive->readerNumber());
        if (!objects->queryObject(name, IfArchiveMapEx::IID, &out))
            continue;
        QIfPtr<IfArchiveMapEx> map;
        // adopt takes over the reference that queryObject handed out, so it is released when map
        // goes out of scope at the end of each pass.
        map.adopt(static_cast<IfArchiveMapEx*>(out));
        const QVector<int> values = reply.colours(camera);
        map->update(rangeBegin, rangeEnd, spanBegin, spanEnd, values.constData(), values.size());
    }
}
