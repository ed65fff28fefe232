/*
 * Core plug-in whose init creates the Ovra connection manager, hands it to the network manager and
 * registers the Ovra messages; exit takes it back from the network manager before deleting it. The
 * remaining lifecycle calls only write a log line.
 */
#include "QPluginCoreDeviceOvra.h"

#include "IfApp.h"
#include "IfAppLog.h"
#include "IfNetworkManager.h"
#include "QOvraConnectionManager.h"
#include "QOvraMessages.h"
#include "QueryAnswer.h"

namespace {

const char* const kPluginCoreDeviceOvraLogId = "pluginCoreDeviceOvra";

} // namespace

QPluginCoreDeviceOvra::QPluginCoreDeviceOvra()
    : m_name(L"pluginCoreDeviceOvra")
{
}

QPluginCoreDeviceOvra::~QPluginCoreDeviceOvra() = default;

bool QPluginCoreDeviceOvra::_query(const Uuid& id, void** out)
{
    if (!out)
        return false;
    // Only the base and plug-in interfaces are given out; any other id is refused.
    if (id == IfUnknownInterface::IID || id == IfPlugin::IID)
        return QueryAnswer::give<IfPlugin>(out, this);
    return QueryAnswer::refuse(out);
}

const wchar_t* QPluginCoreDeviceOvra::name()
{
    return m_name.c_str();
}

bool QPluginCoreDeviceOvra::init(IfApp* app, const wchar_t*)
{
    // Cleared first, so a failed init leaves addLog and exit doing nothing.
    m_app = nullptr;
    void* out = nullptr;
    if (!app || !app->query(IfApp::IID, &out) || !out)
        return false;
    m_app = static_cast<IfApp*>(out);
    m_connectionManager = std::make_unique<QOvraConnectionManager>(m_app);
    if (IfNetworkManager* network = m_app->networkManager())
        network->addPlugin(m_connectionManager.get());
    registerOvraMessages(m_app->ioManager());
    addLog("initialized");
    return true;
}

void QPluginCoreDeviceOvra::start() { addLog("started"); }
void QPluginCoreDeviceOvra::loadSettings() { addLog("load settings"); }
void QPluginCoreDeviceOvra::saveSettings() { addLog("save settings"); }
void QPluginCoreDeviceOvra::stop() { addLog("stopped"); }

void QPluginCoreDeviceOvra::exit()
{
    // Without a successful init there is nothing to remove.
    if (!m_app)
        return;
    // The network thread has ended; the network manager must not keep a
    // pointer to the list that goes now.
    if (IfNetworkManager* network = m_app->networkManager())
        network->removePlugin(m_connectionManager.get());
    m_connectionManager.reset();
    addLog("exited");
}

void QPluginCoreDeviceOvra::addLog(const char* message)
{
    if (!m_app)
        return;
    if (IfAppLog* log = m_app->log())
        log->log(message, kPluginCoreDeviceOvraLogId, nullptr);
}
