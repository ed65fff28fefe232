#pragma once

// A core with its command client, and a simulated management server on
// loopback, for the end-to-end tests of the settings-file manager.

#include "IfApp.h"
#include "IfAppLog.h"
#include "IfConnectionManagerMessages.h"
#include "IfIoManager.h"
#include "IfObjectManager.h"
#include "IfObjectProxy.h"
#include "MgmtServer.h"
#include "QApp.h"
#include "QCmdClientConnectionManager.h"
#include "QConnectionManagerMessages.h"
#include "QIfPtr.h"
#include "IfNetworkPlugin.h"
#include "IfTask.h"
#include "IfTaskScheduler.h"
#include "QCoreRefCounted.h"
#include "QNetworkManager.h"
#include "QueryAnswer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSemaphore>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace cmdclienttest {

constexpr const char* kLogin = "operator";
constexpr const char* kPassword = "pw-Secr3t";
constexpr int kTimeoutMs = 20000;

// Polls `condition` until it holds or the time-out passes.
inline bool waitUntil(const std::function<bool()>& condition, int timeoutMs = kTimeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(2);
    }
    return true;
}

inline bool waitDone(IfCmdBase* command)
{
    return waitUntil([command] { return command->isDone(); });
}

// Keeps the network thread busy from the moment it runs until it is
// opened, so that what is posted meanwhile runs back to back afterwards.
class NetworkGate final : public QCoreRefCounted<IfTask>
{
public:
    bool query(const Uuid& id, void** out) override
    {
        if (out && (id == IfUnknownObject::IID || id == IfTask::IID))
            return QueryAnswer::giveCounted<IfTask>(out, this);
        return QueryAnswer::refuse(out);
    }
    void execute() override
    {
        m_entered.release();
        m_open.acquire();
    }
    bool waitEntered() { return m_entered.tryAcquire(1, kTimeoutMs); }
    void open() { m_open.release(); }

private:
    QSemaphore m_entered;
    QSemaphore m_open;
};

// A network plug-in that only learns the network scheduler.
class SchedulerProbe final : public IfNetworkPlugin
{
public:
    const char* name() override { return "test probe"; }
    void init(IfTaskScheduler* scheduler, IfMsgSocketFactory*, IfMsgServerFactory*) override { m_scheduler = scheduler; }
    void connect() override {}
    void disconnect() override {}
    void exit() override { m_scheduler = nullptr; }
    IfTaskScheduler* scheduler() const { return m_scheduler; }

private:
    std::atomic<IfTaskScheduler*> m_scheduler{nullptr};
};

class CmdClientFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_app = std::make_unique<QApp>(m_dir.path(), QStringList{"kov", "-log_path", m_dir.filePath("logs"),
                                                                 "-settings_path", m_dir.filePath("settings")},
                                       0);
        QConnectionManagerMessages::registerAllocators(m_app->ioManager());
        m_app->taskSchedulerThread()->start();
        ASSERT_TRUE(waitUntil([this] { return m_app->isStarted(); }));

        m_network = std::make_unique<QNetworkManager>(m_app->log());
        m_client = std::make_unique<QCmdClientConnectionManager>(m_app.get());
        m_network->addPlugin(m_client.get());
        m_network->addPlugin(&m_probe);
        m_network->start();
        ASSERT_TRUE(waitUntil([this] { return m_probe.scheduler() != nullptr; }));

        void* out = nullptr;
        ASSERT_TRUE(m_app->objectManager()->queryObject("object.SettingsFileManager", IfObjectProxy::IID, &out));
        m_proxy.adopt(static_cast<IfObjectProxy*>(out));
        ASSERT_TRUE(waitUntil([this] { return m_proxy->isAttached(); }));
    }

    void TearDown() override
    {
        if (m_client)
            m_client->stop();
        if (m_network)
            m_network->stop();
        m_proxy.reset();
        if (m_app)
            m_app->stopTaskScheduler();
        m_network.reset();
        m_client.reset();
        m_app.reset();
    }

    // Starts the simulated server over a folder of its own holding `files`
    // (folder/name -> contents).
    mgmtsim::MgmtServer& startServer(mgmtsim::MgmtConfig config = {},
                                     const std::map<std::string, std::string>& files = {})
    {
        config.folder = m_dir.filePath("server").toStdString();
        config.login = kLogin;
        config.password = kPassword;
        for (const auto& file : files) {
            const QString path = QString::fromStdString(config.folder + "/" + file.first);
            QDir().mkpath(QFileInfo(path).path());
            QFile out(path);
            EXPECT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(file.second.data(), qint64(file.second.size()));
        }
        m_server = std::make_unique<mgmtsim::MgmtServer>(config);
        EXPECT_TRUE(m_server->start()) << m_server->errorText();
        return *m_server;
    }

    // A new message or command of the registered type `name`, as IfX.
    template <class IfX>
    QIfPtr<IfX> create(const char* name)
    {
        void* out = nullptr;
        if (!m_app->ioManager()->allocate(name, &out))
            return {};
        QIfPtr<IfMsgBase> object;
        object.adopt(static_cast<IfMsgBase*>(out));
        return QIfPtr<IfX>::queryFrom(object.get());
    }

    QIfPtr<IfLoginCmd> login(quint16 port, const QString& password = QString::fromLatin1(kPassword))
    {
        QIfPtr<IfLoginCmd> command = create<IfLoginCmd>("LoginCmd");
        QLoginRequest* request = cmdRequest(command.get());
        request->address = QStringLiteral("127.0.0.1");
        request->port = port;
        request->login = QString::fromLatin1(kLogin);
        request->password = password;
        return command;
    }

    void send(IfMsgBase* message) { m_proxy->send(message); }

    // Holds the network thread until the gate opens.
    QIfPtr<NetworkGate> holdNetworkThread()
    {
        QIfPtr<NetworkGate> gate(new NetworkGate);
        m_probe.scheduler()->post(gate.get());
        EXPECT_TRUE(gate->waitEntered());
        return gate;
    }

    // Sends `command` and waits until it ends; true when it succeeded.
    bool run(IfCmdBase* command)
    {
        send(command);
        EXPECT_TRUE(waitDone(command)) << "the command never ended";
        return command->isSucceeded();
    }

    void close()
    {
        QIfPtr<IfCloseConnectionMsg> message = create<IfCloseConnectionMsg>("CloseConnectionMsg");
        send(message.get());
    }

    // Every line of the core log's in-memory tail.
    QStringList logLines()
    {
        QStringList lines;
        m_app->log()->lines(&lines, 0);
        return lines;
    }

    QTemporaryDir m_dir;
    std::unique_ptr<QApp> m_app;
    std::unique_ptr<QNetworkManager> m_network;
    std::unique_ptr<QCmdClientConnectionManager> m_client;
    SchedulerProbe m_probe;
    QIfPtr<IfObjectProxy> m_proxy;
    std::unique_ptr<mgmtsim::MgmtServer> m_server;
};

} // namespace cmdclienttest
