#include "QCmdSocket.h"
#include "QCmdSocketCloseTask.h"

#include "IfApp.h"
#include "IfTaskScheduler.h"
#include "IfCmd.h"
#include "IfCmdSocketObserver.h"
#include "IfIoManager.h"
#include "IfMsg.h"
#include "IfMsgSocket.h"
#include "IfNotify.h"
#include "QIfPtr.h"
#include "QCoreClock.h"
#include "QCoreTask.h"
#include "QMsgBinFrameOffer.h"
#include "QMsgBinStream.h"
#include "QMsgSendBuffer.h"
#include "QMsgSocket.h"
#include "QueryAnswer.h"

#include <QUuid>
#include <QtEndian>

#include <cstring>
#include <vector>

namespace {

// Fixed parts of the three payloads.
constexpr quint32 kMessageHeader = 16 + 4;      // class id, name length
constexpr quint32 kCommandHeader = 16 + 16 + 4; // request id, class id, name length
constexpr quint32 kResponseHeader = 16 + 4;     // request id, result

// A frame that cannot fit the message socket's send buffer is never sent:
// it is refused before anything is allocated for it.
constexpr qint64 kMaxPayload = qint64(QMsgSendBuffer::kCapacity) - 8;

// The 16 bytes of an interface identifier as they travel: the 32-bit and the
// two 16-bit fields little-endian, then the last 8 bytes as they are.
void writeClassId(uchar* out, const Uuid& id)
{
    qToLittleEndian<quint32>(id.data1, out);
    qToLittleEndian<quint16>(id.data2, out + 4);
    qToLittleEndian<quint16>(id.data3, out + 6);
    std::memcpy(out + 8, id.data4, 8);
}

Uuid readClassId(const uchar* in)
{
    Uuid id{};
    id.data1 = qFromLittleEndian<quint32>(in);
    id.data2 = qFromLittleEndian<quint16>(in + 4);
    id.data3 = qFromLittleEndian<quint16>(in + 6);
    std::memcpy(id.data4, in + 8, 8);
    return id;
}

// A name length from the wire that fits in what follows it, or -1.
qint64 nameLength(const uchar* at, quint32 room)
{
    const qint32 n = qFromLittleEndian<qint32>(at);
    return n >= 0 && quint32(n) <= room ? n : -1;
}

// How often the answer watch looks at the connection while commands wait: a
// tenth of the time-out, at least every second.
qint64 watchInterval(qint64 timeoutMs)
{
    return qBound<qint64>(10, timeoutMs / 10, 1000);
}

// A reader over bytes of a received frame; the readers never write.
QMsgBinStream readerOf(const uchar* data, qint64 size)
{
    return QMsgBinStream(const_cast<uchar*>(data), size);
}

// A new object of the type filed under `classId`, as IfX, or nothing.
template <class IfX>
QIfPtr<IfX> allocateAs(IfApp* app, const Uuid& classId)
{
    IfIoManager* io = app ? app->ioManager() : nullptr;
    void* out = nullptr;
    if (!io || !io->allocate(classId, &out) || !out)
        return {};
    // The IO manager hands every object out as its own interface, which
    // begins with its IfMsgBase part.
    QIfPtr<IfMsgBase> object;
    object.adopt(static_cast<IfMsgBase*>(out));
    return QIfPtr<IfX>::queryFrom(object.get());
}

} // namespace

QCmdSocket::QCmdSocket(IfApp* app, IfMsgSocket* socket, IfTaskQueue* callbackQueue, IfCmdSocketObserver* observer,
                       qint64 answerTimeoutMs)
    : m_app(app)
    , m_socket(socket)
    , m_callbacks(callbackQueue)
    , m_observer(observer)
    // Only our own message sockets count the bytes of a frame on its way.
    , m_transport(dynamic_cast<QMsgSocket*>(socket))
    , m_answerTimeoutMs(answerTimeoutMs)
{
    m_socket->incRef();
    m_socket->setObserver(this, kSocketId);
    void* scheduler = nullptr;
    if (m_answerTimeoutMs > 0 && callbackQueue && callbackQueue->query(IfTaskScheduler::IID, &scheduler) && scheduler) {
        m_answerWatch = std::make_unique<QCoreTask>(static_cast<IfTaskScheduler*>(scheduler));
        m_answerWatch->setMethod(this, &QCmdSocket::checkAnswers);
    }
}

