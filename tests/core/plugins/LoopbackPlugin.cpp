// A core plug-in with a network part, as the plug-ins of "/coreplugins" are
// built: it registers with the network manager while it is initialised,
// reads the server's address from the profile's local settings group
// "loopback", and on the network thread connects a message socket there,
// greets the server with the profile's name and logs every frame it gets
// back. Every step is logged under the id "loopback" with the thread it ran
// on ("core", "network" or "other"), so a test reads order and threads from
// the core log.
#include "IfApp.h"
#include "IfAppLog.h"
#include "IfConnectionManager.h"
#include "IfMsgSocket.h"
#include "IfMsgSocketFactory.h"
#include "IfMsgSocketObserver.h"
#include "IfNetworkManager.h"
#include "IfNetworkPlugin.h"
#include "IfPlugin.h"
#include "IfSettings.h"
#include "IfSettingsManager.h"
#include "QIfPtr.h"

#include <QByteArray>
#include <QString>
#include <QThread>

#include <atomic>

namespace {

constexpr quint32 kHelloType = 1;

class LoopbackPlugin;

// The part that lives on the network thread.
class NetworkPart final : public IfNetworkPlugin, public IfMsgSocketObserver
{
public:
    explicit NetworkPart(LoopbackPlugin& plugin) : m_plugin(plugin) {}

    void setServer(const QByteArray& host, quint16 port)
    {
        m_host = host;
        m_port = port;
    }
    int exchanged() const { return m_exchanged; }
    void reset() { m_exchanged = 0; }

    // IfNetworkPlugin
    const char* name() override { return "loopback"; }
    void init(IfTaskScheduler*, IfMsgSocketFactory* sockets, IfMsgServerFactory*) override;
    void connect() override;
    void disconnect() override;
    void exit() override;

    // IfMsgSocketObserver
    void onData(int, quint32 type, const void* data, quint32 length) override;
    void onState(int, int state) override;

private:
    void closeSocket()
    {
        if (!m_socket)
            return;
        m_socket->close();
        m_socket.reset();
    }

    LoopbackPlugin& m_plugin;
    IfMsgSocketFactory* m_sockets = nullptr;
    QIfPtr<IfMsgSocket> m_socket;
    // Set in the core thread before connectAll hands over to this thread.
    QByteArray m_host;
    quint16 m_port = 0;
    std::atomic<int> m_exchanged{0};
};

class LoopbackPlugin final : public IfPlugin
{
public:
    bool query(const Uuid& id, void** out) override { return _query(id, out); }
    const wchar_t* name() override { return L"loopback"; }

    bool init(IfApp* app, const wchar_t*) override
    {
        m_app = app;
        m_network.reset();
        if (IfNetworkManager* network = app->networkManager())
            network->addPlugin(&m_network);
        record(QStringLiteral("init"));
        return true;
    }

    void start() override { record(QStringLiteral("start")); }

    void loadSettings() override
    {
        QIfPtr<IfSettings> settings = openSettings();
        const bool valid = settings && settings->isValid();
        if (valid)
            m_network.setServer(
                settings->value(QStringLiteral("host"), QStringLiteral("127.0.0.1")).toString().toLatin1(),
                quint16(settings->value(QStringLiteral("port"), 0).toUInt()));
        record(QStringLiteral("loadSettings ") + (valid ? "valid" : "invalid"));
    }

    void saveSettings() override
    {
        QIfPtr<IfSettings> settings = openSettings();
        const bool valid = settings && settings->isValid();
        if (valid)
            settings->setValue(QStringLiteral("exchanged"), m_network.exchanged());
        record(QStringLiteral("saveSettings ") + (valid ? "valid" : "invalid"));
    }

    void stop() override { record(QStringLiteral("stop")); }

    void exit() override
    {
        record(QStringLiteral("exit"));
        // The network thread has ended: the manager lets go of us now.
        if (IfNetworkManager* network = m_app->networkManager())
            network->removePlugin(&m_network);
        m_app = nullptr;
    }

    virtual bool _query(const Uuid& id, void** out)
    {
        if (!out)
            return false;
        if (id == IfUnknownInterface::IID || id == IfPlugin::IID) {
            *out = static_cast<IfPlugin*>(this);
            return true;
        }
        *out = nullptr;
        return false;
    }

    IfApp* app() const { return m_app; }

    void record(const QString& step)
    {
        if (m_app && m_app->log())
            m_app->log()->add(step + " [" + thread() + "]", QStringLiteral("loopback"), QString());
    }

private:
    QIfPtr<IfSettings> openSettings()
    {
        IfSettings* settings = nullptr;
        QIfPtr<IfSettings> held;
        if (m_app->settingsManager()->openLocal(QStringLiteral("loopback"), &settings))
            held.adopt(settings);
        return held;
    }

    QString thread() const
    {
        QThread* current = QThread::currentThread();
        if (current == m_app->taskSchedulerThread())
            return QStringLiteral("core");
        if (current == m_app->networkManagerThread())
            return QStringLiteral("network");
        return QStringLiteral("other");
    }

    IfApp* m_app = nullptr;
    NetworkPart m_network{*this};
};

void NetworkPart::init(IfTaskScheduler*, IfMsgSocketFactory* sockets, IfMsgServerFactory*)
{
    m_sockets = sockets;
    m_plugin.record(QStringLiteral("network init"));
}

void NetworkPart::connect()
{
    m_plugin.record(QStringLiteral("connect"));
    if (m_port == 0)
        return;
    IfMsgSocket* socket = nullptr;
    if (!m_sockets->create(1, this, &socket, false))
        return;
    m_socket.adopt(socket);
    m_socket->connect(m_host.constData(), m_port);
}

void NetworkPart::disconnect()
{
    m_plugin.record(QStringLiteral("disconnect"));
    closeSocket();
}

void NetworkPart::exit()
{
    m_plugin.record(QStringLiteral("network exit"));
    closeSocket();
    m_sockets = nullptr;
}

void NetworkPart::onData(int, quint32 type, const void* data, quint32 length)
{
    ++m_exchanged;
    const QByteArray payload(static_cast<const char*>(data), int(length));
    m_plugin.record(QStringLiteral("received %1 %2").arg(type).arg(QString::fromUtf8(payload)));
}

void NetworkPart::onState(int, int state)
{
    if (state != IfMsgSocket::Connected || !m_socket)
        return;
    const QByteArray hello = "hello " + m_plugin.app()->connectionManager()->connectionId().toUtf8();
    m_socket->send(kHelloType, hello.constData(), quint32(hello.size()));
}

} // namespace

extern "C" Q_DECL_EXPORT IfPlugin* pluginObject()
{
    static LoopbackPlugin plugin;
    return &plugin;
}
