/*
 * Keeps one recording server on two message links at consecutive ports. Link 0 logs in, learns the
 * cameras, inputs, outputs and audio channels from the reply's masks, carries live video, and
 * receives camera settings. Link 1 logs in separately and carries events, audio, camera states,
 * PTZ and output commands. Every channel's observers are built up front and are attached only when
 * a login reports the channel. Each link has its own reconnect and login-timeout tasks; a failure
 * closes that link and schedules a reconnect. The device's own observer is attached only while
 * both links are logged in. Camera settings and presets are kept in settings groups per camera and
 * sent again after each login.
 */
#include "QOvraConnection.h"

#include "IfApp.h"
#include "IfAppLog.h"
#include "IfArchive.h"
#include "IfConnectionManager.h"
#include "IfDeviceInfo.h"
#include "IfFrame.h"
#include "IfMsgSocket.h"
#include "IfMsgSocketFactory.h"
#include "IfSettings.h"
#include "IfTaskScheduler.h"
#include "QAudioChannelObserver.h"
#include "QAudioChannelObserverHandler.h"
#include "QInputServiceObserver.h"
#include "QObjectProxyObserver.h"
#include "QOutputServiceObserver.h"
#include "QOvraArchive.h"
#include "QOvraLinkLimits.h"
#include "QOvraPackets.h"
#include "QOvraPtzPanoramaCreatorObserver.h"
#include "QOvraRecords.h"
#include "QOvraVideoDirectStream.h"
#include "QVideoChannelObserver1.h"
#include "QVideoChannelObserverHandler.h"

#include <QBitArray>
#include <QCoreApplication>
#include <QDebug>
#include <QImage>
#include <QSize>
#include <QtEndian>


namespace {

const QString kOvraConnectionLogId = QStringLiteral("OVRA connection");

// A fixed-size name field; its last byte is taken as zero whatever came, so a
// name has one character less than its field.
QString nameField(const QByteArray& record, int offset, int size)
{
    // A record shorter than offset plus size gives an empty name.
    QByteArray field = record.mid(offset, size);
    if (field.size() != size)
        return QString();
    field[size - 1] = '\0';
    return QOvraPackets::decodeServerText(field.constData(), size);
}

} // namespace

// One per channel, owned by m_cameras. The direct streams and the panorama creator keep pointers
// into it, so it lives until the destructor.
struct QOvraConnection::Camera
{
    QOvraCameraInfo info;
    std::unique_ptr<QVideoChannelObserver1> observer;
    // Preset number (decimal text) -> preset name.
    QMap<QString, QVariant> presets;
    // Streams 0 and 1 of the camera, each over a connection of its own.
    std::unique_ptr<QOvraVideoDirectStream> direct[2];
    std::unique_ptr<QOvraPtzPanoramaCreatorObserver> panorama;
};

QOvraConnection::QOvraConnection(IfDeviceInfo* device, IfApp* app, const QOvraServerItem& item,
                                 IfTaskScheduler* scheduler, IfMsgSocketFactory* sockets, IfSettings* settings)
    : m_app(app)
    , m_scheduler(scheduler)
    , m_sockets(sockets)
    , m_device(device)
    , m_settings(settings)
    , m_reconnect0(scheduler)
    , m_reconnect1(scheduler)
    , m_loginTimeout0(scheduler)
    , m_loginTimeout1(scheduler)
    , m_stallTimeoutMs(QOvraLinkLimits::stallTimeoutMs(app))
    , m_loginItem(item)
    , m_configItem(item)
{
    // The device shows the address until a login reply supplies a server name.
    if (m_device)
        m_device->setText(item.address);

    // An empty login or password stands for the one of the core connection:
    // the operator signs on once, at the management server.
    if (IfConnectionManager* connection = m_app ? m_app->connectionManager() : nullptr) {
        if (m_loginItem.login.isEmpty())
            m_loginItem.login = connection->login();
        if (m_loginItem.password.isEmpty())
            m_loginItem.password = connection->password();
    }

    // Created detached; updateOwnObserver attaches it once both logins succeed.
    m_ownObserver = std::make_unique<QObjectProxyObserver>(m_scheduler, 0);

    for (int i = 0; i < kChannels; ++i) {
        auto camera = std::make_unique<Camera>();
        // The observer comes first: the direct streams below are handed a pointer to it. The slot
        // is stored before attachCamera, which looks the camera up in m_cameras.
        camera->observer = std::make_unique<QVideoChannelObserver1>(m_scheduler, m_app, kStreams, i);
        camera->observer->setSizeHandler(
            new QVideoChannelObserverHandler<QOvraConnection>(this, &QOvraConnection::onStreamSize));
        camera->observer->setActivationHandler(
            new QVideoChannelObserverHandler<QOvraConnection>(this, &QOvraConnection::onStreamActivation));
        QVideoChannelObserver1& observer = *camera->observer;
        observer.addHandler(this, &QOvraConnection::onGetCameraInfo);
        observer.addHandler(this, &QOvraConnection::onSetCameraInfo);
        observer.addHandler(this, &QOvraConnection::onPtzCmd);
        observer.addHandler(this, &QOvraConnection::onPtzMove);
        observer.addHandler(this, &QOvraConnection::onPtzZoom);
        observer.addHandler(this, &QOvraConnection::onPtzFocus);
        observer.addHandler(this, &QOvraConnection::onPtzIris);
        observer.addHandler(this, &QOvraConnection::onPresetRecall);
        observer.addHandler(this, &QOvraConnection::onPresetSave);
        observer.addHandler(this, &QOvraConnection::onSetPresetName);
        observer.addHandler(this, &QOvraConnection::onDelPresetName);
        observer.addHandler(this, &QOvraConnection::onCreatePanorama);
        observer.addHandler(this, &QOvraConnection::onStopCreatingPanorama);
        observer.addHandler(this, &QOvraConnection::onGetPanorama);
        m_cameras[size_t(i)] = std::move(camera);
        attachCamera(i);
        Camera& slot = *m_cameras[size_t(i)];
        for (int stream = 0; stream < 2; ++stream)
            slot.direct[stream] = std::make_unique<QOvraVideoDirectStream>(m_app, m_scheduler, m_sockets, m_loginItem,
                                                                           i, slot.observer.get(), stream);

        m_audio[size_t(i)] = std::make_unique<QAudioChannelObserver>(m_scheduler, m_app, i);
        m_audio[size_t(i)]->setHandler(
            new QAudioChannelObserverHandler<QOvraConnection>(this, &QOvraConnection::onAudioRequest));
        m_inputs[size_t(i)] = std::make_unique<QInputServiceObserver>(m_scheduler, i);
        m_outputs[size_t(i)] = std::make_unique<QOutputServiceObserver>(m_scheduler, i);
        m_outputs[size_t(i)]->addHandler(this, &QOvraConnection::onSetOutput);
        // Needs the camera slot and this connection, both complete by now.
        createPanoramaCreator(i);
    }

    // The links open only after every channel exists, because socket callbacks index all the
    // channel arrays.
    connectLink0();
    connectLink1();
}

