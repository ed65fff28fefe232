/*
 * Keeps one QOvraConnection per configured Ovra server. Each slot pairs the connection with a
 * device entry "ovra.NNN" and a settings child group "serverN". connect() builds the slots from
 * the global settings group, then publishes the manager object; disconnect() detaches it, drops
 * the connections and removes their devices. The manager object answers three commands: the
 * servers' states, the server list, and a new list. A new list rebuilds only the slots whose
 * address, port, login or password changed, then is saved. The connections get the scheduler and
 * socket factory stored by init().
 */
#include "QOvraConnectionManager.h"

#include "IfApp.h"
#include "IfAppLog.h"
#include "IfCmd.h"
#include "IfDeviceInfo.h"
#include "IfDeviceManager.h"
#include "IfSettings.h"
#include "IfSettingsManager.h"
#include "IfTaskScheduler.h"
#include "QObjectProxyObserver.h"
#include "QOvraConnection.h"

namespace {

const QString kOvraConnectionManagerGroup = QStringLiteral("OvraConnectionManager");
const QString kOvraConnectionManagerObjectName = QStringLiteral("object.OvraConnectionManager.kov");
const QString kOvraConnectionManagerLogId = QStringLiteral("OvraConnectionManager");
const QString kLogAddress = QStringLiteral("Core");

// Slots are zero-based here, so slot 0 uses group "server0", while device names count from one.
QString serverGroup(int index)
{
    return QStringLiteral("server%1").arg(index);
}

// These are the four fields a connection is built from; equal items let onSetServerList keep the
// running connection.
bool sameItem(const QOvraServerItem& a, const QOvraServerItem& b)
{
    return a.address == b.address && a.port == b.port && a.login == b.login && a.password == b.password;
}

} // namespace

QOvraConnectionManager::QOvraConnectionManager(IfApp* app)
    : m_app(app)
{
}

// The connections, which hold references to their server groups, are dropped before the manager's
// own settings group.
QOvraConnectionManager::~QOvraConnectionManager()
{
    m_connections.clear();
    m_settings.reset();
}

// Device names are one-based and zero-padded to three digits: index 0 gives "ovra.001", index 11
// gives "ovra.012".
QString QOvraConnectionManager::deviceName(int index)
{
    return QStringLiteral("ovra.%1").arg(index + 1, 3, 10, QLatin1Char('0'));
}

const char* QOvraConnectionManager::name()
{
    return "OvraConnectionManager";
}

void QOvraConnectionManager::init(IfTaskScheduler* scheduler, IfMsgSocketFactory* sockets, IfMsgServerFactory*)
{
    m_scheduler = scheduler;
    m_sockets = sockets;
    // The observer is built here but attached only in connect(); its three handlers serve the
    // server list commands.
    m_proxyObserver = std::make_unique<QObjectProxyObserver>(scheduler, 0);
    m_proxyObserver->addHandler(this, &QOvraConnectionManager::onGetServerStates);
    m_proxyObserver->addHandler(this, &QOvraConnectionManager::onGetServerList);
    m_proxyObserver->addHandler(this, &QOvraConnectionManager::onSetServerList);
}

void QOvraConnectionManager::connect()
{
    IfSettings* settings = nullptr;
    // If the global group does not open, no connection is built, but the manager object is still
    // attached below.
    if (m_app->settingsManager()->openGlobal(kOvraConnectionManagerGroup, &settings) && settings) {
        m_settings.adopt(settings);
        const int count = serverCount(m_settings->value(QStringLiteral("servers"), 0), m_app ? m_app->log() : nullptr);
        // Only the servers the settings hold become slots: the count is
        // outside input, and a slot past the last of them would only cost a
        // connection and a device with nothing to connect to. A slot between
        // them stays empty.
        m_connections.clear();
        int held = 0;
        for (int i = 0; i < count; ++i) {
            IfSettings* child = nullptr;
            if (!m_settings->openChild(serverGroup(i), &child) || !child)
                continue;
            QIfPtr<IfSettings> server;
            server.adopt(child);
            if (server->values().isEmpty())
                continue;
            QOvraServerItem item;
            item.address = server->value(QStringLiteral("address"), QString()).toString();
            item.port = server->value(QStringLiteral("port"), 0).toInt();
            item.login = server->value(QStringLiteral("login"), QString()).toString();
            item.password = server->value(QStringLiteral("password"), QString()).toString();
            // Since i only grows, the vector only grows, and only as far as the last held server:
            // with count 5 and only server0 and server3 held, it has 4 entries, and 1 and 2 are
            // null.
            m_connections.resize(size_t(i) + 1);
            createConnection(i, item, server.get());
            ++held;
        }
        if (held < count)
            addLog(QStringLiteral("The server list names %1 servers, but the settings hold %2 of them; the others "
                                  "are left out")
                       .arg(count)
                       .arg(held));
    }
    // Attached only when init() built the observer.
    if (m_proxyObserver)
        m_proxyObserver->attach(m_app->objectManager(), kOvraConnectionManagerObjectName);
}

void QOvraConnectionManager::disconnect()
{
    if (m_proxyObserver)
        m_proxyObserver->detach();
    // Every slot's device is removed by name, empty slots included.
    for (size_t i = 0; i < m_connections.size(); ++i) {
        m_connections[i].reset();
        if (IfDeviceManager* devices = m_app->deviceManager())
            devices->removeDevice(deviceName(int(i)));
    }
    m_settings.reset();
}

void QOvraConnectionManager::exit()
{
    // Destroyed after disconnect() has detached it.
    m_proxyObserver.reset();
}