QCmdSocket::~QCmdSocket()
{
    // A watch step still queued does nothing once the task is stopped.
    m_answerWatch.reset();
    cancelAll();
    // No late frame or state may reach a socket that is gone.
    m_socket->setObserver(nullptr, kSocketId);
    m_callbacks.disconnectAll();
    m_socket->decRef();
}

bool QCmdSocket::_query(const Uuid& id, void** out)
{
    if (!out)
        return false;
    if (id == IfUnknownObject::IID || id == IfCmdSocket::IID)
        return QueryAnswer::giveCounted<IfCmdSocket>(out, this);
    return QueryAnswer::refuse(out);
}

void QCmdSocket::connect(const char* host, quint16 port)
{
    m_socket->connect(host, port);
}

void QCmdSocket::disconnect()
{
    cancelAll();
    m_socket->disconnect();
    QMutexLocker lock(&m_mutex);
    m_observer = nullptr;
}

void QCmdSocket::close()
{
    IfTaskQueue* queue = m_callbacks.queue();
    if (!cancelAll() || !queue) {
        // The observer still learns of the closed state.
        m_socket->close();
        QMutexLocker lock(&m_mutex);
        m_observer = nullptr;
        return;
    }
    // The peer is to learn that its commands were given up, but the frames
    // saying so may wait behind a write whose completion has not run yet, and
    // closing drops what waits. The message socket therefore closes from the
    // queue's timer, after the completions already due have run (a task
    // merely posted would run in the same turn, ahead of them); for this
    // socket and its observer it is closed now.
    const int state = m_socket->state();
    IfCmdSocketObserver* previous;
    {
        QMutexLocker lock(&m_mutex);
        previous = m_observer;
        m_observer = nullptr;
    }
    m_socket->setObserver(nullptr, kSocketId);
    if (previous && state != IfMsgSocket::Closed && state != IfMsgSocket::Error)
        previous->onState(kSocketId, IfMsgSocket::Closed);
    const QIfPtr<IfTask> closeTask(new QCmdSocketCloseTask(m_socket));
    void* scheduler = nullptr;
    if (queue->query(IfTaskScheduler::IID, &scheduler) && scheduler)
        static_cast<IfTaskScheduler*>(scheduler)->postDelayed(0, closeTask.get());
    else
        queue->post(closeTask.get());
}

const char* QCmdSocket::errorText()
{
    return m_timeoutText.empty() ? m_socket->errorText() : m_timeoutText.c_str();
}

int QCmdSocket::pendingCount()
{
    QMutexLocker lock(&m_mutex);
    return m_pending.size();
}