// The tasks stop first so that no reconnect or timeout runs during teardown. The archives and
// links go before the channel observers they feed.
QOvraConnection::~QOvraConnection()
{
    m_reconnect0.stop();
    m_reconnect1.stop();
    m_loginTimeout0.stop();
    m_loginTimeout1.stop();
    m_archives.clear();
    m_ownObserver->detach();
    for (int link = 0; link < 2; ++link) {
        if (m_links[link]) {
            m_links[link]->close();
            m_links[link].reset();
        }
    }
    for (int i = 0; i < kChannels; ++i) {
        m_cameras[size_t(i)]->panorama.reset();
        m_outputs[size_t(i)]->detach();
        m_outputs[size_t(i)].reset();
        m_inputs[size_t(i)]->detach();
        m_inputs[size_t(i)].reset();
        m_audio[size_t(i)]->detach();
        m_audio[size_t(i)].reset();
        Camera& camera = *m_cameras[size_t(i)];
        camera.direct[0].reset();
        camera.direct[1].reset();
        // Presets are removed from the observer before it detaches, with keys turned back from
        // text into numbers.
        for (auto it = camera.presets.cbegin(); it != camera.presets.cend(); ++it)
            camera.observer->removePreset(it.key().toInt());
        camera.observer->detach();
        camera.observer.reset();
    }
    m_ownObserver.reset();
}

QString QOvraConnection::stateText() const
{
    // Equal states show once, with the server name in place of "Connected". Different states show
    // both, for example "Connected / Connecting...".
    if (m_statusText[0] == m_statusText[1]) {
        if (!m_serverName.isEmpty() && m_statusText[0] == QLatin1String("Connected"))
            return m_serverName;
        return m_statusText[0];
    }
    return m_statusText[0] + QStringLiteral(" / ") + m_statusText[1];
}

// ---- Links

void QOvraConnection::connectLink0() { connectLink(0); }
void QOvraConnection::connectLink1() { connectLink(1); }

// With no address nothing is created or retried. Any earlier link is closed, and the own observer
// detached, before a new socket replaces it.
void QOvraConnection::connectLink(int link)
{
    if (m_loginItem.address.isEmpty())
        return;
    m_loggedIn[link] = false;
    stopLoginTimeout(link);
    if (m_links[link]) {
        m_links[link]->close();
        m_ownObserver->detach();
        m_links[link].reset();
    }
    IfMsgSocket* socket = nullptr;
    if (!m_sockets || !m_sockets->create(link, this, &socket, false) || !socket) {
        // A link that cannot even be created is tried again like one that
        // failed; otherwise the server would stay away until the list changes.
        scheduleReconnect(link);
        return;
    }
    m_links[link].adopt(socket);
    QOvraLinkLimits::guard(socket, m_stallTimeoutMs);
    // Link 1 uses the next port: base 8000 gives 8000 and 8001.
    const quint16 port = quint16(quint16(m_loginItem.port) + quint16(link));
    m_links[link]->connect(m_loginItem.address.toLocal8Bit().constData(), port);
}

void QOvraConnection::scheduleReconnect(int link)
{
    // Restarting the task leaves one pending reconnect per link, however many failures arrive.
    QCoreTask& task = link == 0 ? m_reconnect0 : m_reconnect1;
    task.stop();
    if (link == 0)
        task.setMethod(this, &QOvraConnection::connectLink0);
    else
        task.setMethod(this, &QOvraConnection::connectLink1);
    task.start(kReconnectDelayMs);
}

void QOvraConnection::startLoginTimeout(int link)
{
    QCoreTask& task = link == 0 ? m_loginTimeout0 : m_loginTimeout1;
    if (link == 0)
        task.setMethod(this, &QOvraConnection::loginTimedOut0);
    else
        task.setMethod(this, &QOvraConnection::loginTimedOut1);
    // The wait for a login reply uses the same stall timeout that guards the socket.
    task.start(m_stallTimeoutMs);
}

void QOvraConnection::stopLoginTimeout(int link)
{
    (link == 0 ? m_loginTimeout0 : m_loginTimeout1).stop();
}

void QOvraConnection::loginTimedOut0()
{
    failLogin(0, QOvraLinkLimits::loginTimedOutText(), true);
}

void QOvraConnection::loginTimedOut1()
{
    failLogin(1, QOvraLinkLimits::loginTimedOutText(), true);
}

bool QOvraConnection::send(int link, quint32 type, const QByteArray& record)
{
    if (!m_links[link])
        return false;
    // False without a socket; otherwise whatever the socket's send reports.
    return m_links[link]->send(type, record.constData(), quint32(record.size()));
}

void QOvraConnection::updateOwnObserver()
{
    // A server that takes the connections but refuses the logins serves
    // nothing: it must count as not connected.
    if (!m_loggedIn[0] || !m_loggedIn[1]) {
        m_ownObserver->detach();
        return;
    }
    // Without a device there is no name to attach under, so the own observer stays detached.
    if (m_device && !m_ownObserver->isAttached())
        m_ownObserver->attach(m_app->objectManager(), m_device->name());
}

