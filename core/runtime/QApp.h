#pragma once

#include "IfApp.h"
#include "IfTaskSchedulerObserver.h"
#include "QCoreConnectionManagerObserver.h"
#include "QCoreLog.h"
#include "QCoreObjectManager.h"
#include "QCorePluginManager.h"
#include "QCoreSettingsManager.h"
#include "QIoManager.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

class QCoreArchive;
class QCoreCmdLine;
class QCoreConnectionManager;
class QCoreTask;
class QCoreTaskScheduler;
class QCoreThreadPoolCpu;
class QCoreThreadPoolTask;
class QDeviceManager;
class QMediaFrameAllocator;
class QNetworkManager;
class QPluginCmdClient;
class QPluginCoreDeviceOvra;
class QScheduler;
class QSchedulerItemFactory;

// The core application object: builds and owns every manager of core, runs
// its start and stop sequences in its own task-scheduler thread and offers
// the managers through IfApp; brings the rest of core up and down with the
// core connection.
class QApp final : public IfApp, public IfTaskSchedulerObserver, public QCoreConnectionManagerObserver
{
    Q_DISABLE_COPY(QApp)

public:
    QApp(const QString& appDir, const QStringList& arguments, int flags);
    ~QApp();

    // IfApp
    bool query(const Uuid& id, void** out) override { return _query(id, out); }
    IfCmdLine* cmdLine() override;
    IfAppLog* log() override;
    IfPluginManager* pluginManager() override;
    IfObjectManager* objectManager() override;
    IfTaskQueue* threadPoolCpu() override;
    IfTaskQueue* threadPoolTask() override;
    IfTaskScheduler* taskScheduler() override;
    IfFrameAllocator* frameAllocator() override;
    IfConnectionManager* connectionManager() override;
    IfSettingsManager* settingsManager() override;
    IfIoManager* ioManager() override;
    IfDeviceManager* deviceManager() override;
    IfSchedulerItemFactory* schedulerItemFactory() override;
    IfNetworkManager* networkManager() override;
    IfArchive* archive() override;
    QThread* taskSchedulerThread() override;
    QThread* networkManagerThread() override;

    // IfTaskSchedulerObserver: the start and stop sequences.
    void onStarted() override;
    void onStopped() override;

    // QCoreConnectionManagerObserver, in the task-scheduler thread: the
    // connection-up and connection-down steps.
    void onConnected() override;
    void onDisconnected() override;

    // Ends the task-scheduler thread; the stop sequence runs in it first.
    void stopTaskScheduler();

    const QString& appDir() const { return m_appDir; }
    const QString& dataDir() const { return m_dataDir; }
    bool isStarted() const { return m_started; }

    virtual bool _query(const Uuid& id, void** out);

private:
    // Files the object factories with the object manager.
    void registerObjectFactories();
    // Files core's scheduler item groups and types with the item factory.
    void registerSchedulerFactories();
    void housekeeping();
    void addLog(const QString& text);

    // Built first and destroyed last, so that every other part can log.
    QCoreLog m_log;
    QCorePluginManager m_pluginManager;
    QCoreObjectManager m_objectManager;
    QCoreSettingsManager m_settingsManager;
    QIoManager m_ioManager;
    QString m_appDir;
    QString m_dataDir;
    QStringList m_arguments;
    // Set by the start sequence in its own thread, read by others.
    std::atomic<bool> m_started{false};
    std::unique_ptr<QCoreCmdLine> m_cmdLine;
    std::unique_ptr<QCoreTaskScheduler> m_taskScheduler;
    std::unique_ptr<QDeviceManager> m_deviceManager;
    std::unique_ptr<QCoreThreadPoolCpu> m_threadPoolCpu;
    std::unique_ptr<QCoreThreadPoolTask> m_threadPoolTask;
    std::unique_ptr<QCoreConnectionManager> m_connectionManager;
    std::unique_ptr<QMediaFrameAllocator> m_frameAllocator;
    std::unique_ptr<QSchedulerItemFactory> m_schedulerItemFactory;
    std::unique_ptr<QCoreArchive> m_archive;
    std::unique_ptr<QNetworkManager> m_networkManager;
    // Built in the start sequence, deleted first in the stop sequence.
    std::unique_ptr<QScheduler> m_scheduler;
    // Built in the start sequence, deleted in the stop sequence.
    std::unique_ptr<QPluginCoreDeviceOvra> m_ovraPlugin;
    std::unique_ptr<QCoreTask> m_housekeepingTask;
    // The built-in plug-ins: built in the start sequence, deleted at the end
    // of the stop sequence.
    std::unique_ptr<QPluginCmdClient> m_pluginCmdClient;
};
