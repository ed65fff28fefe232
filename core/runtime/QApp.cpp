#include "QApp.h"

#include "PixkernLibrary.h"
#include "QCoreClock.h"
#include "QCoreTask.h"
#include "QCoreTaskScheduler.h"
#include "QMediaFrameAllocator.h"
#include "QueryAnswer.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>

#include <cstdio>

namespace {

constexpr qint64 kHousekeepingIntervalMsecs = 10000;

} // namespace

QApp::QApp(const QString& appDir, const QStringList& arguments, int flags)
    : m_appDir(appDir)
    , m_arguments(arguments)
    , m_echo((flags & 0xff) != 0)
{
    QCoreClock::init();
    initPixkernLibrary();
    // PENDING (command line): the options are read here; until then every
    // option takes its default.
    m_dataDir = QDir::homePath() + "/" + QCoreApplication::applicationName();
    // PENDING (log): the log folder ("log_path", default data folder + "/logs")
    // and "log_size" are set here.
    addLog("----------------------\n Core app initialized\n----------------------");
    // PENDING (network manager, settings base path).

    m_taskScheduler = std::make_unique<QCoreTaskScheduler>(this);
    // PENDING (managers): the device manager, the two thread pools and the
    // connection manager are built here, in this order, as they land.
    m_frameAllocator = std::make_unique<QMediaFrameAllocator>();
    // PENDING (managers): the scheduler item factory and the archive are
    // built here, in this order, as they land.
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
    // PENDING (network manager, command line): deleted here.
    addLog("-----------------\n Core app exited\n-----------------");
    // Last, once no core thread can take frames any more. Frames still held
    // elsewhere keep their size class and are freed when they are released.
    m_frameAllocator.reset();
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
IfCmdLine* QApp::cmdLine() { return nullptr; }
IfAppLog* QApp::log() { return nullptr; }
IfPluginManager* QApp::pluginManager() { return nullptr; }
IfObjectManager* QApp::objectManager() { return nullptr; }
IfTaskQueue* QApp::threadPoolCpu() { return nullptr; }
IfTaskQueue* QApp::threadPoolTask() { return nullptr; }
IfTaskScheduler* QApp::taskScheduler() { return m_taskScheduler.get(); }
IfFrameAllocator* QApp::frameAllocator() { return m_frameAllocator.get(); }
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
    // Frames that stayed idle since the previous run go back to the system.
    m_frameAllocator->trim();
    m_housekeepingTask->start(kHousekeepingIntervalMsecs);
}

void QApp::addLog(const QString& text)
{
    // PENDING (log): until the core log joins, lines only go to standard
    // output, and only when echo was asked for at start.
    if (!m_echo)
        return;
    const QString stamp = QDateTime::currentDateTime().toString("hh:mm:ss dd.MM.yyyy ");
    for (const QString& line : text.split('\n')) {
        const QString out = stamp + QString("| %1 | %2 | %3\n")
                                        .arg(QString(), -30)
                                        .arg(QStringLiteral("Core"), -20)
                                        .arg(line);
        std::fputs(out.toLocal8Bit().constData(), stdout);
    }
    std::fflush(stdout);
}