void QOvraConnection::failLogin(int link, const QString& text, bool logLink1)
{
    // Its fields cannot be trusted: shown and logged as a refusal is, then
    // the link is given up without a word more from it and rebuilt like one
    // that failed.
    stopLoginTimeout(link);
    // Link 0's failure is shown on every camera and logged. Link 1's is logged only when logLink1
    // is set; the timeouts pass true, while the invalid-reply calls use the declaration's default.
    m_loggedIn[link] = false;
    m_statusText[link] = text;
    if (link == 0) {
        statusToCameras();
        addLog(m_statusText[0]);
    } else if (logLink1) {
        addLog(QStringLiteral("%1 (link 1)").arg(text));
    }
    if (m_links[link]) {
        m_links[link]->setObserver(nullptr, link);
        m_links[link]->close();
        m_links[link].reset();
    }
    updateOwnObserver();
    scheduleReconnect(link);
}

void QOvraConnection::statusToCameras()
{
    for (auto& camera : m_cameras)
        camera->observer->processTextAll(m_statusText[0]);
}

void QOvraConnection::addLog(const QString& text)
{
    if (IfAppLog* log = m_app ? m_app->log() : nullptr)
        log->add(text, kOvraConnectionLogId, m_loginItem.address);
}

void QOvraConnection::onState(int socketId, int state)
{
    // Ids other than the two links are ignored.
    if (socketId != 0 && socketId != 1)
        return;
    const int link = socketId;
    QString& text = m_statusText[link];
    // Whatever the link does now, a login it had is over, and so is the
    // wait for one.
    m_loggedIn[link] = false;
    stopLoginTimeout(link);
    updateOwnObserver();
    // Only Connected triggers the login record and the login timer; its status text stays as
    // Connecting left it.
    switch (state) {
    case IfMsgSocket::Idle:
        text = QStringLiteral("Ready");
        break;
    case IfMsgSocket::Connecting:
        text = QStringLiteral("Connecting...");
        if (link == 0) {
            statusToCameras();
            addLog(text);
        }
        break;
    case IfMsgSocket::Connected:
        if (link == 0)
            send(0, QOvraRecords::kLogin, QOvraRecords::loginRecord(m_loginItem.login, m_loginItem.password));
        else
            send(1, QOvraRecords::kEventLogin, QOvraRecords::eventLoginRecord(m_loginItem.login, m_loginItem.password));
        startLoginTimeout(link);
        break;
    case IfMsgSocket::Closed:
        text = QStringLiteral("Closed");
        if (link == 0) {
            statusToCameras();
            addLog(text);
        }
        break;
    case IfMsgSocket::Error: {
        const char* error = m_links[link] ? m_links[link]->errorText() : nullptr;
        // The length passed includes the terminating zero of the socket's text.
        text = error ? QOvraPackets::decodeServerText(error, int(qstrlen(error)) + 1) : QString();
        // Only an error schedules a reconnect here; a close does not.
        scheduleReconnect(link);
        if (link == 0)
            statusToCameras();
        if (QOvraLinkLimits::recordTimedOut(m_links[link].get())) {
            // A server that stalls in a record is named, whichever link it
            // stalled on.
            addLog(QStringLiteral("%1 on link %2 of %3:%4")
                       .arg(text)
                       .arg(link)
                       .arg(m_loginItem.address)
                       .arg(quint16(quint16(m_loginItem.port) + quint16(link))));
        } else if (link == 0) {
            addLog(text);
        }
        break;
    }
    default:
        break;
    }
}

// ---- Records

void QOvraConnection::onData(int socketId, quint32 type, const void* data, quint32 length)
{
    // A null buffer is treated as an empty record.
    if (!data)
        length = 0;
    if (socketId == 0)
        onLink0(type, data, length);
    else if (socketId == 1)
        onLink1(type, data, length);
}

void QOvraConnection::onLink0(quint32 type, const void* data, quint32 length)
{
    switch (type) {
    case QOvraRecords::kLoginReply: onLoginReply(data, length); break;
    // Fixed-layout records go through fixedRecord with their expected size before the handlers
    // read fields at fixed offsets; video and audio are parsed from the raw bytes.
    case QOvraRecords::kCamera: onCamera(QOvraRecords::fixedRecord(data, length, QOvraRecords::kCameraSize)); break;
    case QOvraRecords::kIoStates: onIoStates(QOvraRecords::fixedRecord(data, length, QOvraRecords::kIoStatesSize)); break;
    case QOvraRecords::kInputName:
        onIoName(QStringLiteral("input"), QOvraRecords::fixedRecord(data, length, QOvraRecords::kIoNameSize));
        break;
    case QOvraRecords::kOutputName:
        onIoName(QStringLiteral("output"), QOvraRecords::fixedRecord(data, length, QOvraRecords::kIoNameSize));
        break;
    case QOvraRecords::kVideoFrame: onVideoFrame(static_cast<const uchar*>(data), length); break;
    case QOvraRecords::kAudioName: onAudioName(QOvraRecords::fixedRecord(data, length, QOvraRecords::kAudioNameSize)); break;
    default: break;
    }
}

void QOvraConnection::onLink1(quint32 type, const void* data, quint32 length)
{
    switch (type) {
    case QOvraRecords::kEventLoginReply: onEventLoginReply(data, length); break;
    case QOvraRecords::kEvent: onEvent(QOvraRecords::fixedRecord(data, length, QOvraRecords::kEventSize)); break;
    case QOvraRecords::kAudio: onAudio(static_cast<const uchar*>(data), length); break;
    // The server state reply is only traced.
    case QOvraRecords::kServerState: qDebug() << "server state reply"; break;
    case QOvraRecords::kCameraStates:
        onCameraStates(QOvraRecords::fixedRecord(data, length, QOvraRecords::kCameraStatesSize));
        break;
    default: break;
    }
}

void QOvraConnection::onEventLoginReply(const void* data, quint32 length)
{
    stopLoginTimeout(1);
    qint32 result = 0;
    // An unreadable reply is handled like a timeout: the link is dropped and rebuilt.
    if (!QOvraRecords::readLoginResult(data, length, &result)) {
        failLogin(1, QOvraRecords::invalidLoginReplyText());
        return;
    }
    const QString text = QOvraRecords::loginResultText(result);
    // The status text changes only when the result has a text.
    if (!text.isNull())
        m_statusText[1] = text;
    m_loggedIn[1] = result == 0;
    // Event start and event states are requested after every readable reply, including refused
    // ones.
    send(1, QOvraRecords::kEventStart, QOvraRecords::u32Record(1));
    send(1, QOvraRecords::kEventStates, QOvraRecords::eventStatesRecord(1));
    // Listeners who came while the link was down, or before it first logged
    // in, are heard now.
    if (m_loggedIn[1])
        requestListenedAudio();
    updateOwnObserver();
}