void QCmdSocket::sendCommand(const QString& objectName, IfCmd* command)
{
    if (!command || !command->iid())
        return;
    const QIfPtr<IfCmd> held(command);
    if (!command->isPending())
        return;

    const QByteArray name = objectName.toLatin1();
    const qint64 requestSize = command->requestBinarySize();
    const qint64 size = kCommandHeader + name.size() + requestSize;
    QByteArray requestId;
    {
        QMutexLocker lock(&m_mutex);
        do {
            requestId = QUuid::createUuid().toRfc4122();
        } while (m_pending.contains(requestId));
        command->incRef();
        m_pending.insert(requestId, Pending{command, objectName, QCoreClock::now(), 0});
    }

    bool sent = false;
    if (requestSize >= 0 && size <= kMaxPayload) {
        std::vector<uchar> frame(size_t(size), 0);
        uchar* out = frame.data();
        std::memcpy(out, requestId.constData(), kIdLength);
        writeClassId(out + 16, *command->iid());
        qToLittleEndian<qint32>(name.size(), out + 32);
        std::memcpy(out + kCommandHeader, name.constData(), size_t(name.size()));
        QMsgBinStream request(out + kCommandHeader + name.size(), requestSize);
        command->writeRequestBinary(request);

        m_callbacks.connect(command->notify(), this, &QCmdSocket::onCompleted, requestId);
        sent = m_socket->send(CommandFrame, frame.data(), quint32(frame.size()));
    }
    if (sent) {
        if (m_transport) {
            QMutexLocker lock(&m_mutex);
            auto entry = m_pending.find(requestId);
            if (entry != m_pending.end())
                entry->frameEnd = m_transport->queuedBytes();
        }
        watchAnswers();
        return;
    }
    // Nothing reached the peer, so nothing will ever answer: the command
    // fails here, and the peer hears nothing of it.
    Pending refused;
    if (!takePending(requestId, &refused))
        return;
    m_callbacks.disconnect(refused.command->notify());
    refused.command->complete(false);
    refused.command->decRef();
}

void QCmdSocket::sendMessage(const QString& objectName, IfMsg* message)
{
    if (!message || !message->iid())
        return;
    const QByteArray name = objectName.toLatin1();
    const qint64 bodySize = message->binarySize();
    const qint64 size = kMessageHeader + name.size() + bodySize;
    if (bodySize < 0 || size > kMaxPayload)
        return;
    std::vector<uchar> frame(size_t(size), 0);
    uchar* out = frame.data();
    writeClassId(out, *message->iid());
    qToLittleEndian<qint32>(name.size(), out + 16);
    std::memcpy(out + kMessageHeader, name.constData(), size_t(name.size()));
    QMsgBinStream body(out + kMessageHeader + name.size(), bodySize);
    message->writeBinary(body);
    m_socket->send(MessageFrame, frame.data(), quint32(frame.size()));
}

void QCmdSocket::onData(int socketId, quint32 type, const void* data, quint32 length)
{
    // The observer may let this socket go from within its call.
    const QIfPtr<QCmdSocket> self(this);
    ++m_framesReceived;
    const uchar* bytes = static_cast<const uchar*>(data);
    switch (type) {
    case MessageFrame:
        onMessageFrame(socketId, bytes, length);
        break;
    case CommandFrame:
        onCommandFrame(socketId, bytes, length);
        break;
    case ResponseFrame:
        onResponseFrame(socketId, bytes, length);
        break;
    default:
        break;
    }
}

void QCmdSocket::onState(int socketId, int state)
{
    const QIfPtr<QCmdSocket> self(this);
    if (IfCmdSocketObserver* current = observer())
        current->onState(socketId, state);
}

void QCmdSocket::onMessageFrame(int socketId, const uchar* data, quint32 length)
{
    if (length < kMessageHeader)
        return;
    const qint64 n = nameLength(data + 16, length - kMessageHeader);
    if (n < 0)
        return;
    const QString name = QString::fromLatin1(reinterpret_cast<const char*>(data + kMessageHeader), int(n));
    const QIfPtr<IfMsg> message = allocateAs<IfMsg>(m_app, readClassId(data));
    if (!message)
        return;
    QMsgBinStream body = readerOf(data + kMessageHeader + n, length - kMessageHeader - n);
    if (!message->readBinary(body))
        return;
    if (IfCmdSocketObserver* current = observer())
        current->onMessage(socketId, name, message.get());
}

