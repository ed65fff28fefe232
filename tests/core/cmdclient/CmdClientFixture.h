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
#include "QCoreCallback.h"
#include "QIfPtr.h"
#include "CoreTestWait.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSemaphore>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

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
    return coretest::waitUntil(condition, timeoutMs, 2);
}

inline bool waitDone(IfCmdBase* command)
{
    return waitUntil([command] { return command->isDone(); });
}

// Holds the thread that ends a command, from the moment the command ends
// until the gate opens: what is queued there meanwhile then runs back to back.
class CommandGate
{
public:
    explicit CommandGate(IfCmdBase* command) { m_callbacks.connect(command->notify(), this, &CommandGate::hold); }
    bool waitHeld() { return m_held.tryAcquire(1, kTimeoutMs); }
    void open() { m_open.release(); }

private:
    void hold()
    {
        m_held.release();
        m_open.acquire();
    }

    QSemaphore m_held;
    QSemaphore m_open;
    // Direct: the callback runs in the thread that ends the command.
    QCoreCallback m_callbacks;
};

class CmdClientFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The whole core: its start sequence builds the command client, whose
        // network part offers "object.SettingsFileManager" on the network thread.
        m_app = std::make_unique<QApp>(m_dir.path(),
                                       QStringList{"kov", "-log_path", m_dir.filePath("logs"), "-settings_path",
                                                   m_dir.filePath("settings")}
                                           + extraOptions(),
                                       0);
        m_app->taskSchedulerThread()->start();
        ASSERT_TRUE(waitUntil([this] { return m_app->isStarted(); }));

        void* out = nullptr;
        ASSERT_TRUE(m_app->objectManager()->queryObject("object.SettingsFileManager", IfObjectProxy::IID, &out));
        m_proxy.adopt(static_cast<IfObjectProxy*>(out));
        ASSERT_TRUE(waitUntil([this] { return m_proxy->isAttached(); }));
    }

    // Options that follow the standard ones on core's command line.
    virtual QStringList extraOptions() const { return {}; }

    void TearDown() override
    {
        m_proxy.reset();
        if (m_app && m_app->taskSchedulerThread()->isRunning())
            m_app->stopTaskScheduler();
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
    QIfPtr<IfObjectProxy> m_proxy;
    std::unique_ptr<mgmtsim::MgmtServer> m_server;
};

} // namespace cmdclienttest