void QOvraConnection::onLoginReply(const void* data, quint32 length)
{
    stopLoginTimeout(0);
    qint32 result = 0;
    if (!QOvraRecords::readLoginResult(data, length, &result)) {
        failLogin(0, QOvraRecords::invalidLoginReplyText());
        return;
    }
    const QByteArray record = QOvraRecords::fixedRecord(data, length, QOvraRecords::kLoginReplySize);
    // Link 0's login state is set before anything below, since onStreamSize, applyCameraSettings
    // and onStreamActivation send only while it holds.
    m_loggedIn[0] = result == 0;
    if (result == 0) {
        m_statusText[0] = QStringLiteral("Connected");
        statusToCameras();
        QString name;
        // A zero first byte means no name: the device falls back to the address.
        if (record.at(QOvraRecords::kReplyServerName) != '\0')
            name = nameField(record, QOvraRecords::kReplyServerName, QOvraRecords::kNameFieldSize);
        if (!name.isEmpty()) {
            m_serverName = name;
            if (m_device)
                m_device->setText(name);
        } else if (m_device) {
            m_device->setText(m_loginItem.address);
        }
        m_liveMask = QOvraRecords::readU32(record, QOvraRecords::kReplyLiveMask);
        // Cameras are published before the session starts, so each camera's name request and
        // settings are queued first.
        publishVideo(m_liveMask, QOvraRecords::readU32(record, QOvraRecords::kReplyArchiveMask));
        publishKind(QStringLiteral("audio"), QOvraRecords::kNameAudio,
                    QCoreApplication::translate("QOvraConnection", "Audio"),
                    QOvraRecords::readU32(record, QOvraRecords::kReplyAudioMask));
        publishKind(QStringLiteral("input"), QOvraRecords::kNameInput,
                    QCoreApplication::translate("QOvraConnection", "Inputs"),
                    QOvraRecords::readU32(record, QOvraRecords::kReplyInputMask));
        publishKind(QStringLiteral("output"), QOvraRecords::kNameOutput,
                    QCoreApplication::translate("QOvraConnection", "Outputs"),
                    QOvraRecords::readU32(record, QOvraRecords::kReplyOutputMask));
        // After a login the periodic state record again drives every input and output until events
        // arrive.
        m_inputEvents = 0;
        m_outputEvents = 0;
        send(0, QOvraRecords::kRequestName, QOvraRecords::nameRequestRecord(QOvraRecords::kNameStates, 0));
        send(0, QOvraRecords::kStartSession, QOvraRecords::u32Record(1));
        send(0, QOvraRecords::kLiveMask, QOvraRecords::u32Record(m_liveMask));
        // Archives are built once, at the first successful login, with that login's archive mask;
        // later logins keep them.
        if (m_archives.empty()) {
            const int readers = m_app->archive() ? m_app->archive()->readerCount() : 0;
            const quint32 archiveMask = QOvraRecords::readU32(record, QOvraRecords::kReplyArchiveMask);
            for (int i = 0; i < readers; ++i)
                m_archives.push_back(std::make_unique<QOvraArchive>(m_app, m_scheduler, m_sockets, m_loginItem,
                                                                    m_device.get(), archiveMask, i));
        }
        // The audio channels have just been attached: their listeners are
        // asked for when link 1 is logged in already.
        if (m_loggedIn[1])
            requestListenedAudio();
    } else {
        const QString text = QOvraRecords::loginResultText(result);
        if (!text.isNull())
            m_statusText[0] = text;
        statusToCameras();
    }
    addLog(m_statusText[0]);
    updateOwnObserver();
}

void QOvraConnection::onCamera(const QByteArray& record)
{
    // Byte 0 is the camera index, byte 1 its flags, and the name starts at byte 5.
    const int index = quint8(record.at(0));
    if (index >= kChannels)
        return;
    const quint8 flags = quint8(record.at(1));
    const QString name = nameField(record, 5, QOvraRecords::kNameFieldSize);
    if (m_device)
        m_device->setChannelName(QStringLiteral("video"), index, name);
    QVideoChannelObserver1& observer = *m_cameras[size_t(index)]->observer;
    observer.setName(name);
    for (const auto& archive : m_archives)
        archive->setName(index, name);
    // Flag bit 0x04 wins over bit 0x01: flags 0x05 give type 2, 0x01 gives 1, and 0x00 gives 0.
    observer.setPtzType((flags & 0x04) ? 2 : (flags & 0x01) ? 1 : 0);
}

void QOvraConnection::onIoStates(const QByteArray& record)
{
    // A channel that has had an event since the login keeps the event's state. For example, input
    // 3 switched on by an event stays on when this record's bit 3 is clear.
    const quint32 inputs = QOvraRecords::readU32(record, 0);
    const quint32 outputs = QOvraRecords::readU32(record, 4);
    for (int i = 0; i < kChannels; ++i) {
        const quint32 bit = 1u << i;
        if (!(m_inputEvents & bit))
            m_inputs[size_t(i)]->setActive(inputs & bit);
        if (!(m_outputEvents & bit))
            m_outputs[size_t(i)]->setActive(outputs & bit);
    }
}

void QOvraConnection::onIoName(const QString& kind, const QByteArray& record)
{
    // A single unsigned byte, so only the upper bound needs a check.
    const int index = quint8(record.at(0));
    if (index >= kChannels)
        return;
    const QString name = nameField(record, 1, QOvraRecords::kNameFieldSize);
    if (m_device)
        m_device->setChannelName(kind, index, name);
    if (kind == QLatin1String("input"))
        m_inputs[size_t(index)]->setName(name);
    else
        m_outputs[size_t(index)]->setName(name);
}

