/*
 * Implements the command client's plug-in lifecycle. init resolves the application interface,
 * registers the connection-manager message allocators, builds the connection manager and hands it
 * to the network manager. stop forwards to the connection manager, and exit takes it back from the
 * network manager and destroys it. The other lifecycle steps only write a log line under a fixed
 * id.
 */
#include "QPluginCmdClient.h"

#include "IfApp.h"
#include "IfAppLog.h"
#include "IfNetworkManager.h"
#include "QCmdClientConnectionManager.h"
#include "QConnectionManagerMessages.h"
#include "QueryAnswer.h"

namespace {

constexpr const char* kLogId = "pluginCoreCmdClient";

} // namespace

QPluginCmdClient::QPluginCmdClient() = default;

QPluginCmdClient::~QPluginCmdClient() = default;

bool QPluginCmdClient::_query(const Uuid& id, void** out)
{
    if (!out)
        return false;
    // Answered with give rather than giveCounted, unlike the ref-counted classes.
    if (id == IfUnknownInterface::IID || id == IfPlugin::IID)
        return QueryAnswer::give<IfPlugin>(out, this);
    return QueryAnswer::refuse(out);
}

bool QPluginCmdClient::init(IfApp* app, const wchar_t*)
{
    void* out = nullptr;
    // The application is used only through its own query. A null application or a refused query
    // leaves nothing registered or built, and init returns false.
    if (!app || !app->query(IfApp::IID, &out) || !out)
        return false;
    m_app = static_cast<IfApp*>(out);
    QConnectionManagerMessages::registerAllocators(m_app->ioManager());
    m_network = std::make_unique<QCmdClientConnectionManager>(m_app);
    // Without a network manager, the connection manager is still built but never registered.
    if (IfNetworkManager* network = m_app->networkManager())
        network->addPlugin(m_network.get());
    return true;
}

void QPluginCmdClient::start()
{
    log("started");
}

void QPluginCmdClient::loadSettings()
{
    log("load settings");
}

void QPluginCmdClient::saveSettings()
{
    log("save settings");
}

void QPluginCmdClient::stop()
{
    if (m_network)
        m_network->stop();
    log("stopped");
}

void QPluginCmdClient::exit()
{
    // The network thread has ended; the network manager forgets the object
    // before it goes, so that it never holds a dangling plug-in.
    if (m_network && m_app && m_app->networkManager())
        m_app->networkManager()->removePlugin(m_network.get());
    m_network.reset();
    log("exited");
}

void QPluginCmdClient::log(const char* message)
{
    // Logging stays silent before init has set the application, or when the application has no
    // log.
    if (m_app && m_app->log())
        m_app->log()->log(message, kLogId, nullptr);
}
