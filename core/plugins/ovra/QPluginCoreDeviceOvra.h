#pragma once

#include "IfPlugin.h"

#include <QtGlobal>

#include <memory>
#include <string>

class IfApp;
class QOvraConnectionManager;

// The built-in core plug-in that brings the Ovra recording servers into
// core: it makes the Ovra messages and commands creatable by name and hands
// the Ovra server list to the network manager. Not counted: the application
// object creates and deletes it.
class QPluginCoreDeviceOvra final : public IfPlugin
{
    Q_DISABLE_COPY(QPluginCoreDeviceOvra)

public:
    QPluginCoreDeviceOvra();
    ~QPluginCoreDeviceOvra();

    bool query(const Uuid& id, void** out) override { return _query(id, out); }
    const wchar_t* name() override;
    bool init(IfApp* app, const wchar_t* pluginFolder) override;
    void start() override;
    void loadSettings() override;
    void saveSettings() override;
    void stop() override;
    void exit() override;

    virtual bool _query(const Uuid& id, void** out);

private:
    void addLog(const char* message);

    IfApp* m_app = nullptr;
    std::wstring m_name;
    std::unique_ptr<QOvraConnectionManager> m_connectionManager;
};
