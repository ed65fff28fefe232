#include "QApp.h"

#include "QCoreClock.h"
#include "QCoreCmdLine.h"
#include "QCoreTask.h"
#include "QCoreTaskScheduler.h"
#include "QueryAnswer.h"

#include <QCoreApplication>
#include <QDir>

namespace {

constexpr qint64 kHousekeepingIntervalMsecs = 10000;

} // namespace

QApp::QApp(const QString& appDir, const QStringList& arguments, int flags)
    : m_log((flags & 0xff) != 0, QString(), appDir)
    , m_appDir(appDir)
    , m_arguments(arguments)
{
    QCoreClock::init();
    // PENDING (media library): initPixkernLibrary() is called here.
    m_cmdLine = std::make_unique<QCoreCmdLine>(appDir, arguments);
    m_cmdLine->load();
    m_dataDir = QDir::homePath() + "/" + QCoreApplication::applicationName();
    m_log.setPath(m_cmdLine->value(QStringLiteral("log_path"), m_dataDir + "/logs").toString());
    if (m_cmdLine->contains(QStringLiteral("log_size")))
        m_log.setMaxFileSize(m_cmdLine->value(QStringLiteral("log_size"), 0).toInt());
    addLog("----------------------\n Core app initialized\n----------------------");
    // PENDING (network manager, settings base path).

    m_taskScheduler = std::make_unique<QCoreTaskScheduler>(this);
    // PENDING (managers): the device manager, the two thread pools, the
    // connection manager, the frame allocator, the scheduler item factory and
    // the archive are built here, in this order, as they land.
    m_housekeepingTask = std::make_unique<QCoreTask>(static_cast<IfTaskScheduler*>(m_taskScheduler.get()));
    m_housekeepingTask->setMethod(this, &QApp::housekeeping);
}

QApp::~QApp()
{
    if (m_taskScheduler && m_taskScheduler->isRunning())
        stopTaskScheduler();
    m_housekeepingTask.reset();
    // PENDING (managers): the archive, the scheduler item factory, the
    // connection manager, the task pool, the CPU pool and the device manager
    // are deleted here, before the task scheduler.
    m_taskScheduler.reset();
    // PENDING (network manager): deleted here.
    m_cmdLine.reset();
    addLog("-----------------\n Core app exited\n-----------------");
}

bool QApp::_query(const Uuid& id, void** out)
{
    if (!out)
        return false;
    if (id == IfUnknownInterface::IID || id == IfApp::IID)
        return QueryAnswer::give<IfApp>(out, this);
    return QueryAnswer::refuse(out);
}

// PENDING (managers): the accessors of the managers that have not landed yet
// answer null until their manager joins the application object.
IfCmdLine* QApp::cmdLine() { return m_cmdLine.get(); }
IfAppLog* QApp::log() { return &m_log; }
IfPluginManager* QApp::pluginManager() { return nullptr; }
IfObjectManager* QApp::objectManager() { return nullptr; }
IfTaskQueue* QApp::threadPoolCpu() { return nullptr; }
IfTaskQueue* QApp::threadPoolTask() { return nullptr; }
IfTaskScheduler* QApp::taskScheduler() { return m_taskScheduler.get(); }
IfFrameAllocator* QApp::frameAllocator() { return nullptr; }
IfConnectionManager* QApp::connectionManager() { return nullptr; }
IfSettingsManager* QApp::settingsManager() { return nullptr; }
IfIoManager* QApp::ioManager() { return nullptr; }
IfDeviceManager* QApp::deviceManager() { return nullptr; }
IfSchedulerItemFactory* QApp::schedulerItemFactory() { return nullptr; }
IfNetworkManager* QApp::networkManager() { return nullptr; }
IfArchive* QApp::archive() { return nullptr; }
QThread* QApp::taskSchedulerThread() { return m_taskScheduler.get(); }
QThread* QApp::networkManagerThread() { return nullptr; }

void QApp::onStarted()
{
    // PENDING (object manager, scheduler): the eight object factories and the
    // scheduler's item factories are registered here.
    addLog("Starting core app ...");
    // PENDING (settings): "Settings path: " with the settings base path.
    // PENDING (plug-ins): the two built-in plug-ins are built and added, then
    // "/coreplugins" is loaded; then the object manager's init, the scheduler
    // service, the IO manager's close, the network thread, startAll of the
    // plug-ins and start of the object manager, in this order.
    addLog("Core app started.");
    m_started = true;
    m_housekeepingTask->start(kHousekeepingIntervalMsecs);
}

void QApp::onStopped()
{
    // PENDING (scheduler): the scheduler service is deleted first.
    addLog("Stopping core app ...");
    // PENDING (object manager, plug-ins, thread pools): stop of the object
    // manager, stopAll of the plug-ins, then the wait for both pools.
    m_taskScheduler->clear();
    // PENDING (network manager, IO manager, object manager, plug-ins): stop of
    // the network manager, deleteAllocators, clear of the object manager,
    // exitAll of the plug-ins and deletion of the two built-in plug-ins.
    addLog("Core app stopped ...");
    m_started = false;
}

void QApp::stopTaskScheduler()
{
    m_taskScheduler->stop();
}

void QApp::housekeeping()
{
    // PENDING (frame allocator): trim of the idle pooled frames goes here.
    m_housekeepingTask->start(kHousekeepingIntervalMsecs);
}

void QApp::addLog(const QString& text)
{
    m_log.add(text, QString(), QStringLiteral("Core"));
}
