#include "QCmdClientConnectionManager.h"

#include "IfApp.h"
#include "IfCmdLine.h"
#include "IfTaskScheduler.h"
#include "QCmdSocket.h"
#include "QCoreFunction.h"
#include "QSettingsFileManagerProxy.h"

#include <QThread>
#include <QVariant>

namespace {

// How long a management-server command waits without a byte of answer. The
// option exists for tests, which cannot wait the real half minute.
qint64 answerTimeoutMs(IfApp* app)
{
    IfCmdLine* cmdLine = app ? app->cmdLine() : nullptr;
    if (!cmdLine)
        return QCmdSocket::kAnswerTimeoutMs;
    bool ok = false;
    const qint64 value = cmdLine->value(QStringLiteral("cmdAnswerTimeout"), QCmdSocket::kAnswerTimeoutMs).toLongLong(&ok);
    return ok && value > 0 ? value : QCmdSocket::kAnswerTimeoutMs;
}

} // namespace

QCmdClientConnectionManager::QCmdClientConnectionManager(IfApp* app)
    : m_app(app)
{
}

QCmdClientConnectionManager::~QCmdClientConnectionManager() = default;

void QCmdClientConnectionManager::init(IfTaskScheduler* scheduler, IfMsgSocketFactory* sockets,
                                       IfMsgServerFactory* servers)
{
    m_scheduler = scheduler;
    m_sockets = sockets;
    m_servers = servers;
    m_proxy = std::make_unique<QSettingsFileManagerProxy>(m_app, m_sockets, m_scheduler, answerTimeoutMs(m_app));
    m_thread = QThread::currentThread();
    m_running = true;
}

void QCmdClientConnectionManager::exit()
{
    m_running = false;
    m_proxy.reset();
    m_thread = nullptr;
}

void QCmdClientConnectionManager::stop()
{
    if (!m_running)
        return;
    if (QThread::currentThread() == m_thread.load()) {
        closeConnection();
        return;
    }
    // The sockets belong to the network thread: the close runs there.
    QCoreFunction function(m_scheduler);
    function.call(this, &QCmdClientConnectionManager::closeConnection);
}

bool QCmdClientConnectionManager::closeConnection()
{
    if (m_proxy)
        m_proxy->closeConnection();
    return true;
}
