#include "QNetworkManager.h"

#include "IfAppLog.h"
#include "IfNetworkPlugin.h"
#include "QNetworkThreadCheck.h"

#include <QString>

#include <boost/asio/post.hpp>

#include <cstring>
#include <exception>

namespace {

const QString kNetworkManagerLogId = QStringLiteral("networkPlugins");
const QString kCore = QStringLiteral("Core");

} // namespace

QNetworkManager::QNetworkManager(IfAppLog* log, QObject* parent)
    : QThread(parent)
    , m_log(log)
    , m_socketFactory(m_context)
    , m_serverFactory(m_context)
    , m_scheduler(m_context)
    , m_function(&m_scheduler)
{
}

QNetworkManager::~QNetworkManager()
{
    if (isRunning())
        stop();
}

void* QNetworkManager::qt_metacast(const char* name)
{
    if (!name)
        return nullptr;
    if (std::strcmp(name, "QNetworkManager") == 0)
        return this;
    if (std::strcmp(name, "IfNetworkManager") == 0)
        return static_cast<IfNetworkManager*>(this);
    return QThread::qt_metacast(name);
}

void QNetworkManager::addPlugin(IfNetworkPlugin* plugin)
{
    // The thread reads the list without a lock while it runs.
    if (isRunning() || !plugin)
        return;
    m_plugins.append(plugin);
    addLog(QString("Network plugin: %1 was added").arg(QString::fromUtf8(plugin->name())), kNetworkManagerLogId, kCore);
}

void QNetworkManager::removePlugin(IfNetworkPlugin* plugin)
{
    if (isRunning() || !m_plugins.removeOne(plugin))
        return;
    addLog(QString("Network plugin: %1 was deleted").arg(QString::fromUtf8(plugin->name())), kNetworkManagerLogId, kCore);
}

void QNetworkManager::setMaxFrameLength(quint32 bytes)
{
    if (isRunning())
        return;
    m_socketFactory.setMaxFrameLength(bytes);
    m_serverFactory.setMaxFrameLength(bytes);
}

quint32 QNetworkManager::maxFrameLength() const
{
    return m_socketFactory.maxFrameLength();
}

void QNetworkManager::run()
{
    const QNetworkThreadCheck networkThread(m_context);
    m_running = true;
    {
        QMutexLocker lock(&m_guardMutex);
        if (!m_stopping)
            m_workGuard.emplace(m_context.get_executor());
    }
    m_context.restart();

    const QList<IfNetworkPlugin*> plugins = m_plugins;
    for (IfNetworkPlugin* plugin : plugins) {
        plugin->init(&m_scheduler, &m_socketFactory, &m_serverFactory);
        addLog(QString("Network plugin: %1 was initialized").arg(QString::fromUtf8(plugin->name())), kNetworkManagerLogId, kCore);
    }

    try {
        m_context.run();
    } catch (const std::exception& error) {
        addLog(QString::fromLocal8Bit(error.what()), kNetworkManagerLogId, QString());
    }

    for (IfNetworkPlugin* plugin : plugins) {
        plugin->exit();
        addLog(QString("Network plugin: %1 exited").arg(QString::fromUtf8(plugin->name())), kNetworkManagerLogId, kCore);
    }
    m_scheduler.clear();
    {
        QMutexLocker lock(&m_guardMutex);
        m_workGuard.reset();
    }
    m_running = false;
}

