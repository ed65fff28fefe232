#pragma once

#include "IfNetworkManager.h"
#include "QCoreFunction.h"
#include "QMsgServerFactory.h"
#include "QMsgSocketFactory.h"
#include "QNetworkScheduler.h"

#include <QList>
#include <QMutex>
#include <QThread>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>

#include <atomic>
#include <optional>

class IfAppLog;
class IfNetworkPlugin;
class QString;

// The network thread: runs the socket service on which every message socket
// and server works, the network scheduler, and the network plug-ins' init,
// connect, disconnect and exit, all one at a time on this one thread.
class QNetworkManager final : public QThread, public IfNetworkManager
{
    Q_DISABLE_COPY(QNetworkManager)

public:
    explicit QNetworkManager(IfAppLog* log, QObject* parent = nullptr);
    ~QNetworkManager() override;

    // IfNetworkManager: both ignored while the thread runs.
    void addPlugin(IfNetworkPlugin* plugin) override;
    void removePlugin(IfNetworkPlugin* plugin) override;

    // How long a stop waits for each of its two steps: the plug-ins'
    // disconnect, and the thread's end once no work is left.
    static constexpr unsigned long kStopWaitMs = 2000;

    // Lets the socket service return once it has no pending work and waits
    // for the thread to end. Plug-ins still connected are disconnected first,
    // closing their sockets. A thread that does not end within kStopWaitMs
    // is logged and its socket service stopped: the thread then ends as soon
    // as the handler it runs returns, and what was left is dropped. Not from
    // the network thread.
    void stop();
    // For a core stopped while its connection is still up: disconnects the
    // plug-ins, on the network thread, when they are connected, waiting for
    // that at most kStopWaitMs. Not from the network thread.
    void disconnectBeforeStop();
    // Tells every plug-in, on the network thread, that the core connection
    // came up (in registration order) or goes down (in reverse order); the
    // caller waits. False when the thread does not run. Not from the network
    // thread.
    bool connectAll();
    bool disconnectAll();

    // The largest payload a received frame may announce (64 MiB unless set)
    // for every socket created afterwards. Set before the thread starts; the
    // application object passes the option "maxFrameLength".
    void setMaxFrameLength(quint32 bytes);
    quint32 maxFrameLength() const;

    // Qt's cast by name answers this class and IfNetworkManager.
    void* qt_metacast(const char* name) override;

protected:
    void run() override;

private:
    bool connectPlugins();
    bool disconnectPlugins();
    // Disconnects the plug-ins when they are connected; on the network thread.
    bool disconnectConnectedPlugins();
    void addLog(const QString& text, const QString& id, const QString& address);

    std::atomic<bool> m_running{false};
    IfAppLog* m_log;
    boost::asio::io_context m_context;
    // Keeps the socket service running while idle; created when the thread
    // starts, destroyed by stop.
    std::optional<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> m_workGuard;
    QMutex m_guardMutex;
    bool m_stopping = false;
    QList<IfNetworkPlugin*> m_plugins;
    // The plug-ins were told connect and not yet disconnect. Changed on the
    // network thread only.
    std::atomic<bool> m_pluginsConnected{false};
    QMsgSocketFactory m_socketFactory;
    QMsgServerFactory m_serverFactory;
    QNetworkScheduler m_scheduler;
    QCoreFunction m_function;
};