void QOvraConnection::onAudioName(const QByteArray& record)
{
    const qint32 index = QOvraRecords::readI32(record, 0);
    if (index < 0 || index >= kChannels)
        return;
    const QString name = nameField(record, 4, QOvraRecords::kAudioNameFieldSize);
    if (m_device)
        m_device->setChannelName(QStringLiteral("audio"), index, name);
    m_audio[size_t(index)]->setName(name);
}

void QOvraConnection::onVideoFrame(const uchar* data, quint32 length)
{
    using namespace QOvraPackets;
    // The header must be present, and the payload length it states must be non-negative and fit in
    // what arrived.
    if (!data || length < quint32(kVideoHeaderSize))
        return;
    const qint32 dataLength = qFromLittleEndian<qint32>(data + kVideoLengthOffset);
    if (dataLength < 0 || length - quint32(kVideoHeaderSize) < quint32(dataLength))
        return;
    const int camera = data[kVideoChannelOffset];
    if (camera >= kChannels)
        return;
    if (refuseOversizedVideo(data, m_app, kOvraConnectionLogId, m_loginItem.address))
        return;
    uchar header[kVideoHeaderSize];
    std::copy(data, data + kVideoHeaderSize, header);
    IfFrame* frame = nullptr;
    // The payload length handed over is everything after the header, not the stated length.
    const bool ok = parseVideoPacket(header, data + kVideoHeaderSize, int(length - quint32(kVideoHeaderSize)),
                                     m_app->frameAllocator(), &frame);
    if (ok && frame)
        m_cameras[size_t(camera)]->observer->processFrame(kLiveStream, frame, false);
    // The reference that parseVideoPacket produced is dropped here, whether the frame was
    // delivered or not.
    if (frame)
        frame->decRef();
}

void QOvraConnection::onEvent(const QByteArray& record)
{
    const qint32 event = QOvraRecords::readI32(record, 0);
    const qint32 index = QOvraRecords::readI32(record, 4);
    if (index < 0 || index >= kChannels)
        return;
    // The bit marks the channel as event-driven, so onIoStates leaves it alone from then on.
    const quint32 bit = 1u << index;
    // Codes 22 and 23 switch an input on and off; codes 10 and 11 switch an output. Other codes
    // are ignored.
    switch (event) {
    case 22:
        m_inputEvents |= bit;
        m_inputs[size_t(index)]->setActive(true);
        qDebug().noquote() << QStringLiteral("input %1: on").arg(index);
        break;
    case 23:
        m_inputEvents |= bit;
        m_inputs[size_t(index)]->setActive(false);
        qDebug().noquote() << QStringLiteral("input %1: off").arg(index);
        break;
    case 10:
        m_outputEvents |= bit;
        m_outputs[size_t(index)]->setActive(true);
        qDebug().noquote() << QStringLiteral("output %1: on").arg(index);
        break;
    case 11:
        m_outputEvents |= bit;
        m_outputs[size_t(index)]->setActive(false);
        qDebug().noquote() << QStringLiteral("output %1: off").arg(index);
        break;
    default:
        break;
    }
}

void QOvraConnection::onAudio(const uchar* data, quint32 length)
{
    using namespace QOvraPackets;
    if (!data)
        return;
    // Block i belongs to audio channel i; lengths above INT_MAX are clamped before parsing.
    IfFrame* frames[kAudioMaxBlocks] = {};
    parseAudioBlocks(data, int(qMin<quint32>(length, quint32(INT_MAX))), m_app->frameAllocator(), frames);
    for (int i = 0; i < kAudioMaxBlocks && i < kChannels; ++i) {
        // Parsed frames of channels nobody listens to are dropped unused.
        if (frames[i] && m_audio[size_t(i)]->hasSubscribers())
            m_audio[size_t(i)]->processFrame(frames[i], false);
    }
    // Every parsed frame is released, delivered or not.
    for (IfFrame* frame : frames)
        if (frame)
            frame->decRef();
}

void QOvraConnection::onCameraStates(const QByteArray& record)
{
    // Motion is read at offset 0 and signal at offset 8; offset 4 is not read.
    const quint32 motion = QOvraRecords::readU32(record, 0);
    const quint32 signal = QOvraRecords::readU32(record, 8);
    for (int i = 0; i < kChannels; ++i) {
        QVideoChannelObserver1& observer = *m_cameras[size_t(i)]->observer;
        observer.setStatusKnown(1);
        observer.setMotion(int((motion >> i) & 1u));
        observer.setSignal((signal >> i) & 1u);
    }
}

// ---- Publishing

void QOvraConnection::publishVideo(quint32 liveMask, quint32 archiveMask)
{
    QBitArray live(kChannels);
    QBitArray archive(kChannels);
    for (int i = 0; i < kChannels; ++i) {
        const bool inLive = (liveMask >> i) & 1u;
        const bool inArchive = (archiveMask >> i) & 1u;
        // A camera in neither mask loses its settings, and its bits stay clear in both lists.
        if (!inLive && !inArchive) {
            m_cameras[size_t(i)]->info = QOvraCameraInfo();
            continue;
        }
        live.setBit(i, inLive);
        archive.setBit(i, inArchive);
        // A camera that an earlier login left out (the server had fewer
        // then) is served from now on; attached first, so that its wanted
        // size below is the one of its subscribers.
        if (inLive)
            attachCamera(i);
        // The name request, stored settings and wanted size are sent for every camera that is live
        // or archived.
        send(0, QOvraRecords::kRequestName, QOvraRecords::nameRequestRecord(QOvraRecords::kNameCamera, quint8(i)));
        loadCameraSettings(i);
        applyCameraSettings(i);
        onStreamSize(i, kLiveStream);
    }
    if (m_device) {
        const QString video = QStringLiteral("video");
        m_device->setKindChannels(video, live, 1);
        m_device->setKindChannels(video, archive, 2);
        m_device->setKindText(video, QCoreApplication::translate("QOvraConnection", "Video"));
        m_device->setKindChannelView(video, QStringLiteral("OvraCameraConfig"));
    }
    // Archive-only cameras are detached too: their channel serves only live video.
    for (int i = 0; i < kChannels; ++i)
        if (!live.testBit(i))
            m_cameras[size_t(i)]->observer->detach();
    // Runs after the observers are attached or detached, so it sees their current subscribers.
    replayDirectStreams(liveMask);
}

