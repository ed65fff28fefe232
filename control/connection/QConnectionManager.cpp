#include "QConnectionManager.h"

#include "AdminManagerInterface.h"
#include "AppLogInterface.h"
#include "IfApp.h"
#include "IfConnectionManager.h"
#include "KovInterface.h"
#include "LoopGuard.h"
#include "QCoreConnectCall.h"
#include "QConnectionAddressBook.h"
#include "QConnectionLoginErrorDialog.h"
#include "QSettingsFileClient.h"
#include "QSettingsManager.h"

#include <QPointer>

#include <utility>

namespace {

// The pause of a connection and a disconnection without a management server,
// so that the connection screens are seen at all.
constexpr int kPauseMs = 500;

// The profile a container's call names: "default" without an id, local
// without an address.
QConnectionAddress connectionProfile(const QString& id, const QString& title, const QString& address, int port,
                                     const QString& login, const QString& password)
{
    return QConnectionAddress(id.isEmpty() ? QStringLiteral("default") : id, address.isEmpty(), address, port, login,
                              password, title, QString());
}

} // namespace

QConnectionManager::QConnectionManager(QObject* parent, QSettingsManager* settings)
    : QObject(parent)
    , m_settings(settings)
    , m_book(new QConnectionAddressBook(this))
    , m_coreConnect(new QCoreConnectCall(this))
{
    qRegisterMetaType<ConnectionState>();
    m_connectPause.setSingleShot(true);
    m_connectPause.setInterval(kPauseMs);
    m_disconnectPause.setSingleShot(true);
    m_disconnectPause.setInterval(kPauseMs);
    QObject::connect(&m_connectPause, &QTimer::timeout, this, [this] { onConnected(); });
    QObject::connect(&m_disconnectPause, &QTimer::timeout, this, [this] { onDisconnected(); });
    QObject::connect(m_coreConnect, &QCoreConnectCall::finished, this, [this] {
        if (m_afterCoreConnect)
            std::exchange(m_afterCoreConnect, nullptr)();
    });
}

QConnectionManager::~QConnectionManager()
{
    shutDown();
}

void QConnectionManager::shutDown()
{
    disconnectImmediately();
    m_coreConnect->wait();
    for (const QPointer<QSettingsFileClient>& client : qAsConst(m_dropped))
        delete client.data();
    m_dropped.clear();
    m_core = nullptr;
}

void QConnectionManager::init(KovInterface* root)
{
    m_kov = root;
    if (m_book)
        m_book->init(m_settings, root ? root->appLog() : nullptr);
    IfApp* app = root ? root->app() : nullptr;
    m_core = app ? app->connectionManager() : nullptr;
}

bool QConnectionManager::connect(const QString& id, const QString& title, const QString& address, int port,
                                 const QString& login, const QString& password)
{
    return connectAddress(connectionProfile(id, title, address, port, login, password));
}

bool QConnectionManager::keepLocalProfile(const QString& id, const QString& title)
{
    const QConnectionAddress profile = connectionProfile(id, title, QString(), 0, QString(), QString());
    if (!QConnectionAddressBook::isValidId(profile.id()))
        return false;
    return !m_book->isIdFree(profile.id()) || m_book->add(profile);
}

bool QConnectionManager::connectAddress(const QConnectionAddress& profile)
{
    // Without core nothing can be connected; an id that cannot name a folder
    // would put the profile's settings somewhere else.
    if (m_state != ConnectionState::Disconnected || !m_core || !QConnectionAddressBook::isValidId(profile.id()))
        return false;
    m_current = profile;
    setState(ConnectionState::Connecting);
    if (m_current.local) {
        coreConnect();
        m_connectPause.start();
        return true;
    }
    createClient();
    m_client->login();
    return true;
}

bool QConnectionManager::disconnect()
{
    if (m_state != ConnectionState::Connected)
        return false;
    setState(ConnectionState::Disconnecting);
    m_newProfile = false;
    if (!m_current.local && m_client && m_client->isAdmin()) {
        // The upload needs a fresh login; its result goes on below.
        m_client->login();
        return true;
    }
    emit saveSettings();
    releaseSettings();
    coreDisconnect();
    m_disconnectPause.start();
    return true;
}

