#pragma once

#include "IfCmdSocketObserver.h"
#include "IfConnectionManagerMessages.h"
#include "QIfPtr.h"

#include <QtGlobal>

#include <memory>

class IfApp;
class QCmdSocket;
class IfMsgSocketFactory;
class IfTaskScheduler;
class QObjectProxyObserver;

// The service behind the core object "object.SettingsFileManager": a login
// opens one plain TCP connection to the management server (the server
// expects no TLS), wraps it in a command socket and sends the login once the
// connection stands; every other command goes over that connection, and the
// server's results complete them. "CloseConnectionMsg" ends the connection.
//
// Everything here runs on the network thread: the proxy observer queues the
// requests on the network scheduler, and the command socket calls back
// there, so the state needs no lock. A command that cannot be sent, or whose
// connection is lost, is ended at once: the control waits on each one. A
// server that leaves a command without a byte of answer for the command
// socket's time-out is a fault like a lost connection: the command fails,
// the log says so and the connection is closed, for the next login to build
// anew.
class QSettingsFileManagerProxy final : public IfCmdSocketObserver
{
    Q_DISABLE_COPY(QSettingsFileManagerProxy)

public:
    static constexpr const char* kObjectName = "object.SettingsFileManager";
    // The id of the log lines about the connection, spelled as the log
    // readers know it.
    static constexpr const char* kLogId = "Conection Manager";

    // On the network thread: attaches to "object.SettingsFileManager".
    // `answerTimeoutMs`: see QCmdSocket; tests shorten it.
    QSettingsFileManagerProxy(IfApp* app, IfMsgSocketFactory* sockets, IfTaskScheduler* networkScheduler,
                              qint64 answerTimeoutMs);
    // On the network thread: detaches (what still waits is cancelled) and
    // closes the connection.
    ~QSettingsFileManagerProxy();

    // Closes the connection of the current login, if any: its waiting
    // commands are cancelled (the server is told) and a login that is still
    // connecting fails.
    void closeConnection();

    // IfCmdSocketObserver
    void onCommand(int socketId, const QString& objectName, IfCmd* command) override;
    void onMessage(int socketId, const QString& objectName, IfMsg* message) override;
    void onState(int socketId, int state) override;

private:
    void onLogin(int source, IfLoginCmd* login);
    void onClose(int source, IfCloseConnectionMsg* message);
    void onAnyCommand(int source, IfCmdBase* command);

    IfApp* m_app;
    IfMsgSocketFactory* m_sockets;
    IfTaskScheduler* m_networkScheduler;
    qint64 m_answerTimeoutMs;
    std::unique_ptr<QObjectProxyObserver> m_observer;
    QIfPtr<QCmdSocket> m_socket;
    // The login waiting for its connection to stand.
    QIfPtr<IfCmd> m_pendingLogin;
};