void QOvraConnection::attachCamera(int camera)
{
    if (!m_device)
        return;
    QVideoChannelObserver1& observer = *m_cameras[size_t(camera)]->observer;
    // If the attach fails, the motion window count is left unset.
    if (!observer.isAttached()
        && !observer.attach(m_app->objectManager(), m_device->objectName(QStringLiteral("video"), camera, -1)))
        return;
    // The server reports motion as one window per camera.
    observer.setMotionWindowCount(1);
}

void QOvraConnection::replayDirectStreams(quint32 liveMask)
{
    for (int i = 0; i < kChannels; ++i) {
        Camera& camera = *m_cameras[size_t(i)];
        for (int stream = 0; stream < 2; ++stream) {
            QOvraVideoDirectStream& direct = *camera.direct[stream];
            // A direct stream runs only for a live camera whose stream has subscribers; otherwise
            // a running one is stopped.
            if (((liveMask >> i) & 1u) && camera.observer->streamHasAny(stream))
                direct.start();
            else if (direct.isStarted())
                direct.stop();
        }
    }
}

void QOvraConnection::requestListenedAudio()
{
    for (int i = 0; i < kChannels; ++i)
        onAudioRequest(i);
}

void QOvraConnection::publishKind(const QString& kind, quint8 nameKind, const QString& text, quint32 mask)
{
    QBitArray bits(kChannels);
    for (int i = 0; i < kChannels; ++i) {
        // Any name kind other than audio and input selects the outputs.
        QObjectProxyObserver* observer =
            nameKind == QOvraRecords::kNameAudio   ? static_cast<QObjectProxyObserver*>(m_audio[size_t(i)].get())
            : nameKind == QOvraRecords::kNameInput ? static_cast<QObjectProxyObserver*>(m_inputs[size_t(i)].get())
                                                   : static_cast<QObjectProxyObserver*>(m_outputs[size_t(i)].get());
        if ((mask >> i) & 1u) {
            bits.setBit(i);
            send(0, QOvraRecords::kRequestName, QOvraRecords::nameRequestRecord(nameKind, quint8(i)));
            if (m_device)
                observer->attach(m_app->objectManager(), m_device->objectName(kind, i, -1));
        } else {
            observer->detach();
        }
    }
    // A kind is published to the device only when at least one channel has it.
    if (mask != 0 && m_device) {
        m_device->setKindChannels(kind, bits, 1);
        m_device->setKindText(kind, text);
    }
}

void QOvraConnection::onStreamSize(int camera, int stream)
{
    if (camera < 0 || camera >= kChannels)
        return;
    QVideoChannelObserver1& observer = *m_cameras[size_t(camera)]->observer;
    const QSize size = observer.streamRequestedSize(stream);
    qDebug() << "camera" << camera << "stream" << stream << "size" << size;
    // A record queued ahead of the login would be lost; the login sends the
    // current size of every camera.
    if (stream == kLiveStream && m_loggedIn[0])
        send(0, QOvraRecords::kStreamSize, QOvraRecords::streamSizeRecord(camera, size.width(), size.height()));
}

void QOvraConnection::onStreamActivation(int camera, int stream)
{
    if (camera < 0 || camera >= kChannels)
        return;
    QVideoChannelObserver1& observer = *m_cameras[size_t(camera)]->observer;
    const bool active = observer.streamHasAny(stream);
    qDebug() << "camera" << camera << "stream" << stream << "active" << active;
    // Until link 0 is logged in the subscriptions wait in the channel: the
    // login asks for the live cameras and starts the direct streams that
    // have viewers then.
    if (!m_loggedIn[0])
        return;
    // Streams 0 and 1 are the direct streams. The live stream toggles the camera's bit and resends
    // the whole mask: mask 0x05 with camera 1 turning active gives 0x07.
    switch (stream) {
    case 0:
    case 1:
        if (active)
            m_cameras[size_t(camera)]->direct[stream]->start();
        else
            m_cameras[size_t(camera)]->direct[stream]->stop();
        break;
    case kLiveStream:
        if (active)
            m_liveMask |= 1u << camera;
        else
            m_liveMask &= ~(1u << camera);
        send(0, QOvraRecords::kLiveMask, QOvraRecords::u32Record(m_liveMask));
        break;
    default:
        break;
    }
}

// ---- Panorama

void QOvraConnection::createPanoramaCreator(int camera)
{
    if (camera < 0 || camera >= kChannels)
        return;
    Camera& slot = *m_cameras[size_t(camera)];
    // The old observer goes first: it stores its image under the same name.
    slot.panorama.reset();
    slot.panorama = std::make_unique<QOvraPtzPanoramaCreatorObserver>(
        m_app, m_scheduler, m_sockets, m_loginItem, this, camera, m_device ? m_device->name() : QString());
}

void QOvraConnection::movePanorama(int camera, double x, double y)
{
    // Needs only link 1's socket, not its login. It does not check panoramaRunning, unlike
    // sendPtz.
    if (!m_links[1])
        return;
    qDebug() << "PtzPanorama: x" << x << "y" << y;
    send(1, QOvraRecords::kPtz, QOvraRecords::ptzRecord(camera, QOvraRecords::kPtzPanoramaMove, x, y));
}

// ---- Camera control

namespace {

// Speeds and PtzCmd parameters come in thousandths of the server's unit.
constexpr double kPtzScale = 1000.0;

// Commands of the PTZ record.
constexpr quint16 kPtzMove = 1;
constexpr quint16 kPtzZoom = 6;
constexpr quint16 kPtzFocus = 7;
constexpr quint16 kPtzIris = 8;
constexpr quint16 kPtzPresetRecall = 11;
constexpr quint16 kPtzPresetSave = 12;

// Pan or tilt after the camera's correction in percent, within [-1, 1].
double correctedSpeed(int speed, int correction)
{
    // Speed 500 with correction 80 gives 0.5 * 0.8 = 0.4; speed 1000 with correction 150 gives
    // 1.5, bounded to 1.
    return qBound(-1.0, double(speed) / kPtzScale * double(correction) / 100.0, 1.0);
}

const QString kCodec = QStringLiteral("codec");
const QString kFrameRate1 = QStringLiteral("frameRate1");
const QString kFrameRate2 = QStringLiteral("frameRate2");
const QString kFrameRate3 = QStringLiteral("frameRate3");
const QString kKeyQuality = QStringLiteral("keyQuality");
const QString kDeltaQuality = QStringLiteral("deltaQuality");
const QString kPanCorrection = QStringLiteral("panCorrection");
const QString kTiltCorrection = QStringLiteral("tiltCorrection");
const QString kPresets = QStringLiteral("presets");

} // namespace

