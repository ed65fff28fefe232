#pragma once

#include "IfPlugin.h"

#include <QtGlobal>

#include <memory>

class QCmdClientConnectionManager;

// The built-in command client: makes the connection-manager messages
// creatable by name and hands the network manager the part that talks to
// the management server.
class QPluginCmdClient final : public IfPlugin
{
    Q_DISABLE_COPY(QPluginCmdClient)

public:
    QPluginCmdClient();
    ~QPluginCmdClient();

    // IfPlugin
    bool query(const Uuid& id, void** out) override { return _query(id, out); }
    const wchar_t* name() override { return L"pluginCoreCmdClient"; }
    // False, registering and building nothing, without an application.
    bool init(IfApp* app, const wchar_t* pluginFolder) override;
    void start() override;
    void loadSettings() override;
    void saveSettings() override;
    // Closes the management-server connection, if any.
    void stop() override;
    void exit() override;

    virtual bool _query(const Uuid& id, void** out);

private:
    void log(const char* message);

    IfApp* m_app = nullptr;
    std::unique_ptr<QCmdClientConnectionManager> m_network;
};