void QConnectionManager::disconnectImmediately()
{
    if (m_state == ConnectionState::Disconnected)
        return;
    setState(ConnectionState::Disconnecting);
    m_newProfile = false;
    // Nothing is uploaded, but what the views and layouts hold is written to
    // this machine's files, and the profile's settings are let go so that
    // the next profile gets its own.
    if (m_settingsBound)
        emit saveSettings();
    releaseSettings();
    coreDisconnect();
    onDisconnected(true);
}

void QConnectionManager::onConnected(bool success)
{
    // The views come once core has every server of the profile.
    if (m_coreConnect->isRunning()) {
        m_afterCoreConnect = [this, success] { onConnected(success); };
        return;
    }
    if (!success) {
        // The operator cancelled the download.
        coreDisconnect();
        onDisconnected(true);
        return;
    }
    if (!bindSettings()) {
        endRefusedConnection();
        return;
    }
    emit loadSettings();
    setState(ConnectionState::Connected);
}

void QConnectionManager::onConnected()
{
    onConnected(true);
}

void QConnectionManager::onDisconnected(bool success)
{
    if (!success) {
        // The operator cancelled the upload: the connection goes on, and a
        // later disconnect tries the upload again.
        coreConnect();
        onConnected(true);
        return;
    }
    m_current = QConnectionAddress();
    dropClient();
    restoreAdminLogin();
    setState(ConnectionState::Disconnected);
}

void QConnectionManager::onDisconnected()
{
    onDisconnected(true);
}

void QConnectionManager::onLoginFinished(bool success)
{
    if (m_state == ConnectionState::Connecting)
        onLoginWhileConnecting(success);
    else if (m_state == ConnectionState::Disconnecting)
        onLoginWhileDisconnecting(success);
}

void QConnectionManager::onLoginWhileConnecting(bool success)
{
    if (success) {
        // Administrator mode only for logins the server reports as an
        // administrator's.
        const bool admin = m_client->isAdmin();
        if (AdminManagerInterface* lock = m_kov ? m_kov->adminManager() : nullptr) {
            if (!admin)
                lock->logOut();
            lock->setLoginRequired(admin);
            // For this connection only: it comes back when the connection ends.
            m_adminLoginTaken = !admin;
        }
        coreConnect();
        m_client->updateFiles();
        return;
    }
    const int answer = askAfterLoginError();
    if (answer == Skip) {
        // From now on the connection is a local one: no download now, no
        // upload when it ends.
        m_current.local = true;
        coreConnect();
        onConnected(true);
    } else if (answer != Retry && answer != Stale) {
        onDisconnected(true);
    }
}

void QConnectionManager::onLoginWhileDisconnecting(bool success)
{
    if (success) {
        // The views write their settings into the files uploaded next.
        emit saveSettings();
        releaseSettings();
        coreDisconnect();
        m_client->saveFiles();
        return;
    }
    const int answer = askAfterLoginError();
    if (answer == Skip) {
        emit saveSettings();
        releaseSettings();
        coreDisconnect();
        onDisconnected(true);
    } else if (answer != Retry && answer != Stale) {
        // Nothing was released yet: the connection simply goes on.
        setState(ConnectionState::Connected);
    }
}

int QConnectionManager::askAfterLoginError()
{
    const ConnectionState asked = m_state;
    const QPointer<QSettingsFileClient> client = m_client;
    int answer = 0;
    {
        QConnectionLoginErrorDialog dialog(nullptr);
        const LoopGuard loop(this, &dialog);
        answer = dialog.exec();
        if (!loop.ownerAlive())
            return Stale;
    }
    // The dialog's own event loop may have ended the connection meanwhile
    // (an immediate disconnection): then its answer is for nothing.
    if (m_state != asked || !client || client != m_client)
        return Stale;
    if (answer == Retry)
        m_client->login();
    return answer;
}

void QConnectionManager::setState(ConnectionState state)
{
    if (state == m_state)
        return;
    const ConnectionState old = m_state;
    m_state = state;
    m_connectPause.stop();
    m_disconnectPause.stop();
    if (old == ConnectionState::Connected)
        endSession();
    if (state == ConnectionState::Connected)
        m_session = new QObject(this);
    if (old == ConnectionState::Connected)
        emit connectionStateChanged(false);
    if (state == ConnectionState::Connected)
        emit connectionStateChanged(true);
    emit connectionStateChanged(state);
}