bool QOvraConnection::panoramaRunning(int camera) const
{
    const Camera& slot = *m_cameras[size_t(camera)];
    return slot.panorama && !slot.panorama->isIdle();
}

bool QOvraConnection::sendPtz(int camera, quint16 command, double p0, double p1, double p2, double p3, double p4,
                              double p5)
{
    // The panorama creator drives the camera itself while it builds.
    if (panoramaRunning(camera) || !m_loggedIn[1])
        return false;
    // Refused while a panorama builds or link 1 is not logged in; otherwise the socket's send
    // result.
    return send(1, QOvraRecords::kPtz, QOvraRecords::ptzRecord(camera, command, p0, p1, p2, p3, p4, p5));
}

void QOvraConnection::onGetCameraInfo(int camera, IfGetCameraInfo* command)
{
    // This is the info loaded from settings, or a default-constructed one for a camera in neither
    // mask.
    cmdResponse(command)->info = m_cameras[size_t(camera)]->info;
    command->complete(true);
}

void QOvraConnection::onSetCameraInfo(int camera, IfSetCameraInfo* command)
{
    const QOvraCameraInfo info = cmdRequest(command)->info;
    m_cameras[size_t(camera)]->info = info;
    // The command completes before the settings are sent and stored, so its result does not
    // reflect either.
    command->complete(true);
    applyCameraSettings(camera);
    if (QIfPtr<IfSettings> group = cameraGroup(camera)) {
        group->setValue(kCodec, info.codec);
        group->setValue(kFrameRate1, info.frameRate1);
        group->setValue(kFrameRate2, info.frameRate2);
        group->setValue(kFrameRate3, info.frameRate3);
        group->setValue(kKeyQuality, info.keyQuality);
        group->setValue(kDeltaQuality, info.deltaQuality);
        group->setValue(kPanCorrection, info.panCorrection);
        group->setValue(kTiltCorrection, info.tiltCorrection);
    }
}

void QOvraConnection::onPtzCmd(int camera, IfPtzCmd* command)
{
    const QPtzRequest& request = *cmdRequest(command);
    qDebug() << "Dome cmd:" << request.type;
    // Only the low 16 bits of the type are sent, and each parameter is divided by 1000.
    const bool sent = sendPtz(camera, quint16(request.type & 0xffff), request.param0 / kPtzScale,
                              request.param1 / kPtzScale, request.param2 / kPtzScale, request.param3 / kPtzScale,
                              request.param4 / kPtzScale, request.param5 / kPtzScale);
    command->complete(sent);
}

void QOvraConnection::onPtzMove(int camera, IfPtzMoveMsg* message)
{
    const QPtzMove& move = *msgBody(message);
    const QOvraCameraInfo& info = m_cameras[size_t(camera)]->info;
    const double pan = correctedSpeed(move.panSpeed, info.panCorrection);
    const double tilt = correctedSpeed(move.tiltSpeed, info.tiltCorrection);
    qDebug() << "Pan speed:" << pan << "Tilt speed:" << tilt;
    // The result is dropped; move messages have no completion.
    sendPtz(camera, kPtzMove, pan, tilt);
}

void QOvraConnection::onPtzZoom(int camera, IfPtzZoomMsg* message)
{
    const double speed = msgBody(message)->zoomSpeed / kPtzScale;
    qDebug() << "Zoom speed:" << speed;
    sendPtz(camera, kPtzZoom, speed);
}

void QOvraConnection::onPtzFocus(int camera, IfPtzFocusMsg* message)
{
    const double speed = msgBody(message)->speed / kPtzScale;
    qDebug() << "Focus speed:" << speed;
    sendPtz(camera, kPtzFocus, speed);
}

void QOvraConnection::onPtzIris(int camera, IfPtzIrisMsg* message)
{
    const double speed = msgBody(message)->speed / kPtzScale;
    qDebug() << "Iris speed:" << speed;
    sendPtz(camera, kPtzIris, speed);
}

void QOvraConnection::onPresetRecall(int camera, IfPtzPresetRecallMsg* message)
{
    const int position = msgBody(message)->position;
    qDebug() << "recall preset:" << position;
    sendPtz(camera, kPtzPresetRecall, double(position));
}

void QOvraConnection::onPresetSave(int camera, IfPtzPresetSaveMsg* message)
{
    const int position = msgBody(message)->position;
    qDebug() << "save preset:" << position;
    sendPtz(camera, kPtzPresetSave, double(position));
}

void QOvraConnection::onSetPresetName(int camera, IfSetPresetNameMsg* message)
{
    const QSetPresetName& body = *msgBody(message);
    Camera& slot = *m_cameras[size_t(camera)];
    slot.observer->setPresetName(body.preset, body.name);
    // Stored under its decimal text, which is the key the settings map needs.
    slot.presets.insert(QString::number(body.preset), body.name);
    storePresets(camera);
}

void QOvraConnection::onDelPresetName(int camera, IfDelPresetNameMsg* message)
{
    const int preset = msgBody(message)->preset;
    Camera& slot = *m_cameras[size_t(camera)];
    slot.observer->removePreset(preset);
    slot.presets.remove(QString::number(preset));
    // Written also when it became empty, so that the preset does not come
    // back at the next login; the other keys of the group stay.
    storePresets(camera);
}

void QOvraConnection::storePresets(int camera)
{
    // The whole map replaces the stored one.
    if (QIfPtr<IfSettings> group = cameraGroup(camera))
        group->setValue(kPresets, QVariant(m_cameras[size_t(camera)]->presets));
}