void QCmdSocket::onCommandFrame(int socketId, const uchar* data, quint32 length)
{
    if (length < kCommandHeader)
        return;
    const QByteArray requestId(reinterpret_cast<const char*>(data), kIdLength);
    const qint64 n = nameLength(data + 32, length - kCommandHeader);
    if (n < 0)
        return;
    const QString name = QString::fromLatin1(reinterpret_cast<const char*>(data + kCommandHeader), int(n));
    const QIfPtr<IfCmd> command = allocateAs<IfCmd>(m_app, readClassId(data + 16));
    QMsgBinStream request = readerOf(data + kCommandHeader + n, length - kCommandHeader - n);
    if (!command || !command->readRequestBinary(request)) {
        sendResult(requestId, ResultFailed);
        return;
    }
    IfCmdSocketObserver* current;
    {
        QMutexLocker lock(&m_mutex);
        current = m_observer;
        // A request id the peer reuses while its command is still filed, or
        // a command nobody would serve, is failed without being filed.
        if (current && !m_pending.contains(requestId)) {
            command->incRef();
            m_pending.insert(requestId, Pending{command.get(), name});
        } else {
            current = nullptr;
        }
    }
    if (!current) {
        sendResult(requestId, ResultFailed);
        return;
    }
    m_callbacks.connect(command->notify(), this, &QCmdSocket::onCompleted, requestId);
    current->onCommand(socketId, name, command.get());
}

void QCmdSocket::onResponseFrame(int socketId, const uchar* data, quint32 length)
{
    if (length < kResponseHeader)
        return;
    const QByteArray requestId(reinterpret_cast<const char*>(data), kIdLength);
    const qint32 result = qFromLittleEndian<qint32>(data + 16);
    Pending entry;
    if (!takePending(requestId, &entry))
        return;
    // Ending the command here must not send an answer of its own.
    m_callbacks.disconnect(entry.command->notify());
    switch (result) {
    case ResultSucceeded: {
        QMsgBinStream response = readerOf(data + kResponseHeader, length - kResponseHeader);
        bool read;
        {
            // Nothing of the frame is read after the answer: a downloaded
            // file that ends it may take the frame's buffer over.
            const QMsgBinFrameOffer offer(receivedFrame(data));
            read = entry.command->readResponseBinary(response);
        }
        entry.command->complete(read);
        break;
    }
    case ResultFailed:
        entry.command->complete(false);
        break;
    case ResultCancelled:
        entry.command->cancel();
        break;
    default:
        break;
    }
    if (IfCmdSocketObserver* current = observer())
        current->onCommand(socketId, entry.objectName, entry.command);
    entry.command->decRef();
}

void QCmdSocket::onCompleted(QByteArray requestId)
{
    Pending entry;
    if (!takePending(requestId, &entry))
        return;
    m_callbacks.disconnect(entry.command->notify());
    switch (entry.command->state()) {
    case IfCmdBase::Succeeded: {
        const qint64 responseSize = entry.command->responseBinarySize();
        const qint64 size = kResponseHeader + responseSize;
        bool written = false;
        std::vector<uchar> frame;
        if (responseSize >= 0 && size <= kMaxPayload) {
            frame.assign(size_t(size), 0);
            uchar* out = frame.data();
            std::memcpy(out, requestId.constData(), kIdLength);
            qToLittleEndian<qint32>(ResultSucceeded, out + 16);
            QMsgBinStream response(out + kResponseHeader, responseSize);
            written = entry.command->writeResponseBinary(response);
        }
        if (written)
            m_socket->send(ResponseFrame, frame.data(), quint32(frame.size()));
        else
            sendResult(requestId, ResultFailed);
        break;
    }
    case IfCmdBase::Failed:
        sendResult(requestId, ResultFailed);
        break;
    case IfCmdBase::Cancelled:
        sendResult(requestId, ResultCancelled);
        break;
    default:
        break;
    }
    entry.command->decRef();
}

bool QCmdSocket::cancelAll()
{
    m_callbacks.disconnectAll();
    QHash<QByteArray, Pending> taken;
    {
        QMutexLocker lock(&m_mutex);
        taken.swap(m_pending);
    }
    for (auto it = taken.cbegin(); it != taken.cend(); ++it) {
        it.value().command->cancel();
        sendResult(it.key(), ResultCancelled);
        it.value().command->decRef();
    }
    return !taken.isEmpty();
}

bool QCmdSocket::takePending(const QByteArray& requestId, Pending* out)
{
    QMutexLocker lock(&m_mutex);
    auto found = m_pending.find(requestId);
    if (found == m_pending.end())
        return false;
    *out = found.value();
    m_pending.erase(found);
    return true;
}

