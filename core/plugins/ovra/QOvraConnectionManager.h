#pragma once

#include "IfNetworkPlugin.h"
#include "IfOvraMessages.h"
#include "QIfPtr.h"

#include <QString>

#include <memory>
#include <vector>

class IfApp;
class IfAppLog;
class IfGetOvraServerList;
class IfGetOvraServerStates;
class IfMsgSocketFactory;
class IfSetOvraServerList;
class IfSettings;
class IfTaskScheduler;
class QObjectProxyObserver;
class QOvraConnection;
class QVariant;

// The list of Ovra recording servers that core connects to, with one
// connection per listed server. A network plug-in: while the core connection
// is up it reads the list from the global settings group
// "OvraConnectionManager", keeps the servers' devices "ovra.001", "ovra.002",
// .. and answers the commands that show and edit the list, sent to
// "object.OvraConnectionManager.kov". Everything runs on the network thread;
// no lock.
class QOvraConnectionManager final : public IfNetworkPlugin
{
    Q_DISABLE_COPY(QOvraConnectionManager)

public:
    // The most servers the list holds: device names run from "ovra.001" to
    // "ovra.1000". A larger stored count is outside input (the settings
    // travel through the management server) and would cost a connection of
    // 32 cameras per slot.
    static constexpr int kMaxServers = 1000;

    explicit QOvraConnectionManager(IfApp* app);
    ~QOvraConnectionManager();

    // The device and object name of list slot `index` (0-based).
    static QString deviceName(int index);
    // The number of list slots for the stored "servers" value: 0 when it is
    // no number or not above 0, at most kMaxServers (a larger one is logged).
    static int serverCount(const QVariant& stored, IfAppLog* log);

    const char* name() override;
    void init(IfTaskScheduler* scheduler, IfMsgSocketFactory* sockets, IfMsgServerFactory* servers) override;
    void connect() override;
    void disconnect() override;
    void exit() override;

private:
    void onGetServerStates(int source, IfGetOvraServerStates* command);
    void onGetServerList(int source, IfGetOvraServerList* command);
    void onSetServerList(int source, IfSetOvraServerList* command);
    void createConnection(int index, const QOvraServerItem& item, IfSettings* serverSettings);
    void deleteConnection(int index);
    void setDeviceConnected(int index, bool connected);
    void save();
    void addLog(const QString& text);

    IfApp* m_app;
    IfTaskScheduler* m_scheduler = nullptr;
    IfMsgSocketFactory* m_sockets = nullptr;
    QIfPtr<IfSettings> m_settings;
    std::vector<std::unique_ptr<QOvraConnection>> m_connections;
    std::unique_ptr<QObjectProxyObserver> m_proxyObserver;
};
