#include "QApp.h"

#include "QCoreClock.h"
#include "QCoreCmdLine.h"
#include "QCoreConnectionManager.h"
#include "QCoreTask.h"
#include "QCoreTaskScheduler.h"
#include "QCoreThreadPoolCpu.h"
#include "QCoreThreadPoolTask.h"
#include "QIfPtr.h"
#include "QNetworkManager.h"
#include "QObjectFactory.h"
#include "QObjectProxy.h"
#include "QPluginCmdClient.h"
#include "QueryAnswer.h"

#include <QCoreApplication>
#include <QDir>
#include <QThread>

namespace {

constexpr qint64 kHousekeepingIntervalMsecs = 10000;

} // namespace

QApp::QApp(const QString& appDir, const QStringList& arguments, int flags)
    : m_log((flags & 0xff) != 0, QString(), appDir)
    , m_pluginManager(this)
    , m_settingsManager(&m_log)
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
    m_networkManager = std::make_unique<QNetworkManager>(&m_log);
    m_settingsManager.setBasePath(m_cmdLine->value(QStringLiteral("settings_path"), m_dataDir).toString());

    m_taskScheduler = std::make_unique<QCoreTaskScheduler>(this);
    // PENDING (device manager): built here, before the pools.
    m_threadPoolCpu = std::make_unique<QCoreThreadPoolCpu>(m_cmdLine.get());
    m_threadPoolTask = std::make_unique<QCoreThreadPoolTask>(m_cmdLine.get());
    m_connectionManager = std::make_unique<QCoreConnectionManager>(m_taskScheduler.get(), this);
    // PENDING (managers): the frame allocator, the scheduler item factory and
    // the archive are built here, in this order.
    m_housekeepingTask = std::make_unique<QCoreTask>(static_cast<IfTaskScheduler*>(m_taskScheduler.get()));
    m_housekeepingTask->setMethod(this, &QApp::housekeeping);
}

QApp::~QApp()
{
    if (m_taskScheduler && m_taskScheduler->isRunning())
        stopTaskScheduler();
    m_housekeepingTask.reset();
    // PENDING (managers): the archive and the scheduler item factory are
    // deleted here, before the connection manager.
    m_connectionManager.reset();
    m_threadPoolTask.reset();
    m_threadPoolCpu.reset();
    // PENDING (device manager): deleted here, before the task scheduler.
    m_taskScheduler.reset();
    m_networkManager.reset();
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
IfPluginManager* QApp::pluginManager() { return &m_pluginManager; }
IfObjectManager* QApp::objectManager() { return &m_objectManager; }
IfTaskQueue* QApp::threadPoolCpu() { return m_threadPoolCpu.get(); }
IfTaskQueue* QApp::threadPoolTask() { return m_threadPoolTask.get(); }
IfTaskScheduler* QApp::taskScheduler() { return m_taskScheduler.get(); }
IfFrameAllocator* QApp::frameAllocator() { return nullptr; }
IfConnectionManager* QApp::connectionManager() { return m_connectionManager.get(); }
IfSettingsManager* QApp::settingsManager() { return &m_settingsManager; }
IfIoManager* QApp::ioManager() { return &m_ioManager; }
IfDeviceManager* QApp::deviceManager() { return nullptr; }
IfSchedulerItemFactory* QApp::schedulerItemFactory() { return nullptr; }
IfNetworkManager* QApp::networkManager() { return m_networkManager.get(); }
IfArchive* QApp::archive() { return nullptr; }
QThread* QApp::taskSchedulerThread() { return m_taskScheduler.get(); }
QThread* QApp::networkManagerThread() { return m_networkManager.get(); }

void QApp::onStarted()
{
    registerObjectFactories();
    // PENDING (scheduler): the scheduler's groups and its event, condition
    // and action factories are registered with the scheduler item factory.
    addLog("Starting core app ...");
    addLog("Settings path: \"" + m_settingsManager.basePath() + "\"");
    // PENDING (Ovra device plug-in): the Ovra device plug-in is built here,
    // before the command client, and added under the name it reports; it is
    // deleted at the end of the stop sequence, before the command client.
    m_pluginCmdClient = std::make_unique<QPluginCmdClient>();
    m_pluginManager.addPlugin(QString::fromWCharArray(m_pluginCmdClient->name()), m_pluginCmdClient.get());
    m_pluginManager.load(m_appDir + "/coreplugins");
    m_objectManager.init();
    // PENDING (scheduler): the scheduler service is built here; it registers
    // its command allocators with the IO manager.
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
    // PENDING (scheduler): the scheduler service is deleted first.
    addLog("Stopping core app ...");
    m_objectManager.stop();
    m_pluginManager.stopAll();
    m_threadPoolCpu->waitForDone();
    m_threadPoolTask->waitForDone();
    m_taskScheduler->clear();
    m_networkManager->stop();
    m_ioManager.deleteAllocators();
    m_objectManager.clear();
    m_pluginManager.exitAll();
    m_pluginCmdClient.reset();
    addLog("Core app stopped ...");
    m_started = false;
}

void QApp::onConnected()
{
    m_settingsManager.setProfile(m_connectionManager->connectionId());
    m_pluginManager.loadSettingsAll();
    m_networkManager->connectAll();
    // PENDING (scheduler): onConnected of the scheduler item factory, then
    // loadTasks of the scheduler service.
}

void QApp::onDisconnected()
{
    // PENDING (scheduler): unloadTasks of the scheduler service, then
    // onDisconnected of the scheduler item factory.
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
    // PENDING (channels, archive maps): the factories "video" (QVideoChannel),
    // "audio" (QAudioChannel), "input" (QInput) and "output" (QOutput) are
    // filed here, between "object" and "scheduler", and "map"
    // (QCoreArchiveMap) after "ovra".
    file("scheduler", new QObjectFactory<QObjectProxy>(this));
    file("ovra", new QObjectFactory<QObjectProxy>(this));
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
