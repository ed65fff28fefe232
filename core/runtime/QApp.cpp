#include "QApp.h"

#include "PixkernLibrary.h"
#include "QAudioChannel.h"
#include "QCoreArchive.h"
#include "QCoreArchiveMap.h"
#include "QCoreClock.h"
#include "QCoreCmdLine.h"
#include "QCoreConnectionManager.h"
#include "QCoreTask.h"
#include "QCoreTaskScheduler.h"
#include "QCoreThreadPoolCpu.h"
#include "QCoreThreadPoolTask.h"
#include "QDeviceManager.h"
#include "QIfPtr.h"
#include "QInput.h"
#include "QMediaFrameAllocator.h"
#include "QNetworkManager.h"
#include "QObjectFactory.h"
#include "QObjectProxy.h"
#include "QOutput.h"
#include "QPluginCmdClient.h"
#include "QPluginCoreDeviceOvra.h"
#include "QScheduler.h"
#include "QSchedulerBuiltins.h"
#include "QSchedulerItemFactory.h"
#include "QVideoChannel.h"
#include "QueryAnswer.h"
#include "SettingsFileCheck.h"

#include <QCoreApplication>
#include <QDir>
#include <QThread>

#include <malloc.h>

namespace {

constexpr qint64 kHousekeepingIntervalMsecs = 10000;
// Blocks from this size on are mapped for themselves and go back to the
// system when freed. Without it the C library raises the limit to the
// largest block freed so far, and a server that floods us with large frames
// (allocated on the network thread, freed on the decoders') leaves hundreds
// of MiB free but held in its arenas.
constexpr int kQAppMmapThreshold = 1024 * 1024;

} // namespace

QApp::QApp(const QString& appDir, const QStringList& arguments, int flags)
    : m_log((flags & 0xff) != 0, QString(), appDir)
    , m_pluginManager(this)
    , m_settingsManager(&m_log)
    , m_appDir(appDir)
    , m_arguments(arguments)
{
    QCoreClock::init();
    // Settings files checked without a log of their own (core.ini, read just
    // below) report refused values to core's log.
    SettingsFileCheck::setLog(
        [this](const QString& line) { m_log.add(line, QStringLiteral("settings"), QStringLiteral("Core")); });
    mallopt(M_MMAP_THRESHOLD, kQAppMmapThreshold);
    initPixkernLibrary();
    m_cmdLine = std::make_unique<QCoreCmdLine>(appDir, arguments);
    m_cmdLine->load();
    m_dataDir = QDir::homePath() + "/" + QCoreApplication::applicationName();
    m_log.setPath(m_cmdLine->value(QStringLiteral("log_path"), m_dataDir + "/logs").toString());
    if (m_cmdLine->contains(QStringLiteral("log_size")))
        m_log.setMaxFileSize(m_cmdLine->value(QStringLiteral("log_size"), 0).toInt());
    addLog("----------------------\n Core app initialized\n----------------------");
    m_networkManager = std::make_unique<QNetworkManager>(&m_log);
    // A peer's frame header may announce any length: refuse what is above
    // this limit rather than allocate it.
    if (m_cmdLine->contains(QStringLiteral("maxFrameLength"))) {
        const qint64 limit = m_cmdLine->value(QStringLiteral("maxFrameLength"), 0).toLongLong();
        if (limit > 0 && limit <= 0xffffffffLL)
            m_networkManager->setMaxFrameLength(quint32(limit));
    }
    m_settingsManager.setBasePath(m_cmdLine->value(QStringLiteral("settings_path"), m_dataDir).toString());

    m_taskScheduler = std::make_unique<QCoreTaskScheduler>(this);
    m_deviceManager = std::make_unique<QDeviceManager>(m_taskScheduler.get());
    m_threadPoolCpu = std::make_unique<QCoreThreadPoolCpu>(m_cmdLine.get());
    m_threadPoolTask = std::make_unique<QCoreThreadPoolTask>(m_cmdLine.get());
    m_connectionManager = std::make_unique<QCoreConnectionManager>(m_taskScheduler.get(), this);
    m_frameAllocator = std::make_unique<QMediaFrameAllocator>();
    m_schedulerItemFactory = std::make_unique<QSchedulerItemFactory>(this);
    m_archive = std::make_unique<QCoreArchive>(
        this, m_cmdLine->value(QStringLiteral("archiveReadersCount"), 1).toInt());
    m_housekeepingTask = std::make_unique<QCoreTask>(static_cast<IfTaskScheduler*>(m_taskScheduler.get()));
    m_housekeepingTask->setMethod(this, &QApp::housekeeping);
}