// A connection is built even when no device is found, and it then gets null. The device counts as
// connected only when the address is not empty. The reference that device() hands out is released
// when `device` goes out of scope.
void QOvraConnectionManager::createConnection(int index, const QOvraServerItem& item, IfSettings* serverSettings)
{
    QIfPtr<IfDeviceInfo> device;
    if (IfDeviceManager* devices = m_app->deviceManager()) {
        IfDeviceInfo* out = nullptr;
        devices->device(deviceName(index), &out);
        device.adopt(out);
    }
    m_connections[size_t(index)] = std::make_unique<QOvraConnection>(device.get(), m_app, item, m_scheduler,
                                                                     m_sockets, serverSettings);
    if (device)
        device->setConnected(!item.address.isEmpty());
}

void QOvraConnectionManager::deleteConnection(int index)
{
    m_connections[size_t(index)].reset();
}

// Does nothing when there is no device manager or no such device.
void QOvraConnectionManager::setDeviceConnected(int index, bool connected)
{
    IfDeviceManager* devices = m_app->deviceManager();
    if (!devices)
        return;
    IfDeviceInfo* out = nullptr;
    devices->device(deviceName(index), &out);
    QIfPtr<IfDeviceInfo> device;
    device.adopt(out);
    if (device)
        device->setConnected(connected);
}

void QOvraConnectionManager::onGetServerStates(int, IfGetOvraServerStates* command)
{
    auto* response = static_cast<IfGetOvraServerStates::Response*>(command->response());
    response->serverStates.clear();
    // An empty slot gives an empty text, so the states line up with the server list by index.
    for (const auto& connection : m_connections)
        response->serverStates.append(connection ? connection->stateText() : QString());
    command->complete(true);
}

void QOvraConnectionManager::onGetServerList(int, IfGetOvraServerList* command)
{
    auto* response = static_cast<IfGetOvraServerList::Response*>(command->response());
    response->serverList.servers.clear();
    for (const auto& connection : m_connections)
        response->serverList.servers.append(connection ? connection->serverItem() : QOvraServerItem());
    command->complete(true);
}

void QOvraConnectionManager::onSetServerList(int, IfSetOvraServerList* command)
{
    const QList<QOvraServerItem> list =
        static_cast<IfSetOvraServerList::Request*>(command->request())->serverList.servers;
    const int m = list.size();
    const int k = int(m_connections.size());
    if (m > kMaxServers) {
        // Refused whole: saved, its tail would be cut off at the next start.
        addLog(QStringLiteral("A server list of %1 servers was refused; at most %2 are possible")
                   .arg(m)
                   .arg(kMaxServers));
        command->complete(false);
        return;
    }

    // Slots present in both lists are marked disconnected and dropped when they were empty or
    // their item changed; unchanged ones keep running.
    for (int i = 0; i < m && i < k; ++i) {
        QOvraConnection* connection = m_connections[size_t(i)].get();
        if (!connection || !sameItem(connection->serverItem(), list.at(i))) {
            setDeviceConnected(i, false);
            deleteConnection(i);
        }
    }
    // Slots past the new list lose their connection, their device and their settings group.
    for (int i = m; i < k; ++i) {
        deleteConnection(i);
        if (IfDeviceManager* devices = m_app->deviceManager())
            devices->removeDevice(deviceName(i));
        if (m_settings)
            m_settings->removeChild(serverGroup(i));
    }
    // Grows with null entries when the new list is longer than the current one.
    m_connections.resize(size_t(m));
    // Every null slot gets a connection for its new item. Example: with 3 slots and a 2-item list
    // whose item 1 changed, slot 2 is removed, slot 1 is rebuilt and slot 0 is kept.
    for (int j = 0; j < m; ++j) {
        if (m_connections[size_t(j)])
            continue;
        QIfPtr<IfSettings> server;
        IfSettings* child = nullptr;
        if (m_settings && m_settings->openChild(serverGroup(j), &child))
            server.adopt(child);
        createConnection(j, list.at(j), server.get());
    }
    command->complete(true);
    // Saving happens after the command completes; an empty list stores a count of 0.
    save();
}

void QOvraConnectionManager::save()
{
    if (!m_settings)
        return;
    // The count includes empty slots, whose groups are left untouched; connect() skips a group
    // that holds no values.
    m_settings->setValue(QStringLiteral("servers"), int(m_connections.size()));
    for (size_t i = 0; i < m_connections.size(); ++i) {
        if (!m_connections[i])
            continue;
        IfSettings* child = nullptr;
        if (!m_settings->openChild(serverGroup(int(i)), &child) || !child)
            continue;
        QIfPtr<IfSettings> server;
        server.adopt(child);
        const QOvraServerItem item = m_connections[i]->serverItem();
        server->setValue(QStringLiteral("address"), item.address);
        server->setValue(QStringLiteral("login"), item.login);
        server->setValue(QStringLiteral("password"), item.password);
        server->setValue(QStringLiteral("port"), item.port);
    }
}

// The stored value is read as a 64-bit number, so a huge count is clamped rather than wrapped. A
// non-numeric value gives 0, and so does -2; a value above kMaxServers is logged and clamped to
// it.
int QOvraConnectionManager::serverCount(const QVariant& stored, IfAppLog* log)
{
    bool ok = false;
    const qint64 count = stored.toLongLong(&ok);
    if (!ok || count <= 0)
        return 0;
    if (count <= kMaxServers)
        return int(count);
    if (log)
        log->add(QStringLiteral("The server list holds %1 servers; only the first %2 are used")
                     .arg(count)
                     .arg(kMaxServers),
                 kOvraConnectionManagerLogId, kLogAddress);
    return kMaxServers;
}

void QOvraConnectionManager::addLog(const QString& text)
{
    // Nothing is logged without an app or a log.
    if (IfAppLog* log = m_app ? m_app->log() : nullptr)
        log->add(text, kOvraConnectionManagerLogId, kLogAddress);
}
