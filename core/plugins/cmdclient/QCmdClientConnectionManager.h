#pragma once

#include "IfNetworkPlugin.h"

#include <QtGlobal>

#include <atomic>
#include <memory>

class IfApp;
class QSettingsFileManagerProxy;
class QThread;

// The network side of the command client: on the network thread it builds
// the settings-file manager proxy when the thread starts and deletes it when
// the thread ends.
class QCmdClientConnectionManager final : public IfNetworkPlugin
{
    Q_DISABLE_COPY(QCmdClientConnectionManager)

public:
    explicit QCmdClientConnectionManager(IfApp* app);
    ~QCmdClientConnectionManager();

    // IfNetworkPlugin, all on the network thread.
    const char* name() override { return "CmdClientConnectionManager"; }
    void init(IfTaskScheduler* scheduler, IfMsgSocketFactory* sockets, IfMsgServerFactory* servers) override;
    void connect() override {}
    void disconnect() override {}
    void exit() override;

    // Closes the management-server connection, if any, on the network thread;
    // a caller on another thread waits for it. Nothing happens while the
    // network thread does not run this plug-in.
    void stop();

private:
    bool closeConnection();

    IfApp* m_app;
    IfTaskScheduler* m_scheduler = nullptr;
    IfMsgSocketFactory* m_sockets = nullptr;
    IfMsgServerFactory* m_servers = nullptr;
    std::unique_ptr<QSettingsFileManagerProxy> m_proxy;
    // Between init and exit; the thread they ran on.
    std::atomic<bool> m_running{false};
    std::atomic<QThread*> m_thread{nullptr};
};