QApp::~QApp()
{
    SettingsFileCheck::setLog(SettingsFileCheck::Log());
    if (m_taskScheduler && m_taskScheduler->isRunning())
        stopTaskScheduler();
    // Normally gone with the stop sequence already.
    m_scheduler.reset();
    m_housekeepingTask.reset();
    // The task-scheduler thread has ended: no member update of a composite
    // stream is left to run.
    m_archive.reset();
    m_schedulerItemFactory.reset();
    m_connectionManager.reset();
    m_threadPoolTask.reset();
    m_threadPoolCpu.reset();
    m_deviceManager.reset();
    m_taskScheduler.reset();
    m_networkManager.reset();
    m_cmdLine.reset();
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

IfCmdLine* QApp::cmdLine() { return m_cmdLine.get(); }
IfAppLog* QApp::log() { return &m_log; }
IfPluginManager* QApp::pluginManager() { return &m_pluginManager; }
IfObjectManager* QApp::objectManager() { return &m_objectManager; }
IfTaskQueue* QApp::threadPoolCpu() { return m_threadPoolCpu.get(); }
IfTaskQueue* QApp::threadPoolTask() { return m_threadPoolTask.get(); }
IfTaskScheduler* QApp::taskScheduler() { return m_taskScheduler.get(); }
IfFrameAllocator* QApp::frameAllocator() { return m_frameAllocator.get(); }
IfConnectionManager* QApp::connectionManager() { return m_connectionManager.get(); }
IfSettingsManager* QApp::settingsManager() { return &m_settingsManager; }
IfIoManager* QApp::ioManager() { return &m_ioManager; }
IfDeviceManager* QApp::deviceManager() { return m_deviceManager.get(); }
IfSchedulerItemFactory* QApp::schedulerItemFactory() { return m_schedulerItemFactory.get(); }
IfNetworkManager* QApp::networkManager() { return m_networkManager.get(); }
IfArchive* QApp::archive() { return m_archive.get(); }
QThread* QApp::taskSchedulerThread() { return m_taskScheduler.get(); }
QThread* QApp::networkManagerThread() { return m_networkManager.get(); }

void QApp::onStarted()
{
    registerObjectFactories();
    registerSchedulerFactories();
    addLog("Starting core app ...");
    addLog("Settings path: \"" + m_settingsManager.basePath() + "\"");
    m_ovraPlugin = std::make_unique<QPluginCoreDeviceOvra>();
    m_pluginManager.addPlugin(QString::fromWCharArray(m_ovraPlugin->name()), m_ovraPlugin.get());
    m_pluginCmdClient = std::make_unique<QPluginCmdClient>();
    m_pluginManager.addPlugin(QString::fromWCharArray(m_pluginCmdClient->name()), m_pluginCmdClient.get());
    m_pluginManager.load(m_appDir + "/coreplugins");
    m_objectManager.init();
    // Before the IO manager closes: it registers its command allocators.
    m_scheduler = std::make_unique<QScheduler>(this);
    m_ioManager.close();
    // The plug-ins registered their network plug-ins while being initialised.
    m_networkManager->start(QThread::InheritPriority);
    m_pluginManager.startAll();
    m_objectManager.start();
    addLog("Core app started.");
    m_started = true;
    m_housekeepingTask->start(kHousekeepingIntervalMsecs);
}

void QApp::onStopped()
{
    m_scheduler.reset();
    addLog("Stopping core app ...");
    // A core stopped while its connection is still up: the network plug-ins
    // close their sockets before the pools drain, so that no picture of a
    // server is still on its way while the managers go down.
    m_networkManager->disconnectBeforeStop();
    m_objectManager.stop();
    m_pluginManager.stopAll();
    m_threadPoolCpu->waitForDone();
    m_threadPoolTask->waitForDone();
    m_taskScheduler->clear();
    m_networkManager->stop();
    m_ioManager.deleteAllocators();
    m_objectManager.clear();
    m_pluginManager.exitAll();
    m_ovraPlugin.reset();
    m_pluginCmdClient.reset();
    addLog("Core app stopped ...");
    m_started = false;
}

void QApp::registerSchedulerFactories()
{
    QSchedulerBuiltins::registerFactories(this, m_schedulerItemFactory.get());
}

void QApp::onConnected()
{
    m_settingsManager.setProfile(m_connectionManager->connectionId());
    m_pluginManager.loadSettingsAll();
    m_networkManager->connectAll();
    m_schedulerItemFactory->onConnected();
    if (m_scheduler)
        m_scheduler->loadTasks();
}

void QApp::onDisconnected()
{
    if (m_scheduler)
        m_scheduler->unloadTasks();
    m_schedulerItemFactory->onDisconnected();
    m_networkManager->disconnectAll();
    m_pluginManager.saveSettingsAll();
    m_settingsManager.clearProfile();
}

void QApp::registerObjectFactories()
{
    // The object manager keeps each factory; ours goes with the holder.
    const auto file = [this](const char* word, IfObjectFactory* factory) {
        QIfPtr<IfObjectFactory> held(factory);
        m_objectManager.registerObject(QString::fromLatin1(word), held.get());
    };
    file("object", new QObjectFactory<QObjectProxy>(this));
    file("video", new QObjectFactory<QVideoChannel>(this));
    file("audio", new QObjectFactory<QAudioChannel>(this));
    file("input", new QObjectFactory<QInput>(this));
    file("output", new QObjectFactory<QOutput>(this));
    file("scheduler", new QObjectFactory<QObjectProxy>(this));
    file("ovra", new QObjectFactory<QObjectProxy>(this));
    file("map", new QObjectFactory<QCoreArchiveMap>(this));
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
    m_log.add(text, QString(), QStringLiteral("Core"));
}
