#pragma once

// A running core (the application object with its threads) and the
// simulated recording servers it connects to, for the end-to-end tests.

#include "IfApp.h"
#include "IfAppLog.h"
#include "IfCmd.h"
#include "IfConnectionManager.h"
#include "IfDeviceInfo.h"
#include "IfDeviceManager.h"
#include "IfIoManager.h"
#include "IfObjectManager.h"
#include "IfObjectProxy.h"
#include "IfOvraMessages.h"
#include "IfSettings.h"
#include "OvraSimServer.h"
#include "QApp.h"
#include "QCoreSettingsManager.h"
#include "QIfPtr.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace ovratest {

inline bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 30000)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(5);
    }
    return true;
}

inline QOvraServerItem serverItem(const QString& address, int port, const QString& login = QString(),
                                  const QString& password = QString())
{
    QOvraServerItem item;
    item.address = address;
    item.port = port;
    item.login = login;
    item.password = password;
    return item;
}

// Core started in a temporary folder, its settings and logs in there too.
class LiveCore
{
public:
    static constexpr const char* kProfile = "live";

    // `options` follow the standard ones on the command line.
    explicit LiveCore(const QStringList& options = {})
    {
        EXPECT_TRUE(m_dir.isValid());
        m_app = std::make_unique<QApp>(m_dir.path(),
                                       QStringList{"kov", "-log_path", logPath(), "-settings_path", m_dir.path()}
                                           + options,
                                       0);
        m_app->taskSchedulerThread()->start(QThread::InheritPriority);
        EXPECT_TRUE(waitUntil([this] { return m_app->isStarted(); }));
    }

    ~LiveCore() { stop(); }

    void stop()
    {
        if (!m_app)
            return;
        if (m_app->connectionManager()->isConnected())
            m_app->connectionManager()->disconnect();
        m_app.reset();
    }

    QApp& app() { return *m_app; }
    QString logPath() const { return m_dir.filePath("logs"); }
    QString globalSettingsFile() const
    {
        return m_dir.filePath(QStringLiteral("core/global/%1/OvraConnectionManager.ini").arg(kProfile));
    }

    // Writes the server list as the control or another workstation leaves it.
    void writeServerList(const std::vector<QOvraServerItem>& servers)
    {
        auto* settings = static_cast<QCoreSettingsManager*>(m_app->settingsManager());
        settings->setProfile(kProfile);
        IfSettings* out = nullptr;
        ASSERT_TRUE(settings->openGlobal(QStringLiteral("OvraConnectionManager"), &out));
        QIfPtr<IfSettings> group;
        group.adopt(out);
        group->setValue(QStringLiteral("servers"), int(servers.size()));
        for (size_t i = 0; i < servers.size(); ++i) {
            IfSettings* child = nullptr;
            ASSERT_TRUE(group->openChild(QStringLiteral("server%1").arg(i), &child));
            QIfPtr<IfSettings> server;
            server.adopt(child);
            server->setValue(QStringLiteral("address"), servers[i].address);
            server->setValue(QStringLiteral("port"), servers[i].port);
            server->setValue(QStringLiteral("login"), servers[i].login);
            server->setValue(QStringLiteral("password"), servers[i].password);
        }
        group.reset();
        settings->clearProfile();
    }

    bool connect(const QString& login = "op", const QString& password = "pw")
    {
        return m_app->connectionManager()->connect(kProfile, login, password);
    }

    QIfPtr<IfDeviceInfo> device(const QString& name)
    {
        QIfPtr<IfDeviceInfo> device;
        if (IfDeviceManager* devices = m_app->deviceManager()) {
            IfDeviceInfo* out = nullptr;
            devices->device(name, &out);
            device.adopt(out);
        }
        return device;
    }

    template <class If>
    QIfPtr<If> object(const QString& name)
    {
        void* out = nullptr;
        QIfPtr<If> object;
        if (m_app->objectManager()->queryObject(name, If::IID, &out))
            object.adopt(static_cast<If*>(out));
        return object;
    }

    // Creates the command by name, lets `fill` set its request, sends it to
    // the server list and waits until it is done.
    template <class IfX>
    QIfPtr<IfX> command(const char* name, const std::function<void(typename IfX::Request&)>& fill = {})
    {
        void* out = nullptr;
        QIfPtr<IfX> command;
        if (!m_app->ioManager()->allocate(name, &out))
            return command;
        QIfPtr<IfMsgBase> message;
        message.adopt(static_cast<IfMsgBase*>(out));
        command = QIfPtr<IfX>::queryFrom(message.get());
        if (!command)
            return command;
        if (fill)
            fill(*static_cast<typename IfX::Request*>(command->request()));
        QIfPtr<IfObjectProxy> proxy = object<IfObjectProxy>(QStringLiteral("object.OvraConnectionManager.kov"));
        if (!proxy)
            return QIfPtr<IfX>();
        proxy->send(command.get());
        EXPECT_TRUE(waitUntil([&] { return command->isDone(); }));
        return command;
    }

    QStringList serverStates()
    {
        QIfPtr<IfGetOvraServerStates> states = command<IfGetOvraServerStates>("GetOvraServerStates");
        if (!states || !states->isSucceeded())
            return {QStringLiteral("<no answer>")};
        return static_cast<IfGetOvraServerStates::Response*>(states->response())->serverStates;
    }

    QStringList logLines()
    {
        QStringList lines;
        m_app->log()->lines(&lines, 0);
        return lines;
    }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<QApp> m_app;
};

// A started simulated server; `configure` adjusts the standard one.
inline std::unique_ptr<ovrasim::OvraSimServer> startSim(ovrasim::OvraSimConfig config)
{
    auto server = std::make_unique<ovrasim::OvraSimServer>(std::move(config));
    server->start();
    return server;
}

} // namespace ovratest

inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QStringList& list, std::ostream* out)
{
    *out << "{\"" << list.join("\", \"").toStdString() << "\"}";
}
