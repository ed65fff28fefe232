#pragma once

#include "ConnectionManagerInterface.h"
#include "ConnectionState.h"
#include "QConnectionAddress.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>

class IfConnectionManager;
class KovInterface;
class QConnectionAddressBook;
class QCoreConnectCall;
class QSettingsFileClient;
class QSettingsManager;

// The control's one current connection. A local profile connects core at
// once; a remote one first logs in to the management server through the
// settings-file client, connects core and brings the profile's settings
// files up to date, and on disconnecting (administrators only) uploads the
// changed files once core is disconnected. Publishes the state the whole
// control follows, and the moments to read (loadSettings) and write
// (saveSettings) the per-server settings. Owns the address book.
//
// GUI thread only. The login error dialog runs a nested event loop.
class QConnectionManager : public QObject, public ConnectionManagerInterface
{
    Q_OBJECT
    Q_INTERFACES(ConnectionManagerInterface)
    Q_CLASSINFO("ClassID", "{5B0F3E52-1C7A-4E0B-9B63-2F8D4C1A7E90}")
    Q_CLASSINFO("InterfaceID", "{A3C9D1E4-6F2B-4B8A-8E17-0C5D9F3B2A61}")
    Q_CLASSINFO("EventsID", "{E7142B9D-3A5C-4F60-B1D8-92A6C0E4F385}")
    Q_CLASSINFO("ToSuperClass", "QConnectionManager")
    Q_DISABLE_COPY(QConnectionManager)

public:
    // Without arguments, the class factory's form: no parent, no settings
    // manager.
    explicit QConnectionManager(QObject* parent = nullptr, QSettingsManager* settings = nullptr);
    ~QConnectionManager() override;

    // Keeps the root, binds the address book to the settings and takes
    // core's connection manager (none when core is not loaded).
    void init(KovInterface* root);

    // Before core goes: drops the connection at once and destroys every file
    // client now, since they hold core's commands; core is not called again.
    void shutDown();

    QConnectionAddressBook* addressBook() const { return m_book; }

    // Starts a connection to the profile; false when not disconnected, when
    // core is missing or when the id cannot name a profile folder.
    bool connectAddress(const QConnectionAddress& profile);
    QConnectionAddress currentAddress() const { return m_current; }

    // The connection while it is up, null otherwise: the owner of the loops
    // about it (the disconnect question, the wizard's dialogs), which end,
    // rejected, as soon as it ends.
    QObject* session() const { return m_session; }

    // The connection being started is for a profile the operator just added.
    void markNewProfile() { m_newProfile = true; }
    bool isNewProfile() const { return m_newProfile; }

    // ConnectionManagerInterface. The password is for the control's own
    // callers only: containers do not get it.
    Q_INVOKABLE bool isConnected() override;
    Q_INVOKABLE int state() override;
    Q_INVOKABLE QString connectionId() override;
    Q_INVOKABLE int connectionPort() override;
    Q_INVOKABLE QString connectionLogin() override;
    QString connectionPassword() override;
    Q_INVOKABLE QString connectionAddress() override;

    // Puts the local profile that connect() makes of `id` and `title` in the
    // address book, so that the start screen offers it to connect again; a
    // profile the book holds under that id already stays as it is. True
    // when the book holds a profile of that id afterwards; false for an id
    // that cannot name a profile's folders.
    Q_INVOKABLE bool keepLocalProfile(const QString& id, const QString& title);

signals:
    void loadSettings();
    void saveSettings();
    void connectionStateChanged(bool connected);
    void connectionStateChanged(ConnectionState state);
    void updatingFiles(int number);
    void savingFiles(int number);
    void performingAction(QString message);
    void error(QString message);

public slots:
    // Id "default" when empty; local when the address is empty.
    bool connect(const QString& id, const QString& title, const QString& address, int port, const QString& login,
                 const QString& password);
    bool disconnect();
    // Drops the connection at once, without an upload; the per-server
    // settings are still saved locally and released.
    void disconnectImmediately();

protected slots:
    void onConnected(bool success);
    void onConnected();
    void onDisconnected(bool success);
    void onDisconnected();
    void onLoginFinished(bool success);

private:
    // The operator's answer to a failed management login.
    enum LoginAnswer
    {
        Stale = -1,
        Retry = 2,
        Cancel = 3,
        Skip = 4,
    };

    void setState(ConnectionState state);
    void endSession();
    void onLoginWhileConnecting(bool success);
    void onLoginWhileDisconnecting(bool success);
    // Asks the operator and logs in again at once on Retry. Stale when the
    // connection changed while the dialog was open: nothing may act on it.
    int askAfterLoginError();
    void createClient();
    void dropClient();
    void coreConnect();
    void coreDisconnect();
    // False when the settings manager refuses the profile.
    bool bindSettings();
    void releaseSettings();
    // Ends a connection whose settings could not be bound, with a log line.
    void endRefusedConnection();
    // Administrator mode, taken away for a non-administrator's remote
    // session, is available again once that session ends.
    void restoreAdminLogin();

    bool m_newProfile = false;
    // Between a successful bindSettings and releaseSettings.
    bool m_settingsBound = false;
    bool m_adminLoginTaken = false;
    KovInterface* m_kov = nullptr;
    IfConnectionManager* m_core = nullptr;
    QSettingsManager* m_settings = nullptr;
    QConnectionAddress m_current;
    ConnectionState m_state = ConnectionState::Disconnected;
    QConnectionAddressBook* m_book = nullptr;
    QSettingsFileClient* m_client = nullptr;
    QPointer<QObject> m_session;
    // Clients dropped but not yet destroyed.
    QList<QPointer<QSettingsFileClient>> m_dropped;
    // The local connection's and disconnection's pauses; stopped by every
    // change of state, so that a pause of a connection that already ended
    // can never complete a later one.
    QTimer m_connectPause;
    QTimer m_disconnectPause;
    // Core's connect runs on a thread of its own; what needs its end waits.
    QCoreConnectCall* m_coreConnect = nullptr;
    std::function<void()> m_afterCoreConnect;
};