void QOvraConnection::onSetOutput(int output, IfSetOutput* command)
{
    // A record queued on a link that is not logged in never reaches the
    // output: the command fails instead of reporting a switch that did not
    // happen.
    const bool sent = m_loggedIn[1]
                      && send(1, QOvraRecords::kSetOutput,
                              QOvraRecords::setOutputRecord(quint8(output), cmdRequest(command)->on));
    command->complete(sent);
}

void QOvraConnection::onAudioRequest(int audio)
{
    // Link 1's login asks for the listened channels again.
    if (audio < 0 || audio >= kChannels || !m_loggedIn[1])
        return;
    // Only channels with listeners are requested.
    if (m_audio[size_t(audio)]->hasSubscribers())
        send(1, QOvraRecords::kAudioRequest, QOvraRecords::audioRequestRecord(audio));
}

QIfPtr<IfSettings> QOvraConnection::cameraGroup(int camera)
{
    QIfPtr<IfSettings> group;
    IfSettings* out = nullptr;
    // Opens the child group "camera<n>". The result stays empty with no settings or when the open
    // fails, and callers skip their reads or writes then.
    if (m_settings && m_settings->openChild(QStringLiteral("camera%1").arg(camera), &out) && out)
        group.adopt(out);
    return group;
}

void QOvraConnection::loadCameraSettings(int camera)
{
    QIfPtr<IfSettings> group = cameraGroup(camera);
    if (!group)
        return;
    Camera& slot = *m_cameras[size_t(camera)];
    QOvraCameraInfo& info = slot.info;
    // Defaults are codec 1, frame rates 0, qualities 75, and corrections of 100 percent, which
    // leaves PTZ speeds unchanged.
    info.codec = group->value(kCodec, 1).toInt();
    info.frameRate1 = group->value(kFrameRate1, 0).toInt();
    info.frameRate2 = group->value(kFrameRate2, 0).toInt();
    info.frameRate3 = group->value(kFrameRate3, 0).toInt();
    info.keyQuality = group->value(kKeyQuality, 75).toInt();
    info.deltaQuality = group->value(kDeltaQuality, 75).toInt();
    info.panCorrection = group->value(kPanCorrection, 100).toInt();
    info.tiltCorrection = group->value(kTiltCorrection, 100).toInt();
    // Stored presets replace the in-memory ones, and each name is shown on the channel again.
    slot.presets = group->value(kPresets, QVariantMap()).toMap();
    for (auto it = slot.presets.cbegin(); it != slot.presets.cend(); ++it)
        slot.observer->setPresetName(it.key().toInt(), it.value().toString());
}

void QOvraConnection::applyCameraSettings(int camera)
{
    // Frame rates 1 and 2 go to the direct streams; rate 3 goes to link 0 with the qualities.
    const QOvraCameraInfo& info = m_cameras[size_t(camera)]->info;
    Camera& slot = *m_cameras[size_t(camera)];
    // The direct streams keep their rate and send it after each of their
    // own logins.
    if (slot.direct[0])
        slot.direct[0]->setFrameRate(info.frameRate1);
    if (slot.direct[1])
        slot.direct[1]->setFrameRate(info.frameRate2);
    // Link 0's login applies every camera's settings again.
    if (!m_loggedIn[0])
        return;
    send(0, QOvraRecords::kCameraQuality,
         QOvraRecords::cameraQualityRecord(camera, info.keyQuality, info.deltaQuality, info.frameRate3));
    send(0, QOvraRecords::kCameraCodec, QOvraRecords::cameraCodecRecord(camera, info.codec));
}

// ---- Panorama requests

void QOvraConnection::onCreatePanorama(int camera, IfCreatePtzPanoramaMsg*)
{
    Camera& slot = *m_cameras[size_t(camera)];
    // Ignored while a creator is missing or already building.
    if (!slot.panorama || !slot.panorama->isIdle())
        return;
    // A count or size below 1 would divide by zero in the creator: such an
    // option takes its default. A size is bounded by the largest picture
    // that is kept.
    using Creator = QOvraPtzPanoramaCreatorObserver;
    const int columns = Creator::positiveIntOption(m_app, QStringLiteral("ptzPanoramaCreator.verticalSteps"), 11);
    const int rows = Creator::positiveIntOption(m_app, QStringLiteral("ptzPanoramaCreator.horizontalSteps"), 5);
    const int width = Creator::panoramaWidthOption(m_app);
    const int height = Creator::panoramaHeightOption(m_app);
    slot.panorama->create(columns, rows, width, height);
}

void QOvraConnection::onStopCreatingPanorama(int camera, IfStopCreatingPtzPanoramaMsg*)
{
    // Stopping replaces the creator with a fresh idle one, which drops any build in progress.
    createPanoramaCreator(camera);
}

void QOvraConnection::onGetPanorama(int camera, IfGetPtzPanoramaCmd* command)
{
    Camera& slot = *m_cameras[size_t(camera)];
    const QGetPtzPanoramaRequest& request = *cmdRequest(command);
    // A missing creator or a null image fails the command.
    const QImage image = slot.panorama ? slot.panorama->image(request.cx, request.cy) : QImage();
    if (image.isNull()) {
        command->complete(false);
        return;
    }
    QGetPtzPanoramaResponse& response = *cmdResponse(command);
    // Copies the raw pixel bytes, sizeInBytes of them.
    response.data = QByteArray(reinterpret_cast<const char*>(image.constBits()), int(image.sizeInBytes()));
    response.isFinished = slot.panorama->isIdle();
    // Read as the creator reads them: an option that is no number of at least
    // 1 takes its default.
    using Creator = QOvraPtzPanoramaCreatorObserver;
    response.verticalCorrection =
        Creator::halfPictureCorrection(m_app, QStringLiteral("ptzPanoramaCreator.framesPerWidth"), 7);
    response.horizontalCorrection =
        Creator::halfPictureCorrection(m_app, QStringLiteral("ptzPanoramaCreator.framesPerHeight"), 3.5);
    // The panorama's coordinate range is fixed: x from -1000 to 1000, y from -500 to 0.
    response.xMin = -1000;
    response.xMax = 1000;
    response.yMin = -500;
    response.yMax = 0;
    command->complete(true);
}