void QNetworkManager::stop()
{
    KOV_ASSERT_NOT_NETWORK_THREAD(m_context, "QNetworkManager::stop");
    {
        QMutexLocker lock(&m_guardMutex);
        m_stopping = true;
    }
    // Plug-ins still connected hold their sockets open and would keep the
    // thread serving them for ever: they disconnect first.
    // A stopped task leaves the scheduler's timer armed for its old time; the
    // thread would wait for that timer (up to minutes) before it ends. What
    // is due already (a socket's close asked for at once) still runs.
    // A handler left over from a stop without a running thread finds the
    // flag down and does nothing in a later run.
    // Posted while the work guard still holds the thread in its loop, so a
    // thread with nothing else to do runs it before it ends instead of
    // ending first and leaving the plug-ins connected.
    boost::asio::post(m_context, [this] {
        bool stopping;
        {
            QMutexLocker lock(&m_guardMutex);
            stopping = m_stopping;
        }
        if (!stopping)
            return;
        disconnectConnectedPlugins();
        m_scheduler.runDueAndDropLater();
    });
    {
        QMutexLocker lock(&m_guardMutex);
        m_workGuard.reset();
    }
    if (!wait(kStopWaitMs)) {
        // Something still runs: a socket left open, a timer kept armed, or a
        // handler that does not return. Whatever waits is dropped.
        addLog(QString("Network thread still busy %1 ms after stop: its socket service is stopped")
                   .arg(kStopWaitMs),
               kNetworkManagerLogId, kCore);
        m_context.stop();
        wait();
    }
    QMutexLocker lock(&m_guardMutex);
    m_stopping = false;
}

void QNetworkManager::disconnectBeforeStop()
{
    KOV_ASSERT_NOT_NETWORK_THREAD(m_context, "QNetworkManager::disconnectBeforeStop");
    if (!isRunning() || !m_pluginsConnected)
        return;
    addLog(QStringLiteral("Disconnecting network plugins ..."), kNetworkManagerLogId, kCore);
    // Not through the function object: its wait has no limit, and a stop
    // must not hang on a plug-in that does not return.
    auto* task = new QCoreFunctionTask0<bool, QNetworkManager>(this, &QNetworkManager::disconnectConnectedPlugins);
    task->incRef();
    const bool ok = m_scheduler.post(task) && task->wait(kStopWaitMs, false);
    task->decRef();
    if (ok)
        addLog(QStringLiteral("Network plugins disconnected sucessfully."), kNetworkManagerLogId, QString());
    else
        addLog(QString("Network plugins did not disconnect within %1 ms").arg(kStopWaitMs), kNetworkManagerLogId, kCore);
}

bool QNetworkManager::connectAll()
{
    KOV_ASSERT_NOT_NETWORK_THREAD(m_context, "QNetworkManager::connectAll");
    addLog(QStringLiteral("Connecting network plugins..."), kNetworkManagerLogId, QString());
    // A call posted to a thread that no longer runs would never return.
    const bool ok = isRunning() && m_function.call(this, &QNetworkManager::connectPlugins);
    addLog(ok ? QStringLiteral("Network plugins connected sucessfully.") : QStringLiteral("Connecting error !"),
           kNetworkManagerLogId, QString());
    return ok;
}

bool QNetworkManager::disconnectAll()
{
    KOV_ASSERT_NOT_NETWORK_THREAD(m_context, "QNetworkManager::disconnectAll");
    addLog(QStringLiteral("Disconnecting network plugins ..."), kNetworkManagerLogId, kCore);
    const bool ok = isRunning() && m_function.call(this, &QNetworkManager::disconnectPlugins);
    addLog(ok ? QStringLiteral("Network plugins disconnected sucessfully.") : QStringLiteral("Disconnecting error !"),
           kNetworkManagerLogId, QString());
    return ok;
}

bool QNetworkManager::connectPlugins()
{
    m_pluginsConnected = true;
    for (IfNetworkPlugin* plugin : m_plugins)
        plugin->connect();
    return true;
}

bool QNetworkManager::disconnectPlugins()
{
    m_pluginsConnected = false;
    for (auto it = m_plugins.crbegin(); it != m_plugins.crend(); ++it)
        (*it)->disconnect();
    return true;
}

bool QNetworkManager::disconnectConnectedPlugins()
{
    if (m_pluginsConnected)
        disconnectPlugins();
    return true;
}

void QNetworkManager::addLog(const QString& text, const QString& id, const QString& address)
{
    if (m_log)
        m_log->add(text, id, address);
}