void QConnectionManager::endSession()
{
    QObject* session = std::exchange(m_session, nullptr);
    if (!session)
        return;
    // A question or dialog about the connection is answered no at once: the
    // code after it touches nothing of a connection that went.
    LoopGuard::endWithin(session);
    session->deleteLater();
}

void QConnectionManager::createClient()
{
    dropClient();
    m_client = new QSettingsFileClient(m_kov, m_current.id(), nullptr);
    m_client->setServer(m_current.address(), m_current.port, m_current.login(), m_current.password());
    QObject::connect(m_client, &QSettingsFileClient::performingAction, this, &QConnectionManager::performingAction);
    QObject::connect(m_client, &QSettingsFileClient::updatingFiles, this, &QConnectionManager::updatingFiles);
    QObject::connect(m_client, &QSettingsFileClient::savingFiles, this, &QConnectionManager::savingFiles);
    QObject::connect(m_client, &QSettingsFileClient::error, this, &QConnectionManager::error);
    QObject::connect(m_client, &QSettingsFileClient::loginFinnished, this, &QConnectionManager::onLoginFinished);
    QObject::connect(m_client, &QSettingsFileClient::updateFinnished, this,
                     QOverload<bool>::of(&QConnectionManager::onConnected));
    QObject::connect(m_client, &QSettingsFileClient::saveFinnished, this,
                     QOverload<bool>::of(&QConnectionManager::onDisconnected));
}

void QConnectionManager::dropClient()
{
    if (!m_client)
        return;
    // This may run inside one of the client's own signals: it goes once
    // control is back in the event loop, and says nothing more meanwhile.
    m_client->QObject::disconnect(this);
    m_client->deleteLater();
    for (int i = m_dropped.size() - 1; i >= 0; --i) {
        if (!m_dropped.at(i))
            m_dropped.removeAt(i);
    }
    m_dropped.append(m_client);
    m_client = nullptr;
}

void QConnectionManager::coreConnect()
{
    // Off the GUI thread: core sets up every server before it returns.
    if (m_core)
        m_coreConnect->start(m_core, m_current.id(), m_current.login(), m_current.password());
}

void QConnectionManager::coreDisconnect()
{
    // What waited for core's connect belongs to the connection that ends.
    m_afterCoreConnect = nullptr;
    // A connect still running would bring core's servers up again after
    // this disconnect: it returns first.
    m_coreConnect->wait();
    if (m_core)
        m_core->disconnect();
}

bool QConnectionManager::bindSettings()
{
    if (m_settings && !m_settings->connectServer(m_current.id()))
        return false;
    m_settingsBound = true;
    return true;
}

void QConnectionManager::releaseSettings()
{
    m_settingsBound = false;
    if (m_settings)
        m_settings->disconnectServer();
}

void QConnectionManager::endRefusedConnection()
{
    // Going on would have the views read and write another profile's files.
    if (AppLogInterface* log = m_kov ? m_kov->appLog() : nullptr)
        log->write(QStringLiteral("The settings of connection %1 could not be opened; the connection was ended.")
                       .arg(m_current.id()),
                   QStringLiteral("Connection Manager"));
    coreDisconnect();
    onDisconnected(true);
}

void QConnectionManager::restoreAdminLogin()
{
    if (!m_adminLoginTaken)
        return;
    m_adminLoginTaken = false;
    if (AdminManagerInterface* lock = m_kov ? m_kov->adminManager() : nullptr)
        lock->setLoginRequired(true);
}

bool QConnectionManager::isConnected()
{
    return m_state == ConnectionState::Connected;
}

int QConnectionManager::state()
{
    return int(m_state);
}

QString QConnectionManager::connectionId()
{
    return m_current.id();
}

int QConnectionManager::connectionPort()
{
    return m_current.port;
}

QString QConnectionManager::connectionLogin()
{
    return m_current.login();
}

QString QConnectionManager::connectionPassword()
{
    return m_current.password();
}

QString QConnectionManager::connectionAddress()
{
    return m_current.address();
}