void QCmdSocket::sendResult(const QByteArray& requestId, qint32 result)
{
    // A failure carries its result code as decimal text; a cancel nothing.
    uchar frame[kResponseHeader + 1] = {};
    std::memcpy(frame, requestId.constData(), kIdLength);
    qToLittleEndian<qint32>(result, frame + 16);
    quint32 length = kResponseHeader;
    if (result == ResultFailed)
        frame[length++] = '2';
    m_socket->send(ResponseFrame, frame, length);
}

IfCmdSocketObserver* QCmdSocket::observer()
{
    QMutexLocker lock(&m_mutex);
    return m_observer;
}

QByteArray* QCmdSocket::receivedFrame(const uchar* data)
{
    QByteArray* frame = m_transport ? m_transport->largeFrame() : nullptr;
    return frame && reinterpret_cast<const uchar*>(frame->constData()) == data ? frame : nullptr;
}

quint64 QCmdSocket::receivedProgress() const
{
    return m_framesReceived + (m_transport ? m_transport->receivedBytes() : 0);
}

quint64 QCmdSocket::sentProgress() const
{
    return m_transport ? m_transport->sentBytes() : 0;
}

void QCmdSocket::watchAnswers()
{
    if (!m_answerWatch || m_watching)
        return;
    m_watching = true;
    m_lastReceived = receivedProgress();
    m_lastSent = sentProgress();
    m_answerWatch->start(watchInterval(m_answerTimeoutMs));
}

void QCmdSocket::checkAnswers()
{
    m_watching = false;
    const qint64 now = QCoreClock::now();
    const quint64 received = receivedProgress();
    const quint64 sent = sentProgress();
    const bool receivedMore = received != m_lastReceived;
    const bool sentMore = sent != m_lastSent;
    const quint64 sentBefore = m_lastSent;
    m_lastReceived = received;
    m_lastSent = sent;

    // The command of ours that has waited longest with nothing moving.
    QByteArray expiredId;
    qint64 expiredSince = -1;
    bool waiting = false;
    {
        QMutexLocker lock(&m_mutex);
        for (auto it = m_pending.begin(); it != m_pending.end(); ++it) {
            Pending& entry = it.value();
            if (entry.idleSince < 0)
                continue;
            waiting = true;
            // Any byte from the peer may be the start of its answer; a
            // frame not yet out cannot be answered yet.
            if (receivedMore || (sentMore && entry.frameEnd > sentBefore))
                entry.idleSince = now;
            if (now - entry.idleSince >= m_answerTimeoutMs && (expiredSince < 0 || entry.idleSince < expiredSince)) {
                expiredSince = entry.idleSince;
                expiredId = it.key();
            }
        }
    }
    if (!expiredId.isEmpty()) {
        answerTimedOut(expiredId);
        return;
    }
    if (waiting) {
        m_watching = true;
        m_answerWatch->start(watchInterval(m_answerTimeoutMs));
    }
}

void QCmdSocket::answerTimedOut(const QByteArray& requestId)
{
    Pending entry;
    if (!takePending(requestId, &entry))
        return;
    m_callbacks.disconnect(entry.command->notify());
    const char* name = entry.command->name();
    m_timeoutText = QStringLiteral("No answer for %1 s: %2 failed")
                        .arg(QString::number(double(m_answerTimeoutMs) / 1000.0),
                             QString::fromLatin1(name ? name : "a command"))
                        .toStdString();
    entry.command->complete(false);
    sendResult(requestId, ResultFailed);
    entry.command->decRef();
    // The connection carries nothing more that can be trusted: a fault, as
    // a broken stream would be.
    const QIfPtr<QCmdSocket> self(this);
    if (IfCmdSocketObserver* current = observer())
        current->onState(kSocketId, IfMsgSocket::Error);
    // An owner that keeps the connection has the next one watched too.
    watchAnswers();
}
