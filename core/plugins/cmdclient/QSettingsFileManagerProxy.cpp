#include "QSettingsFileManagerProxy.h"

#include "IfApp.h"
#include "IfAppLog.h"
#include "IfMsgSocket.h"
#include "IfMsgSocketFactory.h"
#include "IfTaskScheduler.h"
#include "QCmdSocket.h"
#include "QObjectProxyObserver.h"

#include <QString>

QSettingsFileManagerProxy::QSettingsFileManagerProxy(IfApp* app, IfMsgSocketFactory* sockets,
                                                     IfTaskScheduler* networkScheduler, qint64 answerTimeoutMs)
    : m_app(app)
    , m_sockets(sockets)
    , m_networkScheduler(networkScheduler)
    , m_answerTimeoutMs(answerTimeoutMs)
    // The requests are served on the network thread, where the sockets live.
    , m_observer(std::make_unique<QObjectProxyObserver>(networkScheduler, 0))
{
    m_observer->addHandler(this, &QSettingsFileManagerProxy::onLogin);
    m_observer->addHandler(this, &QSettingsFileManagerProxy::onClose);
    m_observer->addHandler(this, &QSettingsFileManagerProxy::onAnyCommand);
    if (m_app)
        m_observer->attach(m_app->objectManager(), QString::fromLatin1(kObjectName));
}

QSettingsFileManagerProxy::~QSettingsFileManagerProxy()
{
    m_observer.reset();
    closeConnection();
}

void QSettingsFileManagerProxy::closeConnection()
{
    // Forgotten before closing, so that the closed state the socket reports
    // on its way out finds nothing of it here.
    QIfPtr<QCmdSocket> socket = std::move(m_socket);
    QIfPtr<IfCmd> login = std::move(m_pendingLogin);
    if (socket)
        socket->close();
    if (login)
        login->complete(false);
}

void QSettingsFileManagerProxy::onLogin(int, IfLoginCmd* login)
{
    // A new login always starts from a fresh connection; the one it replaces
    // is closed, and a login of it that still waits fails.
    closeConnection();

    IfMsgSocket* created = nullptr;
    if (!m_sockets || !m_sockets->create(0, nullptr, &created, false) || !created) {
        login->complete(false);
        return;
    }
    QIfPtr<IfMsgSocket> messageSocket;
    messageSocket.adopt(created);
    m_socket.reset(new QCmdSocket(m_app, messageSocket.get(), m_networkScheduler, this, m_answerTimeoutMs));
    m_pendingLogin.reset(login);

    const QLoginRequest* request = cmdRequest(login);
    const QByteArray host = request->address.toLocal8Bit();
    // Held: a refused connection is reported from within connect.
    const QIfPtr<QCmdSocket> socket = m_socket;
    socket->connect(host.constData(), quint16(request->port));
}

void QSettingsFileManagerProxy::onClose(int, IfCloseConnectionMsg*)
{
    closeConnection();
}

void QSettingsFileManagerProxy::onAnyCommand(int, IfCmdBase* command)
{
    const QIfPtr<IfCmd> typed = QIfPtr<IfCmd>::queryFrom(command);
    // Only over a connection that stands, and not ahead of its login.
    const bool connected = m_socket && !m_pendingLogin && m_socket->messageSocket()
        && m_socket->messageSocket()->state() == IfMsgSocket::Connected;
    if (!typed || !connected) {
        command->complete(false);
        return;
    }
    const QIfPtr<QCmdSocket> socket = m_socket;
    socket->sendCommand(QString(), typed.get());
}

void QSettingsFileManagerProxy::onCommand(int, const QString&, IfCmd* command)
{
    // The server's own commands are not served: they are failed at once, and
    // the command socket answers them so. This also ends a command of ours
    // whose result the server sent with a code of no meaning.
    if (command && command->isPending())
        command->complete(false);
}

void QSettingsFileManagerProxy::onMessage(int, const QString&, IfMsg*)
{
    // The server's own messages are not served.
}

void QSettingsFileManagerProxy::onState(int, int state)
{
    switch (state) {
    case IfMsgSocket::Connected: {
        QIfPtr<IfCmd> login = std::move(m_pendingLogin);
        if (m_socket && login) {
            const QIfPtr<QCmdSocket> socket = m_socket;
            socket->sendCommand(QString(), login.get());
        }
        break;
    }
    case IfMsgSocket::Closed: {
        QIfPtr<IfCmd> login = std::move(m_pendingLogin);
        if (login)
            login->complete(false);
        break;
    }
    case IfMsgSocket::Error: {
        QIfPtr<IfCmd> login = std::move(m_pendingLogin);
        if (login)
            login->complete(false);
        if (!m_socket)
            break;
        if (m_app && m_app->log()) {
            const QByteArray text(m_socket->errorText());
            m_app->log()->log(text.constData(), kLogId, nullptr);
        }
        // A broken connection, or one whose server left a command without
        // answer, carries nothing more: it is dropped, the commands that
        // wait on it are cancelled, and later ones fail at once.
        closeConnection();
        break;
    }
    default:
        break;
    }
}
